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
  VertScrollBar->LargeChange = static_cast<uint16_t>(VisibleLineCount);
}

void TCustomMemoEx::ScrollTo(int Col, int Line) {
  Col = std::max(Col, 0);
  if (Col != LeftCol) {
    HorzScrollBar->SetValue(2, Col);
    ScrollView(false, Col);
  }
  Line = std::max(Line, 0);
  if (Line != TopLine) {
    VertScrollBar->SetValue(2, Line);
    ScrollView(true, Line);
  }
}
