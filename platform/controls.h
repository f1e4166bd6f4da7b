#pragma once
// Components, controls and windowed controls over Win32 windows.
//
// Message path: the window procedure of every window we create hands the message to
// the control's WindowProc. WindowProc is replaceable (a hook may save it, install its
// own handler and call the saved one); it starts out bound to the virtual WndProc,
// which dispatches to the overridable handlers below and finally to DefaultHandler.
#include "platform/windows_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/graphics.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
using TWndMethod = std::function<void(TMessage&)>;

// Owner-draw notifications that a parent window receives for a child control, handed on
// to that control as these messages.
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
// The platform's notification that the system's colours changed. A form that gets
// WM_SYSCOLORCHANGE passes it to itself; every windowed control repaints and passes it
// on to its children.
inline constexpr UINT CM_SYSCOLORCHANGE = 0xB00D;

// Component state bits.
enum : uint32_t { csLoading = 1, csDestroying = 2, csReading = 4 };

// An object with an owner.
//
// Ownership rule: every component is freed exactly once, by one of two holders, whatever
// the order in which holders and owners go:
// - a unique_ptr (a member or a local) frees it, normally before its owner goes; freed,
//   the component leaves its owner's list. An owner that goes first only lets go of it.
// - its owner, when the component was handed over with Adopt: the owner frees what
//   remains of those with itself, newest first.
// A parent control never frees its children either: it lets go of them (the system
// destroys their windows with its own).
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& value) { FName = value; }
  uint32_t ComponentState() const { return FComponentState; }
  bool IsLoading() const { return (FComponentState & csLoading) != 0; }
  bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }
  // Components that name this one as their owner, held here or elsewhere.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Hands a component to this owner, which then frees it with itself; returns it.
  template <class T>
  T* Adopt(std::unique_ptr<T> component) {
    T* result = component.get();
    AdoptComponent(std::move(component));
    return result;
  }
  // Called after the component was loaded from a stored description.
  virtual void Loaded() { FComponentState &= ~csLoading; }

 protected:
  // Frees the adopted components (newest first) and lets go of the others. The base
  // destructor does it; an owner whose own members must outlive them calls it first.
  void DestroyComponents();

  uint32_t FComponentState = 0;

 private:
  void AdoptComponent(std::unique_ptr<TComponent> component);
  void RemoveFromOwner();

  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<std::unique_ptr<TComponent>> FAdopted;
};

// Modifier keys and mouse buttons held.
using TShiftState = uint16_t;
enum : uint16_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
TShiftState KeyboardShiftState();           // from GetKeyState
TShiftState KeysToShiftState(WPARAM keys);  // from the MK_ flags of a mouse message

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crIBeam = -4;

// Control style bits.
enum : uint32_t {
  csCaptureMouse = 1,
  csClickEvents = 2,
  csDoubleClicks = 4,
  csReplicatable = 8,
  csOpaque = 16
};

class TWinControl;
class TCustomForm;
class TPopupMenu;

// Size limits of a control; 0 means no limit.
struct TSizeConstraints {
  int MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
};

