#pragma once
// The gutter painter: the band left of the text with its three-line edge.
#include "platform/classes.h"

class TCustomMemoEx;

class TGutter : public TObject {
 public:
  TCustomMemoEx* Editor = nullptr;
  // Paints the gutter at once on the editor's canvas.
  void Paint();
  // The gutter is repainted immediately.
  void Invalidate() { Paint(); }
};
