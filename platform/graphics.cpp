#include "platform/graphics.h"

#include <utility>

#include "platform/dpi.h"

// A top byte of 0xFF marks a system colour, with its index in the low byte: 0xFF00000F resolves
// through GetSysColor(15), while 0x000000FF is plain red.
bool IsSystemColor(TColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u; }

COLORREF ColorToRGB(TColor color) {
  const uint32_t value = static_cast<uint32_t>(color);
  if (IsSystemColor(color)) return GetSysColor(static_cast<int>(value & 0xFF));
  return value & 0x00FFFFFFu;
}

// ---- TFont

TFont::TFont() = default;
TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TFont::Changed() {
  FreeHandle();
  if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& value) {
  if (value == FName) return;
  FName = value;
  Changed();
}

void TFont::SetSize(int value) {
  if (value == FSize) return;
  FSize = value;
  Changed();
}

namespace {
// What a font made for PixelsPerInch (0: the screen's) is made for.
int FontDpi(int pixelsPerInch) { return pixelsPerInch > 0 ? pixelsPerInch : SystemDpi(); }
}  // namespace

int TFont::Height() const { return -MulDiv(FSize, FontDpi(FPixelsPerInch), 72); }

void TFont::SetHeight(int value) { SetSize(-MulDiv(value, 72, FontDpi(FPixelsPerInch))); }

void TFont::SetPixelsPerInch(int value) {
  if (value == FPixelsPerInch) return;
  FPixelsPerInch = value;
  Changed();
}

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  if (OnChange) OnChange(this);  // the colour is not part of the GDI font
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetCharset(uint8_t value) {
  if (value == FCharset) return;
  FCharset = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == FPitch) return;
  FPitch = value;
  Changed();
}

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  FName = source.FName;
  FSize = source.FSize;
  FPixelsPerInch = source.FPixelsPerInch;
  FColor = source.FColor;
  FStyle = source.FStyle;
  FCharset = source.FCharset;
  FPitch = source.FPitch;
  Changed();
}

HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONTA lf{};
    lf.lfHeight = Height();
    lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
    lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = FCharset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    switch (FPitch) {
      case TFontPitch::fpFixed: lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN; break;
      case TFontPitch::fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
      default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
    }
    // Copies at most 31 characters and the terminating null, so a longer name is cut.
    lstrcpynA(lf.lfFaceName, FName.c_str(), LF_FACESIZE);
    FHandle = CreateFontIndirectA(&lf);
  }
  return FHandle;
}

// ---- TBrush, TPen

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TBrush::SetColor(TColor value) {
  // Setting a colour also makes the brush solid, so the same colour still counts as a change when
  // the style differs.
  if (value == FColor && FStyle == TBrushStyle::bsSolid) return;
  FColor = value;
  FStyle = TBrushStyle::bsSolid;
  FreeHandle();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  FreeHandle();
}

void TBrush::Assign(const TBrush& source) {
  FColor = source.FColor;
  FStyle = source.FStyle;
  FreeHandle();
}

HBRUSH TBrush::Handle() {
  // A system colour's handle is made again once the system's colour has changed.
  if (FHandle && FStyle == TBrushStyle::bsSolid && IsSystemColor(FColor) && ColorToRGB(FColor) != FMadeFrom)
    FreeHandle();
  if (!FHandle) {
    if (FStyle == TBrushStyle::bsClear) {
      FHandle = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      return FHandle;  // stock objects need no DeleteObject; DeleteObject ignores them
    }
    // Keeps the resolved RGB value, not the TColor: a system colour's TColor stays the same when
    // the user changes the scheme, so only this value can show that the handle is stale.
    FMadeFrom = ColorToRGB(FColor);
    FHandle = CreateSolidBrush(FMadeFrom);
  }
  return FHandle;
}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  FreeHandle();
}

void TPen::SetWidth(int value) {
  if (value == FWidth) return;
  FWidth = value;
  FreeHandle();
}

HPEN TPen::Handle() {
  if (FHandle && IsSystemColor(FColor) && ColorToRGB(FColor) != FMadeFrom) FreeHandle();
  if (!FHandle) {
    FMadeFrom = ColorToRGB(FColor);
    FHandle = CreatePen(PS_SOLID, FWidth, FMadeFrom);
  }
  return FHandle;
}

// ---- TCanvas

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()) {
  FFont->OnChange = [this](TObject*) {
    // A changed font is selected again at the next drawing operation.
    if (FHandle && FOldFont) {
      SelectObject(FHandle, FOldFont);
      FOldFont = nullptr;
    }
    // Forgetting the handle makes RequireFont select again, even if the new font happens to get
    // the same handle value as the old one.
    FSelectedFont = nullptr;
  };
}

TCanvas::~TCanvas() { DeselectHandles(); }

HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

// Takes over a context without owning it: the previous one gets its original objects back but is
// not deleted here.
void TCanvas::SetHandle(HDC dc) {
  if (dc == FHandle) return;
  DeselectHandles();
  FHandle = dc;
}

// Also forgets the context, so the next Handle() call goes through CreateHandle unless SetHandle
// supplies one first.
void TCanvas::DeselectHandles() {
  if (FHandle) {
    if (FOldFont) SelectObject(FHandle, FOldFont);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
    if (FOldPen) SelectObject(FHandle, FOldPen);
  }
  FOldFont = FOldBrush = FOldPen = nullptr;
  FSelectedFont = nullptr;
  FSelectedBrush = nullptr;
  FSelectedPen = nullptr;
  FHandle = nullptr;
}

