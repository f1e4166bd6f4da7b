/*
 * Pixel arithmetic between display scales, preferring the system's own per-DPI answers to scaled
 * ones. Each newer user32 call is looked up on first use, and its pointer, or nullptr, stays in a
 * function-local static. WindowDpi falls back to SystemDpi and that to DefaultDpi, so neither
 * returns zero and both can serve as divisors.
 */
#include "platform/dpi.h"

namespace {
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// A function of user32 that older systems lack; nullptr there.
template <class F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}
}  // namespace

int ScaleForDpi(int Value, int Dpi) { return Dpi == DefaultDpi ? Value : MulDiv(Value, Dpi, DefaultDpi); }

void ScaleSpan(int& Start, int& Length, int FromDpi, int ToDpi) {
  // Taken before Start is overwritten. From 96 to 120, Start 1 and Length 1 give end 3 and Start
  // 1, so Length 2; the next span then starts at 3.
  const int end = MulDiv(Start + Length, ToDpi, FromDpi);
  Start = MulDiv(Start, ToDpi, FromDpi);
  Length = end - Start;
}

int SystemDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : DefaultDpi;
}

int WindowDpi(HWND Window) {
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow && Window ? getDpiForWindow(Window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

int SystemMetricForDpi(int Index, int Dpi) {
  static const auto forDpi = User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
  if (forDpi) return forDpi(Index, static_cast<UINT>(Dpi));
  const int system = SystemDpi();
  const int metric = GetSystemMetrics(Index);
  return Dpi == system ? metric : MulDiv(metric, Dpi, system);
}

SIZE ScaleWindowSize(int Width96, int Height96, DWORD Style, DWORD ExStyle, int Dpi) {
  static const auto adjust = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  if (Dpi == DefaultDpi) return SIZE{Width96, Height96};
  if (!adjust) return SIZE{ScaleForDpi(Width96, Dpi), ScaleForDpi(Height96, Dpi)};
  // The frame at 96 DPI and at Dpi: what the window's client area is at 96 DPI, scaled.
  RECT frame96{0, 0, 0, 0}, frame{0, 0, 0, 0};
  // An empty rectangle grows outward by the frame alone, so left and top may be negative; FALSE
  // counts no menu bar.
  adjust(&frame96, Style, FALSE, ExStyle, DefaultDpi);
  adjust(&frame, Style, FALSE, ExStyle, static_cast<UINT>(Dpi));
  const int frameW96 = frame96.right - frame96.left, frameH96 = frame96.bottom - frame96.top;
  const int frameW = frame.right - frame.left, frameH = frame.bottom - frame.top;
  // With frame widths of 16 at 96 DPI and 22 at 144, Width96 316 gives 300 * 1.5 + 22 = 472, not
  // 474.
  return SIZE{ScaleForDpi(Width96 - frameW96, Dpi) + frameW, ScaleForDpi(Height96 - frameH96, Dpi) + frameH};
}
