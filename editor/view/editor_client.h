#pragma once
// Geometry of the editor's text area: the client area right of the gutter.
#include "platform/windows_api.h"

#include "platform/classes.h"
#include "platform/graphics.h"

class TCustomMemoEx;

class TEditorClient : public TObject {
 public:
  explicit TEditorClient(TCustomMemoEx& editor) : FEditor(editor) {}
  int TextTop = 0;
  int TextLeft() const;    // the gutter's width on the display + 2
  int TextWidth() const;   // client width - TextLeft, at least 0
  int TextHeight() const;  // client height
  RECT TextRect() const;   // at (TextLeft, TextTop), TextWidth by TextHeight
  RECT PaintRect() const;  // at (0, 0), the same size
  TCanvas& Canvas() const;

 private:
  TCustomMemoEx& FEditor;
};
