#pragma once
// The completion drop-down list: a top-level tool window over the editor that is never
// activated (the focus stays in the editor, which forwards the navigation keys), placed
// under or above the caret, drawn in columns, chosen from with the mouse.
#include <memory>

#include "platform/list_box.h"

class TCustomMemoEx;
class TTimer;

// The platform's hint query; the list answers it so that no hint shows over it.
inline constexpr UINT CM_HINTSHOW = 0xB030;

// True when GetKeyState reports the virtual key as held.
bool IsKeyDown(int VirtualKey);

class TMemoExCompletionList : public TListBox {
 public:
  // Made hidden, far to the left, owned by and parented to the editor.
  explicit TMemoExCompletionList(TCustomMemoEx* editor);
  ~TMemoExCompletionList() override;

  // Places the list for ItemCount rows under the caret (above it near the bottom of the
  // screen) and shows it without activating it.
  void ShowAtCaret(int ItemCount);
  // The list never takes the focus from the editor.
  bool CanFocus() const override { return false; }

  std::unique_ptr<TTimer> TrackTimer;
  int LastMouseY = 0;

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  std::string ClassName() const override { return "TMemoExCompletionList"; }
  void DrawItem(int Index, const RECT& Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void TrackTimerTick();
  TCustomMemoEx* Editor;
};
