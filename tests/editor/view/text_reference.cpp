// Test-only helper of the editor's end-to-end test: draws a text in the editor's font
// (found the way the editor finds it) in the system window colours, with the plain system
// calls and none of the editor's code, and writes the pixels as a PPM file. The text is
// read as characters (UTF-16) and drawn as such, whatever the system's code page.
//   editor_text_reference OUT.ppm TEXT
#include "platform/windows_api.h"
// (shellapi.h below needs windows.h first)
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
int CALLBACK FoundFace(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  int wideCount = 0;
  LPWSTR* wideArgs = CommandLineToArgvW(GetCommandLineW(), &wideCount);
  if (argc < 3 || !wideArgs || wideCount < 3) return 2;
  const std::wstring text = wideArgs[2];
  HDC screen = GetDC(nullptr);
  bool consolas = false;
  LOGFONTA query{};
  query.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(query.lfFaceName, "Consolas");
  EnumFontFamiliesExA(screen, &query, FoundFace, reinterpret_cast<LPARAM>(&consolas), 0);
  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(consolas ? 9 : 10, GetDeviceCaps(screen, LOGPIXELSY), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  std::strcpy(lf.lfFaceName, consolas ? "Consolas" : "Courier New");
  HFONT font = CreateFontIndirectA(&lf);

  HDC dc = CreateCompatibleDC(screen);
  SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  SelectObject(dc, bitmap);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetBkMode(dc, OPAQUE);
  TextOutW(dc, 0, 0, text.data(), static_cast<int>(text.size()));

  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::fprintf(out, "P6\n%ld %ld\n255\n", size.cx, size.cy);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      std::fputc(GetRValue(c), out);
      std::fputc(GetGValue(c), out);
      std::fputc(GetBValue(c), out);
    }
  std::fclose(out);
  std::printf("%ld %ld\n", size.cx / static_cast<long>(text.size()), size.cy);
  return 0;
}
