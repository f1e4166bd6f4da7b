#pragma once
// A real editor window on a form, under the null display driver, with its pixels read
// back from the window's DC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/memo_ex.h"
#include "platform/forms.h"

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 800, 600);
    form->HandleNeeded();
    memo = MakeEditor();
    // The program's code page, whatever the system's (the tests run under 1251 and 1252).
    memo->SetCodePage(1251);
    memo->SetParent(form.get());
    memo->SetBounds(15, 10, 495, 345);
    memo->HandleNeeded();
    form->Show();
    Pump();
  }
  void TearDown() override {
    memo.reset();
    form.reset();
  }
  virtual std::unique_ptr<TMemoEx> MakeEditor() { return std::make_unique<TMemoEx>(form.get()); }

  void Pump() { Application->ProcessMessages(); }
  // Paints whatever is invalid now.
  void Repaint() {
    memo->Update();
    Pump();
  }
  // Gives the editor a client area of exactly width by height pixels.
  void SetClientSize(int width, int height) {
    RECT client;
    GetClientRect(memo->Handle(), &client);
    memo->SetBounds(memo->Left(), memo->Top(), memo->Width() + width - client.right,
                    memo->Height() + height - client.bottom);
    Pump();
  }
  // Plain window: no border, no scroll bars, the whole client area is text.
  void MakePlain(int width, int height) {
    memo->SetBorderStyle(TBorderStyle::bsNone);
    memo->SetScrollBars(TScrollStyle::ssNone);
    SetClientSize(width, height);
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(memo->Handle());
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(memo->Handle(), dc);
    return color;
  }
  static COLORREF Rgb(TColor color) { return ColorToRGB(color); }
  // The client area's pixels, the caret hidden.
  std::vector<uint32_t> ClientPixels() {
    HWND window = memo->Handle();
    RECT client;
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HideCaret(window);
    BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ShowCaret(window);
    GdiFlush();
    const auto* first = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> pixels(first, first + static_cast<size_t>(client.right) * client.bottom);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return pixels;
  }
  // What the window shows, once the paints it awaits are done, equals what a whole
  // repaint shows.
  void ExpectWholeRepaintPixels(const std::string& what) {
    Repaint();
    const std::vector<uint32_t> shown = ClientPixels();
    memo->Invalidate();
    Repaint();
    const std::vector<uint32_t> repainted = ClientPixels();
    ASSERT_EQ(shown.size(), repainted.size());
    const auto differing = std::mismatch(shown.begin(), shown.end(), repainted.begin()).first;
    if (differing != shown.end()) {
      const int y = static_cast<int>(differing - shown.begin()) / memo->ClientWidth();
      ADD_FAILURE() << what << ": row " << y / memo->CellHeight << " differs from a whole repaint";
    }
  }
  // The editor's font made one whose cells are Width pixels wide (false when no size of
  // the fixed-pitch face gives them).
  bool UseCellsOfWidth(int Width) {
    for (int height = 6; height <= 40; ++height) {
      memo->Font().SetHeight(-height);
      if (memo->CellWidth == Width) return true;
    }
    return false;
  }
  // Left pixel column and top pixel row of a cell on screen.
  int CellX(int col) { return memo->CellRect(col - memo->LeftCol, 0).left; }
  int CellY(int row) { return row * memo->CellHeight; }
  // True when any pixel of the cell (col, row) has the colour.
  bool CellHas(int col, int row, COLORREF color) {
    for (int y = CellY(row); y < CellY(row) + memo->CellHeight; ++y)
      for (int x = CellX(col); x < CellX(col) + memo->CellWidth; ++x)
        if (Pixel(x, y) == color) return true;
    return false;
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemoEx> memo;
};
