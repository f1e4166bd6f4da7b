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
  ApplyScrollInfo(Min, Max, Page, Position);
}

void TControlScrollBar::ApplyScrollInfo(int AMin, int AMax, int APage, int APosition) {
  if (AMax < AMin) RangeError();
  if (APosition < AMin) APosition = AMin;
  if (APosition > AMax) APosition = AMax;
  if (!Handle) return;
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
  SetScrollInfo(Handle, Kind == 0 ? SB_HORZ : SB_VERT, &info, TRUE);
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