using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, POINT MousePos, bool& Handled)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  // Applies the constraints, moves the window and re-aligns the children.
  virtual void SetBounds(int left, int top, int width, int height);
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }
  RECT ClientRect() const { return RECT{0, 0, ClientWidth(), ClientHeight()}; }

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors value);
  const TSizeConstraints& Constraints() const { return FConstraints; }
  void SetConstraints(const TSizeConstraints& value);
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TFont& Font() { return *FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value) { FCursor = value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value) { FParentShowHint = value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value) { FAutoSize = value; }
  const std::string& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const std::string& value) { FHelpKeyword = value; }
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool value) { FParentBiDiMode = value; }
  uint32_t ControlStyle() const { return FControlStyle; }
  void SetControlStyle(uint32_t value) { FControlStyle = value; }
  // The menu shown on a context-menu request; not owned (it must outlive its use here).
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }

  // The replaceable message handler; bound to WndProc at construction.
  TWndMethod WindowProc;
  // Sends a message through WindowProc at once and returns its result.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  virtual void Invalidate();
  virtual void Update() {}
  void Repaint() {
    Invalidate();
    Update();
  }
  // True when the control and all its parents are visible and have windows.
  virtual bool Showing() const;

  // The DPI of the display the control is laid out for: its parent's; a control without a
  // parent keeps its own (a form: its window's).
  int CurrentDpi() const;
  // Value, a length at 96 DPI, on the control's display.
  int Scaled(int value) const;
  // The display's DPI changed from FromDpi to ToDpi (the parent says ToDpi already): the
  // bounds, the anchors' origin, the constraints and the font follow; a windowed control
  // hands it on to its children first.
  virtual void ChangeScale(int FromDpi, int ToDpi);

  TNotifyEvent OnResize;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TNotifyEvent OnMouseWheelDown;
  TNotifyEvent OnMouseWheelUp;

  virtual void WndProc(TMessage& message);

 protected:
  virtual void Resize();
  virtual void Changed() {}
  virtual void FontChanged() { Invalidate(); }
  // The constraints and the font of ChangeScale.
  void ScaleConstraintsAndFont(int FromDpi, int ToDpi);
  // Called by the parent when its client area changed size: applies anchors and align.
  friend class TWinControl;
  void RememberAnchorOrigin();

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true, FEnabled = true;
  TAlign FAlign = TAlign::alNone;
  TAnchors FAnchors = akLeft | akTop;
  TSizeConstraints FConstraints;
  TColor FColor = clWindow;
  bool FParentColor = false, FParentFont = true, FShowHint = false, FParentShowHint = true;
  bool FAutoSize = false, FParentBiDiMode = true;
  std::string FHelpKeyword;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  uint32_t FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  std::unique_ptr<TFont> FFont;
  int FDpi;  // what CurrentDpi is without a parent
  // Where the control stood in its parent's client area when the anchors were fixed.
  struct {
    int ParentWidth = -1, ParentHeight = -1, Left = 0, Top = 0, Width = 0, Height = 0;
  } FAnchorOrigin;
  bool FAnchoring = false;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  UINT WindowClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  std::string WinClassName;
  // A window that takes its characters as UTF-16 (a Unicode window), whatever the system's
  // code page: its character messages reach the control as bytes of CharacterCodePage.
  bool WideCharacters = false;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // The window; asking for it creates it (and the parent's first).
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  void DestroyHandle();
  // Destroys and creates the window again (after a change of its styles).
  void RecreateWnd();

  void SetParent(TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void ChangeScale(int FromDpi, int ToDpi) override;
  void SetVisible(bool value) override;
  void SetEnabled(bool value) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void Invalidate() override;
  void Update() override;
  bool Showing() const override;

  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int value) { FTabOrder = value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool value) { FCtl3D = value; }
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool value) { FDockSite = value; }
  bool UseDockManager() const { return FUseDockManager; }
  void SetUseDockManager(bool value) { FUseDockManager = value; }
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls[static_cast<size_t>(index)]; }
  // Lays the children out after a size change: align first, then anchors.
  void AlignControls();

  // The control that owns a window created by this platform, or nullptr.
  static TWinControl* FromHandle(HWND window);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  void WndProc(TMessage& message) override;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The window class name used when CreateParams sets none.
  virtual std::string ClassName() const { return "TWinControl"; }
  // Hands a message to the window's default procedure.
  virtual void DefaultHandler(TMessage& message);
  // For a window made with WideCharacters: the code page its typed characters are handed
  // over in (the system's unless a control says otherwise), and what happens to a
  // character that code page cannot hold, which is not handed over (a beep).
  virtual const TCodePage& CharacterCodePage() const;
  virtual void CharacterRefused();

  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick();
  // Fires OnMouseWheel, then OnMouseWheelDown/Up; true when handled.
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos);
  virtual void DoContextPopup(POINT mousePos, bool& handled);
  virtual void DoEnter();
  virtual void DoExit();

  friend class TControl;
  friend LRESULT CALLBACK PlatformWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend bool TakeWideCharacter(TWinControl*, UINT, WPARAM, std::string&, LRESULT&);
  HWND FHandle = nullptr;
  WNDPROC FDefWndProc = DefWindowProcA;
  bool FWideWindow = false;    // a Unicode window (CreateParams' WideCharacters)
  wchar_t FHighSurrogate = 0;  // the first half of a character typed as two UTF-16 units
  std::vector<TControl*> FControls;
  bool FTabStop = false;
  int FTabOrder = -1;
  bool FCtl3D = true, FDockSite = false, FUseDockManager = false;

 private:
  void MouseMessage(TMessage& message);
};

// Canvas of a window: takes the window's DC on demand; freed after each message.
class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TWinControl& control) : FControl(control) {}
  ~TControlCanvas() override;
  void FreeHandle();

 protected:
  void CreateHandle() override;

 private:
  TWinControl& FControl;
  HDC FWindowDC = nullptr;
};

// A windowed control that paints itself on its Canvas.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas& Canvas() { return *FCanvas; }
  void WndProc(TMessage& message) override;

 protected:
  virtual void Paint() {}

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};

// The form that holds a control, or nullptr.
TCustomForm* GetParentForm(TControl* control);

// A timer that ticks on the message loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned value);
  TNotifyEvent OnTimer;

 private:
  void UpdateTimer();
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);
  bool FEnabled = true;
  unsigned FInterval = 1000;
  UINT_PTR FId = 0;
};
