#pragma once
// The display's scale. The program is per-monitor DPI aware: a length given for a display
// of 96 pixels per inch (100 %) is scaled by DPI / 96 (MulDiv, rounded) for the display a
// window is on; at 96 DPI nothing changes. The per-window calls of newer systems are
// looked up at run time; where they are missing, every window has the system's DPI.
#include "platform/windows_api.h"

inline constexpr int DefaultDpi = 96;

// Value, a length at 96 DPI, on a display of Dpi.
int ScaleForDpi(int Value, int Dpi);
// A span of Length pixels from Start, laid out at FromDpi, on a display of ToDpi: both of
// its ends scaled, so that spans side by side stay side by side.
void ScaleSpan(int& Start, int& Length, int FromDpi, int ToDpi);
// The system's DPI (the screen's pixels per inch); 96 when the screen tells none.
int SystemDpi();
// The DPI of the display the window is on (GetDpiForWindow), else the system's.
int WindowDpi(HWND Window);
// GetSystemMetrics for a display of Dpi (GetSystemMetricsForDpi where the system has it;
// else the system's metric, scaled from the system's DPI).
int SystemMetricForDpi(int Index, int Dpi);
// The outer size, on a display of Dpi, of a top-level window whose outer size at 96 DPI
// is Width96 by Height96: its client area scaled, its frame as the system draws it at Dpi.
SIZE ScaleWindowSize(int Width96, int Height96, DWORD Style, DWORD ExStyle, int Dpi);
