#pragma once
// The base of every element that shows a platform window control: the property block
// that all of them share, applied to the control in one fixed order by Init; the hook
// that sees the control's messages first and fires the element's points; the
// process-wide list of element controls by name; the carrier that links the element to
// its parent.
#include "platform/windows_api.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/kol.h"
#include "platform/strings.h"
#include "shell/runtime/share.h"

// Element controls by name (name, control); entries are never removed.
extern std::unique_ptr<TStringList> ControlList;
// The window the mouse was last seen over, shared by all elements.
extern HWND LastCursorWindow;

// Module start: the control list, the platform application object, common controls.
void WinVCLInitialization();

class TWinVCL : public TObject {
 public:
  // Parent is the parent element's carrier, or none. The subclass makes the element's
  // own carrier (it runs before this constructor does).
  TWinVCL(std::unique_ptr<TKolControl> OwnCarrier, TKolControl* Parent);
  // Hides and releases the carrier. The control is freed by the subclass or the platform.
  ~TWinVCL() override;

  virtual void MessageHook(TMessage& Message);
  virtual void SizeHook() {}
  // Applies the property block to Control; subclasses call it once Control and
  // WindowHandle are set.
  virtual void Init();

  TControl* Control = nullptr;
  TAnchors Anchors = 0;
  bool MouseInside = false;
  TWndMethod SavedWindowProc;
  HWND WindowHandle = nullptr;
  std::unique_ptr<TKolControl> Carrier;
  bool NoMessageHook = false;
  std::string Name;
  std::string ParentName;
  uint8_t AlignInParent = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool AnchorLeft = false, AnchorTop = false, AnchorRight = false, AnchorBottom = false;
  int MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
  uint8_t AlignCode = 0;  // 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 client
  int TabOrder = 0;       // -1: no tab stop
  TFontRec FontRec;
  bool UseParentFont = false;
  bool Visible = false, Enabled = false;

  TElementPoint onKeyDown, onKeyUp, onChar, onMouseDown, onMouseUp, onMouseWheel, onSetFocus, onMouseEnter,
      onMouseLeave, onKillFocus, onDblClick, onSize, onPaint;

 protected:
  // The block's pixel values are for a display of 96 DPI. Bounds given so (a form's size
  // is its window's outer size) on the display of Control, and one length.
  struct TBounds {
    int Left, Top, Width, Height;
  };
  TBounds ScaledBounds(int left, int top, int width, int height) const;
  TSizeConstraints ScaledConstraints() const;
  // For a subclass that frees its control: the control's entries in ControlList keep
  // their names but no longer point at it, so no later lookup finds a freed control.
  void ForgetControl();
  // Expires when the element is freed; handlers installed in objects that may outlive
  // the element check it first.
  std::weak_ptr<int> Lifetime() const { return FAlive; }

 private:
  // The element's init procedure; it has nothing to do in this base.
  void InitProc() {}
  void MouseCursor(HWND window);
  // A control that outlives the element (the form does) then goes straight to its
  // saved handler.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

// The font style of a font record's style bits.
TFontStyles FontStyleOf(uint8_t styleBits);
