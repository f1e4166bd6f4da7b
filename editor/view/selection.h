#pragma once
// The editor's selection as one value: positions in caret coordinates (column, visual
// line), the end exclusive. TCustomMemoEx keeps one and only view/selection.cpp writes it.

// Columns From through To of one visual line; none when To < From.
struct TColumnSpan {
  int From = 0;
  int To = -1;
  bool Empty() const { return To < From; }
  bool operator==(const TColumnSpan&) const = default;
};

struct TSelection {
  bool Active = false;                         // a selection exists (it may be empty, begin equal to end)
  int BegX = 0, BegY = 0;                      // the first selected position
  int EndX = 0, EndY = 0;                      // the position after the last selected character
  int AnchorX = 0, AnchorY = 0;                // the fixed end; the other one follows the mouse or the caret
  bool Block = false;                          // stored with the selection; the undo records keep it
  int PrevBegX = 0, PrevEndX = 0;              // BegX and EndX before the last SelectTo
  int RepaintFromLine = 0, RepaintToLine = 0;  // repainted when the selection is removed

  // The columns of visual line Line, Length characters long, that the selection marks: from
  // the begin column on its first line, up to the one before the end column on its last
  // line, never past the line's last character; none without a selection.
  TColumnSpan SelectedColumns(int Line, int Length) const {
    TColumnSpan span;
    if (!Active) return span;
    if (BegY == Line && Line == EndY)
      span = {BegX, EndX - 1 < Length - 1 ? EndX - 1 : Length - 1};
    else if (BegY == Line)
      span = {BegX, Length - 1};
    else if (BegY < Line && Line < EndY)
      span = {0, Length - 1};
    else if (EndY == Line)
      span = {0, EndX - 1 < Length - 1 ? EndX - 1 : Length - 1};
    return span.Empty() ? TColumnSpan{} : span;
  }
  // The same selection shown: the flag, the block flag and both ends.
  bool SameRange(const TSelection& other) const {
    return Active == other.Active &&
           (!Active || (Block == other.Block && BegX == other.BegX && BegY == other.BegY &&
                        EndX == other.EndX && EndY == other.EndY));
  }
};
