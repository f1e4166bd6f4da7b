#include "editor/view/scroll_bar.h"

#include <algorithm>

#include "platform/sysutils.h"

namespace {
[[noreturn]] void RangeError() { throw EInvalidOperation(SScrollBarRange); }
}  // namespace

void TControlScrollBar::SetValue(int Which, int Value) {
  switch (Which) {
    case 0: Min = Value; break;
    case 1: Max = Value; break;
    case 2: Position = Value; break;
    case 3: Page = Value; break;
    default: break;
  }
  if (Max < Min) RangeError();
  if (Position < Min) Position = Min;
  if (Position > Max) Position = Max;
  // Pushing costs the bar's geometry read twice: an edit that changes none of its values
  // (one more line in a long text) spares the window that.
  const bool known = Which >= 0 && Which <= 3 && Handle && Handle == FPushedTo;
  if (known && Min == FPushedMin && Max == FPushedMax && Page == FPushedPage && Position == FPushedPosition)
    return;
  ApplyScrollInfo(Min, Max, Page, Position);
}

void TControlScrollBar::ApplyScrollInfo(int AMin, int AMax, int APage, int APosition) {
  if (AMax < AMin) RangeError();
  if (APosition < AMin) APosition = AMin;
  if (APosition > AMax) APosition = AMax;
  if (!Handle) return;
  FPushedTo = Handle;
  FPushedMin = AMin, FPushedMax = AMax, FPushedPage = APage, FPushedPosition = APosition;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_DISABLENOSCROLL;
  if (AMin >= 0 || AMax >= 0) info.fMask |= SIF_RANGE;
  if (APosition >= 0) info.fMask |= SIF_POS;
  if (APage >= 0) info.fMask |= SIF_PAGE;
  info.nMin = AMin;
  info.nMax = AMax;
  info.nPage = static_cast<UINT>(APage);
  info.nPos = APosition;
  const int bar = Kind == 0 ? SB_HORZ : SB_VERT;
  // Drawing the bar costs far more than an edit's own repaint, and most edits leave its
  // thumb and arrows as they were (one more line in a long text moves no pixel): the
  // values are stored first and the bar is drawn again only when it looks different.
  const LONG object = Kind == 0 ? OBJID_HSCROLL : OBJID_VSCROLL;
  SCROLLBARINFO before{};
  before.cbSize = sizeof before;
  const bool known = GetScrollBarInfo(Handle, object, &before);
  SetScrollInfo(Handle, bar, &info, FALSE);
  SCROLLBARINFO after{};
  after.cbSize = sizeof after;
  if (!known || !GetScrollBarInfo(Handle, object, &after) ||
      !EqualRect(&before.rcScrollBar, &after.rcScrollBar) || before.dxyLineButton != after.dxyLineButton ||
      before.xyThumbTop != after.xyThumbTop || before.xyThumbBottom != after.xyThumbBottom ||
      !std::equal(std::begin(before.rgstate), std::end(before.rgstate), std::begin(after.rgstate)))
    SetScrollInfo(Handle, bar, &info, TRUE);
}

void TControlScrollBar::ScrollMessage(const TMessage& Message) {
  const uint8_t code = static_cast<uint8_t>(Message.WParam & 0xFF);
  int pos = Position;
  switch (code) {
    case SB_LINEUP: pos -= SmallChange; break;
    case SB_LINEDOWN: pos += SmallChange; break;
    case SB_PAGEUP: pos -= LargeChange; break;
    case SB_PAGEDOWN: pos += LargeChange; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (Handle) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        if (GetScrollInfo(Handle, Kind == 0 ? SB_HORZ : SB_VERT, &info)) pos = info.nTrackPos;
      }
      break;
    case SB_TOP: pos = Min; break;
    case SB_BOTTOM: pos = Max; break;
    default: break;
  }
  pos = std::clamp(pos, Min, std::max(Min, Max));
  DoScroll(code, pos);
  SetValue(2, pos);
}

void TControlScrollBar::DoScroll(uint8_t ScrollCode, int& Pos) {
  if (ScrollHandler) ScrollHandler(this, ScrollCode, Pos);
}
