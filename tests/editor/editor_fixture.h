#pragma once
// A real editor window on a form, under the null display driver, with its pixels read
// back from the window's DC.
#include <gtest/gtest.h>

#include <memory>
#include <string>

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
