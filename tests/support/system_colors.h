#pragma once
// A system colour changed for as long as the object lives, as a theme change would do it:
// SetSysColors sends WM_SYSCOLORCHANGE to every top-level window. The old colour comes
// back at the end.
#include "platform/windows_api.h"

class SystemColorChange {
 public:
  SystemColorChange(int index, COLORREF color) : FIndex(index), FOld(GetSysColor(index)) {
    SetSysColors(1, &FIndex, &color);
  }
  SystemColorChange(const SystemColorChange&) = delete;
  SystemColorChange& operator=(const SystemColorChange&) = delete;
  ~SystemColorChange() { SetSysColors(1, &FIndex, &FOld); }

 private:
  int FIndex;
  COLORREF FOld;
};
