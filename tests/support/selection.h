#pragma once
// An editor's selection as one value: set by tests, read back, compared and printed in
// expectations.
#include <ostream>

#include "editor/memo_ex.h"

struct Sel {
  int begX, begY, endX, endY;
  bool operator==(const Sel&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Sel& s) {
  return out << "(" << s.begX << "," << s.begY << ")-(" << s.endX << "," << s.endY << ")";
}
inline Sel SelectionOf(const TCustomMemoEx& memo) {
  return {memo.SelBegX, memo.SelBegY, memo.SelEndX, memo.SelEndY};
}
// A selection from (begX, begY) to (endX, endY), anchored at its start; the caret stays.
inline void SetSelection(TCustomMemoEx& memo, int begX, int begY, int endX, int endY) {
  TSelection sel = memo.Selection();
  sel.Active = true;
  sel.AnchorX = sel.BegX = begX, sel.AnchorY = sel.BegY = begY;
  sel.EndX = endX, sel.EndY = endY;
  memo.PutSelection(sel);
}
