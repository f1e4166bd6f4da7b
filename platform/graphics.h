#pragma once
// Colours, fonts, brushes, pens, canvases and bitmaps over GDI.
#include "platform/windows_api.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes.h"
#include "platform/code_page.h"

// A colour: 0x00BBGGRR, or a system colour written as 0xFF000000 | COLOR_xxx index.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000 | COLOR_SCROLLBAR);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000000 | COLOR_WINDOW);                // -16777211
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000000 | COLOR_WINDOWTEXT);        // -16777208
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF000000 | COLOR_BTNFACE);              // -16777201
inline constexpr TColor clHighlight = static_cast<TColor>(0xFF000000 | COLOR_HIGHLIGHT);          // -16777203
inline constexpr TColor clHighlightText = static_cast<TColor>(0xFF000000 | COLOR_HIGHLIGHTTEXT);  // -16777202

// The RGB value of a colour, resolving system colours.
COLORREF ColorToRGB(TColor color);
// True for a system colour, whose RGB value follows the system's settings.
bool IsSystemColor(TColor color);

// Font styles as a bit set: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

inline constexpr uint8_t DEFAULT_CHARSET_VALUE = DEFAULT_CHARSET;

// A logical font; its handle is made on demand and remade after every change.
class TFont : public TObject {
 public:
  TFont();
  ~TFont() override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& value);
  int Size() const { return FSize; }  // points
  void SetSize(int value);
  int Height() const;  // pixels (negative: character height)
  void SetHeight(int value);
  // The display the font is made for: Size points are this many pixels per inch times
  // Size / 72. 0 (the default) is the screen's.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles value);
  uint8_t Charset() const { return FCharset; }
  void SetCharset(uint8_t value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch value);
  void Assign(const TFont& source);  // copies every attribute, fires OnChange once

  HFONT Handle();
  TNotifyEvent OnChange;

 private:
  void Changed();
  void FreeHandle();

  std::string FName = "MS Sans Serif";
  int FSize = 8;
  int FPixelsPerInch = 0;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  uint8_t FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = TFontPitch::fpDefault;
  HFONT FHandle = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TObject {
 public:
  ~TBrush() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  void Assign(const TBrush& source);
  HBRUSH Handle();

 private:
  void FreeHandle();
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
  HBRUSH FHandle = nullptr;
  COLORREF FMadeFrom = 0;  // the RGB value FHandle was made with
};

class TPen : public TObject {
 public:
  ~TPen() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int Width() const { return FWidth; }
  void SetWidth(int value);
  HPEN Handle();

 private:
  void FreeHandle();
  TColor FColor = clBlack;
  int FWidth = 1;
  HPEN FHandle = nullptr;
  COLORREF FMadeFrom = 0;  // the RGB value FHandle was made with
};

// Drawing surface over a device context. The DC comes from the owner through
// CreateHandle (a window's DC, a paint DC, a memory DC); font, brush and pen are
// selected into it when a drawing operation needs them.
class TCanvas : public TObject {
 public:
  TCanvas();
  ~TCanvas() override;

  HDC Handle();            // makes the DC on demand
  void SetHandle(HDC dc);  // adopt a DC the canvas does not own (nullptr: none)
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont& Font() { return *FFont; }
  TBrush& Brush() { return *FBrush; }
  TPen& Pen() { return *FPen; }

  void FillRect(const RECT& rect);                      // with the brush
  void TextOut(int x, int y, const std::string& text);  // font colour; brush as background
  SIZE TextExtent(const std::string& text);
  // The same for bytes of CodePage: through the ANSI calls when it is the system's, else
  // as its characters (UTF-16), so that they show as on a system of that code page.
  void TextOut(int x, int y, std::string_view text, const TCodePage& codePage);
  SIZE TextExtent(std::string_view text, const TCodePage& codePage);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  RECT ClipRect();
  // Plain source copy of a rectangle of another canvas.
  void CopyRect(const RECT& dest, TCanvas& source, const RECT& src);

 protected:
  virtual void CreateHandle() {}
  // Deselects our objects and forgets the DC (the owner releases it).
  void DeselectHandles();

 private:
  void RequireFont();
  void RequireBrush();
  void RequirePen();

  HDC FHandle = nullptr;
  std::wstring FWideText;  // the last text drawn in another code page, its room reused
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  HGDIOBJ FOldFont = nullptr, FOldBrush = nullptr, FOldPen = nullptr;
  HFONT FSelectedFont = nullptr;
  HBRUSH FSelectedBrush = nullptr;
  HPEN FSelectedPen = nullptr;
};

// An off-screen bitmap (device-dependent, compatible with the screen) with its canvas.
class TBitmap : public TObject {
 public:
  TBitmap();
  ~TBitmap() override;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int value) { SetSize(value, FHeight); }
  void SetHeight(int value) { SetSize(FWidth, value); }
  void SetSize(int width, int height);
  TCanvas& Canvas();
  HBITMAP Handle() const { return FBitmap; }

 private:
  class TBitmapCanvas;
  int FWidth = 0, FHeight = 0;
  HBITMAP FBitmap = nullptr;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};
