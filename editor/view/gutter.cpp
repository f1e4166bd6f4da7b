/*
 * Fills the gutter band, draws its edge lines over it and calls DoPaintGutter last, so an
 * OnPaintGutter handler draws on top; without a window nothing is painted.
 */
#include "editor/view/gutter.h"

#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"

void TGutter::Paint() {
  if (!Editor || !Editor->HandleAllocated()) return;
  TCanvas& canvas = Editor->Canvas();
  const int height = Editor->Client->TextHeight();
  const int width = Editor->GutterPixels();
  const RECT band{0, 0, width, height};
  canvas.Brush().SetColor(Editor->GutterColor());
  canvas.FillRect(band);
  auto line = [&](int x) {
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, height);
  };
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(Editor->Color());
  line(width - 2);
  canvas.Pen().SetWidth(2);
  // This line lies right of band, in the 2 pixels TextLeft leaves before the text.
  line(width + 1);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(clGray);
  line(width - 1);
  Editor->DoPaintGutter(canvas, band);
}