void TCanvas::RequireFont() {
  HDC dc = Handle();
  HFONT font = FFont->Handle();
  if (font != FSelectedFont) {
    HGDIOBJ old = SelectObject(dc, font);
    // Only the first displaced font belongs to the context. If it held S, selecting A returns S,
    // which is kept; selecting B later returns A, which must not replace S.
    if (!FOldFont) FOldFont = old;
    FSelectedFont = font;
  }
  // Set on each call, because a colour change leaves the font handle as it is and would otherwise
  // go unnoticed.
  SetTextColor(dc, ColorToRGB(FFont->Color()));
}

void TCanvas::RequireBrush() {
  HDC dc = Handle();
  HBRUSH brush = FBrush->Handle();
  if (brush != FSelectedBrush) {
    HGDIOBJ old = SelectObject(dc, brush);
    if (!FOldBrush) FOldBrush = old;
    FSelectedBrush = brush;
  }
  // The background mode and colour govern the area behind text, so TextOut needs the brush as well
  // as the font: a clear brush leaves what is behind the letters visible.
  if (FBrush->Style() == TBrushStyle::bsClear) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(FBrush->Color()));
  }
}

void TCanvas::RequirePen() {
  HDC dc = Handle();
  HPEN pen = FPen->Handle();
  if (pen != FSelectedPen) {
    HGDIOBJ old = SelectObject(dc, pen);
    if (!FOldPen) FOldPen = old;
    FSelectedPen = pen;
  }
}

void TCanvas::FillRect(const RECT& rect) {
  RequireBrush();
  ::FillRect(Handle(), &rect, FBrush->Handle());
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequireFont();
  RequireBrush();
  ::TextOutA(Handle(), x, y, text.data(), static_cast<int>(text.size()));
}

SIZE TCanvas::TextExtent(const std::string& text) {
  RequireFont();
  SIZE size{0, 0};
  GetTextExtentPoint32A(Handle(), text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::TextOut(int x, int y, std::string_view text, const TCodePage& codePage) {
  RequireFont();
  RequireBrush();
  if (codePage.IsSystem()) {
    ::TextOutA(Handle(), x, y, text.data(), static_cast<int>(text.size()));
    return;
  }
  FWideText.clear();
  codePage.AppendWide(text, FWideText);
  ::TextOutW(Handle(), x, y, FWideText.data(), static_cast<int>(FWideText.size()));
}

SIZE TCanvas::TextExtent(std::string_view text, const TCodePage& codePage) {
  RequireFont();
  SIZE size{0, 0};
  if (codePage.IsSystem()) {
    GetTextExtentPoint32A(Handle(), text.data(), static_cast<int>(text.size()), &size);
    return size;
  }
  FWideText.clear();
  codePage.AppendWide(text, FWideText);
  GetTextExtentPoint32W(Handle(), FWideText.data(), static_cast<int>(FWideText.size()), &size);
  return size;
}

void TCanvas::MoveTo(int x, int y) {
  RequirePen();
  MoveToEx(Handle(), x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  RequirePen();
  ::LineTo(Handle(), x, y);
}

RECT TCanvas::ClipRect() {
  RECT rect{0, 0, 0, 0};
  GetClipBox(Handle(), &rect);
  return rect;
}

void TCanvas::CopyRect(const RECT& dest, TCanvas& source, const RECT& src) {
  int w = dest.right - dest.left, h = dest.bottom - dest.top;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  // Equal sizes are copied pixel for pixel; otherwise the source is scaled to fit. A 20 by 20
  // source into a 40 by 20 target is stretched to double width.
  if (w == sw && h == sh)
    BitBlt(Handle(), dest.left, dest.top, w, h, source.Handle(), src.left, src.top, SRCCOPY);
  else
    StretchBlt(Handle(), dest.left, dest.top, w, h, source.Handle(), src.left, src.top, sw, sh, SRCCOPY);
}

// ---- TBitmap

class TBitmap::TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
  ~TBitmapCanvas() override { Release(); }
  // Deselects the bitmap before it is replaced or freed.
  void Release() {
    if (FDC) {
      // The tools and then the bitmap are put back while the context still exists; DeleteDC comes
      // last.
      DeselectHandles();
      if (FOldBitmap) SelectObject(FDC, FOldBitmap);
      DeleteDC(FDC);
      FDC = nullptr;
    }
  }

 protected:
  void CreateHandle() override {
    FDC = CreateCompatibleDC(nullptr);
    // An empty bitmap has no GDI object to select, so the context keeps its default one-pixel
    // bitmap.
    FOldBitmap = FOwner.FBitmap ? SelectObject(FDC, FOwner.FBitmap) : nullptr;
    SetHandle(FDC);
  }

 private:
  TBitmap& FOwner;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}

TBitmap::~TBitmap() {
  // GDI does not delete a bitmap that is selected into a context, so the canvas lets go first. Its
  // own destructor later finds nothing left to release.
  FCanvas->Release();
  if (FBitmap) DeleteObject(FBitmap);
}

// A new size discards the old pixels, while the same size keeps them. A zero or negative dimension
// leaves no GDI bitmap, though the values are still stored.
void TBitmap::SetSize(int width, int height) {
  if (width == FWidth && height == FHeight) return;
  FCanvas->Release();
  if (FBitmap) DeleteObject(FBitmap);
  FBitmap = nullptr;
  FWidth = width;
  FHeight = height;
  if (width > 0 && height > 0) {
    HDC screen = GetDC(nullptr);
    // Made from the screen's context for its colour format; a fresh memory context would give a
    // monochrome bitmap.
    FBitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
  }
}

// The reference stays valid across SetSize, which replaces the context but not the canvas object.
TCanvas& TBitmap::Canvas() { return *FCanvas; }
