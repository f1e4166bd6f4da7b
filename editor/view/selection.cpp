// The selection model: SelectTo with its anchor, clearing, partial repaints.
#include <algorithm>

#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"

void TCustomMemoEx::SelectTo(int X, int Y) {
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  if (!HasSelection) {
    // A new, empty selection anchored here; it shows nothing yet, so nothing is painted.
    SelAnchorX = SelBegX = SelEndX = X;
    SelAnchorY = SelBegY = SelEndY = Y;
    HasSelection = true;
  } else {
    AddUndo<TSelectUndo>(this, CaretX, CaretY, SelBlock, SelBegX, SelBegY, SelEndX, SelEndY);
    const int oldBegX = SelBegX, oldBegY = SelBegY, oldEndX = SelEndX, oldEndY = SelEndY;
    PrevSelBegX = SelBegX;
    PrevSelEndX = SelEndX;
    RepaintFromLine = SelBegY;
    RepaintToLine = SelEndY;
    // The anchor stays; the free end may pass it, which swaps begin and end.
    if (Y < SelAnchorY || (Y == SelAnchorY && X <= SelAnchorX)) {
      SelBegX = X, SelBegY = Y;
      SelEndX = SelAnchorX, SelEndY = SelAnchorY;
    } else {
      SelBegX = SelAnchorX, SelBegY = SelAnchorY;
      SelEndX = X, SelEndY = Y;
    }
    if (CompoundDepth <= 0) {
      // Only the lines between the old and the new position of each end changed.
      if (UpdateCount() == 0) {
        if (SelBegY != oldBegY || SelBegX != oldBegX)
          for (int l = std::min(oldBegY, SelBegY); l <= std::max(oldBegY, SelBegY); ++l) PaintLine(l, -1, -1);
        if (SelEndY != oldEndY || SelEndX != oldEndX)
          for (int l = std::min(oldEndY, SelEndY); l <= std::max(oldEndY, SelEndY); ++l) PaintLine(l, -1, -1);
      }
      SelectionChanged();
    }
  }
  RepaintFromLine = std::min(RepaintFromLine, SelBegY);
  RepaintToLine = std::max(RepaintToLine, SelEndY);
}

void TCustomMemoEx::ClearSelection() {
  if (!HasSelection) return;
  SetHasSelection(false);
  AddUndo<TUnselectUndo>(this, CaretX, CaretY, SelBlock, SelBegX, SelBegY, SelEndX, SelEndY);
  // A selection put back by an undo was never widened into the span: cover its lines too.
  RepaintFromLine = std::min(RepaintFromLine, SelBegY);
  RepaintToLine = std::max(RepaintToLine, SelEndY);
  RepaintSelectionSpan();
}
