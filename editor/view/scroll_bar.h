#pragma once
// One of the two standard scroll bars of a window: its own range, position and steps,
// pushed to the window, and the window's scroll messages turned into a new position that
// is reported before it is stored.
#include "platform/windows_api.h"

#include <cstdint>
#include <functional>

#include "platform/classes.h"
#include "platform/controls.h"

using TScrollBarEvent = std::function<void(TObject* Sender, uint8_t ScrollCode, int& Pos)>;

class TControlScrollBar : public TObject {
 public:
  uint8_t Kind = 0;  // 0 horizontal, 1 vertical
  int Position = 0;
  int Min = 0;
  int Max = 0;
  uint16_t SmallChange = 1;
  uint16_t LargeChange = 1;
  int Page = 1;
  HWND Handle = nullptr;  // none: no window is touched
  TScrollBarEvent ScrollHandler;

  // Which: 0 Min, 1 Max, 2 Position, 3 Page; any other value sets nothing but still
  // validates and applies. EInvalidOperation "Scrollbar property out of range" when Max < Min.
  // Values the window's bar already holds from the last push are not pushed again.
  void SetValue(int Which, int Value);
  // Pushes the values to the window's bar (always).
  void ApplyScrollInfo(int AMin, int AMax, int APage, int APosition);
  // Handles one WM_HSCROLL or WM_VSCROLL of the window.
  void ScrollMessage(const TMessage& Message);

 protected:
  virtual void DoScroll(uint8_t ScrollCode, int& Pos);

 private:
  // What was last pushed, and to which window.
  HWND FPushedTo = nullptr;
  int FPushedMin = 0, FPushedMax = 0, FPushedPage = 0, FPushedPosition = 0;
};
