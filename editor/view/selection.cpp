// The selection model: SelectTo with its anchor, clearing, partial repaints.
