// The editor's side of its scroll bars: ranges from the metrics, positions from the view.
#include <algorithm>

#include "editor/memo_ex.h"
#include "editor/view/scroll_bar.h"

void TCustomMemoEx::SetHorzRange(int Range) {
  if (Range == LastHorzRange) return;
  Range = std::max(Range, 1);
  LastHorzRange = Range;
  // The ends are set in an order that never leaves Max below Min.
  if (Range > VisibleColCount) {
    HorzScrollBar->SetValue(1, Range);
    HorzScrollBar->SetValue(0, 0);
  } else {
    HorzScrollBar->SetValue(0, 0);
    HorzScrollBar->SetValue(1, 0);
  }
  HorzScrollBar->LargeChange = static_cast<uint16_t>(VisibleColCount);
}

void TCustomMemoEx::SetVertRange(int Count) {
  if (Count == LastVertRange) return;
  Count = std::max(Count, 1);
  LastVertRange = Count;
  if (Count > VisibleLineCount) {
    VertScrollBar->SetValue(1, Count - VisibleLineCount);
    VertScrollBar->SetValue(0, 0);
  } else {
    VertScrollBar->SetValue(0, 0);
    VertScrollBar->SetValue(1, 0);
  }
  // ScrollMessage moves by this amount on a page up or page down.
  VertScrollBar->LargeChange = static_cast<uint16_t>(VisibleLineCount);
}

void TCustomMemoEx::ScrollTo(int Col, int Line) {
  auto setPosition = [this](TControlScrollBar& bar, int position) {
    if (FUpdateDepth == 0) {
      bar.SetValue(2, position);
    } else {
      // Inside an update the position is stored directly, with SetValue's clamping but without its
      // push to the window; ApplyWaitingBars makes that push later.
      bar.Position = std::clamp(position, bar.Min, std::max(bar.Min, bar.Max));
      FBarsWaiting = true;
    }
  };
  Col = std::max(Col, 0);
  if (Col != LeftCol) {
    setPosition(*HorzScrollBar, Col);
    ScrollView(false, Col);
  }
  Line = std::max(Line, 0);
  if (Line != TopLine) {
    setPosition(*VertScrollBar, Line);
    ScrollView(true, Line);
  }
}

// Setting each bar to its own Position clamps it to the range now in force and pushes it; a bar
// whose pushed values still match costs no window call.
void TCustomMemoEx::ApplyWaitingBars() {
  if (!FBarsWaiting) return;
  FBarsWaiting = false;
  HorzScrollBar->SetValue(2, HorzScrollBar->Position);
  VertScrollBar->SetValue(2, VertScrollBar->Position);
}
