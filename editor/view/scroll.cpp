// The editor's side of its scroll bars and the view scroll: ranges from the metrics,
// positions from the view, the view moved by the bars, the keys and the wheel.
#include <algorithm>
#include <cstdlib>

#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"
#include "editor/view/gutter.h"
#include "editor/view/scroll_bar.h"
#include "platform/scope_guard.h"

void TCustomMemoEx::SetHorzRange(int Range) {
  if (Range == LastHorzRange) return;
  Range = std::max(Range, 1);
  FView.LastHorzRange = Range;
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
  FView.LastVertRange = Count;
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
    SetBarPosition(*HorzScrollBar, Col);
    ScrollView(false, Col);
  }
  Line = std::max(Line, 0);
  if (Line != TopLine) {
    SetBarPosition(*VertScrollBar, Line);
    ScrollView(true, Line);
  }
}

void TCustomMemoEx::SetBarPosition(TControlScrollBar& Bar, int Position) {
  if (FUpdateDepth == 0) {
    Bar.SetValue(2, Position);
  } else {
    Bar.Position = std::clamp(Position, Bar.Min, std::max(Bar.Min, Bar.Max));
    FBarsWaiting = true;
  }
}

void TCustomMemoEx::ForgetRanges() { FView.LastHorzRange = FView.LastVertRange = -1; }

// Setting each bar to its own Position clamps it to the range now in force and pushes it; a bar
// whose pushed values still match costs no window call.
void TCustomMemoEx::ApplyWaitingBars() {
  if (!FBarsWaiting) return;
  FBarsWaiting = false;
  HorzScrollBar->SetValue(2, HorzScrollBar->Position);
  VertScrollBar->SetValue(2, VertScrollBar->Position);
}

// ---- the view scroll

void TCustomMemoEx::ScrollView(bool Vertical, int Position) {
  if (UpdateCount() != 0) {
    (Vertical ? FView.TopLine : FView.LeftCol) = Position;
  } else {
    UpdateCaret(false);
    if (Vertical) {
      const int old = TopLine;
      FView.TopLine = Position;
      const int dy = (old - Position) * CellHeight;
      if (HandleAllocated()) {
        ++FPaintStamp;
        if (std::abs(dy) < Client->TextHeight()) {
          // Move the pixels that stay visible; only the uncovered strip is repainted.
          RECT rect = Client->TextRect();
          rect.bottom = rect.top + (VisibleLineCount + 1) * CellHeight;
          if (PaintPending()) {
            // A pending invalid area must move with the pixels; the paint cycle follows.
            ScrollWindowEx(FHandle, 0, dy, &rect, &rect, nullptr, nullptr, SW_INVALIDATE);
            if (OnPaintGutter) Gutter->Paint();
            Update();
          } else {
            // Nothing pending: move the canvas's pixels and paint the uncovered strip at
            // once, without the cost of a paint cycle. The paint message still goes
            // through WindowProc (with the canvas's DC clipped to the strip), so a hook
            // and the gutter event see what the paint cycle would show them.
            RECT uncovered{};
            HDC dc = Canvas().Handle();
            ScrollDC(dc, 0, dy, &rect, &rect, nullptr, &uncovered);
            if (OnPaintGutter) Gutter->Paint();
            if (!IsRectEmpty(&uncovered)) {
              HRGN saved = CreateRectRgn(0, 0, 0, 0);
              const bool clipped = GetClipRgn(dc, saved) == 1;
              auto restore = Finally([&] {
                SelectClipRgn(dc, clipped ? saved : nullptr);
                DeleteObject(saved);
              });
              IntersectClipRect(dc, uncovered.left, uncovered.top, uncovered.right, uncovered.bottom);
              Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc));
            }
          }
        } else {
          InvalidateRect(FHandle, nullptr, FALSE);
          Update();
        }
      }
    } else {
      FView.LeftCol = Position;
      Invalidate();
    }
  }
  FollowVisibleCounts();
  if (UpdateCount() == 0) UpdateCaret(true);
  if (OnScroll) OnScroll(this);
}

void TCustomMemoEx::FollowVisibleCounts() {
  FView.LastVisibleCol = LeftCol + VisibleColCount - 1;
  FView.LastVisibleLine = TopLine + VisibleLineCount - 1;
}

TCustomMemoEx::TBarPositions TCustomMemoEx::BarPositions() const {
  return {HorzScrollBar->Position, VertScrollBar->Position};
}

void TCustomMemoEx::PutView(const TViewPosition& Value, const TBarPositions& Bars) {
  FView = Value;
  FollowVisibleCounts();  // (the window may have changed size since the value was taken)
  SetBarPosition(*HorzScrollBar, Bars.Horz);
  SetBarPosition(*VertScrollBar, Bars.Vert);
}

// The bar stores Pos after this; the view moves with it for every code that moves the bar.
// A released thumb stands where its last drag step already took the view, and the end of a
// scroll moves nothing.
void TCustomMemoEx::HandleScrollBar(TObject* Sender, uint8_t ScrollCode, int& Pos) {
  switch (ScrollCode) {
    case SB_LINEUP:
    case SB_LINEDOWN:
    case SB_PAGEUP:
    case SB_PAGEDOWN:
    case SB_THUMBTRACK:
    // Top and bottom (the bar's own menu) too: left out, the bar would show an end while
    // the view stayed, and the next step would jump from that end.
    case SB_TOP:
    case SB_BOTTOM: ScrollView(Sender == VertScrollBar.get(), Pos); break;
    default: break;
  }
}

void TCustomMemoEx::ScrollViewBy(int Delta) {
  VertScrollBar->SetValue(2, VertScrollBar->Position + Delta);
  ScrollView(true, VertScrollBar->Position);
}
