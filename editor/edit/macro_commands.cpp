// Undo, grouping, bookmark, completion, macro and host-event commands.
