// The selection model: the one writer of the selection value. SelectTo with its anchor,
// clearing, partial repaints, and the plain writes the text operations and undo use.
#include <algorithm>

#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"

void TCustomMemoEx::SelectTo(int X, int Y) {
  // All or nothing: its record, the new ends and their repaint.
  Edit([&] {
    TSelection& sel = FSelection;
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    if (!sel.Active) {
      // A new, empty selection anchored here; it shows nothing yet, so nothing is painted.
      sel.AnchorX = sel.BegX = sel.EndX = X;
      sel.AnchorY = sel.BegY = sel.EndY = Y;
      sel.Active = true;
    } else {
      AddUndo<TSelectUndo>(this, CaretX, CaretY, sel);
      const TSelection old = sel;
      sel.PrevBegX = sel.BegX;
      sel.PrevEndX = sel.EndX;
      sel.RepaintFromLine = sel.BegY;
      sel.RepaintToLine = sel.EndY;
      // The anchor stays; the free end may pass it, which swaps begin and end.
      if (Y < sel.AnchorY || (Y == sel.AnchorY && X <= sel.AnchorX)) {
        sel.BegX = X, sel.BegY = Y;
        sel.EndX = sel.AnchorX, sel.EndY = sel.AnchorY;
      } else {
        sel.BegX = sel.AnchorX, sel.BegY = sel.AnchorY;
        sel.EndX = X, sel.EndY = Y;
      }
      if (CompoundDepth <= 0) {
        // Only the lines between the old and the new position of each end changed.
        if (UpdateCount() == 0) {
          // Each span is one pass of the painter (a paragraph's attributes asked once in it).
          if (sel.BegY != old.BegY || sel.BegX != old.BegX) {
            const TPaintPass pass(*this);
            for (int l = std::min(old.BegY, sel.BegY); l <= std::max(old.BegY, sel.BegY); ++l)
              PaintLine(l, -1, -1);
          }
          if (sel.EndY != old.EndY || sel.EndX != old.EndX) {
            const TPaintPass pass(*this);
            for (int l = std::min(old.EndY, sel.EndY); l <= std::max(old.EndY, sel.EndY); ++l)
              PaintLine(l, -1, -1);
          }
        }
        SelectionChanged();
      }
    }
    sel.RepaintFromLine = std::min(sel.RepaintFromLine, sel.BegY);
    sel.RepaintToLine = std::max(sel.RepaintToLine, sel.EndY);
  });
}

void TCustomMemoEx::ClearSelection() {
  if (!HasSelection) return;
  // All or nothing: without memory for its record the selection stays.
  Edit([&] {
    SetHasSelection(false);
    AddUndo<TUnselectUndo>(this, CaretX, CaretY, FSelection);
    // A selection put back by an undo was never widened into the span: cover its lines too.
    FSelection.RepaintFromLine = std::min(RepaintFromLine, SelBegY);
    FSelection.RepaintToLine = std::max(RepaintToLine, SelEndY);
    RepaintSelectionSpan();
  });
}

void TCustomMemoEx::SetHasSelection(bool Value) {
  if (Value == HasSelection) return;
  FSelection.Active = Value;
  SelectionChanged();
}

void TCustomMemoEx::SetSelectionRange(int BegX, int BegY, int EndX, int EndY) {
  FSelection.BegX = BegX, FSelection.BegY = BegY;
  FSelection.EndX = EndX, FSelection.EndY = EndY;
}

void TCustomMemoEx::SetSelectionEnd(int X, int Y) {
  FSelection.EndX = X, FSelection.EndY = Y;
  FSelection.RepaintFromLine = FSelection.BegY;
  FSelection.RepaintToLine = FSelection.EndY;
}

void TCustomMemoEx::SetSelectionAnchor(int X, int Y) { FSelection.AnchorX = X, FSelection.AnchorY = Y; }

void TCustomMemoEx::SetSelectionBlock(bool Block) { FSelection.Block = Block; }

void TCustomMemoEx::PutSelection(const TSelection& Value) { FSelection = Value; }
