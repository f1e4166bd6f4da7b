/*
 * Implements the component tree, the controls, their Win32 windows and the timers. A window
 * message enters PlatformWindowProc, which finds the control in the window's user data and calls
 * its WindowProc; that normally leads to the virtual WndProc, the event methods and then
 * DefaultHandler. Geometry runs in a circle: SetBounds moves the window, the system answers with
 * WM_SIZE or WM_MOVE, and WndProc stores the real rectangle and lays out the children. Windows are
 * created on the first call of Handle, parents before children. The set of held canvases, the
 * message depth and the timer map are shared by all objects without locks, so this code expects to
 * run on one thread.
 */
#include "platform/controls.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/dpi.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/scope_guard.h"
#include "platform/sysutils.h"
#include "platform/window_class.h"

// ---- TComponent

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  RemoveFromOwner();
}

void TComponent::DestroyComponents() {
  // Set before anything is freed, so a component that looks at its owner while it is being
  // destroyed finds IsDestroying true.
  FComponentState |= csDestroying;
  // Each adopted component leaves both lists before it is freed.
  while (!FAdopted.empty()) {
    // The pointer leaves the vector before the destructor runs, because that destructor may reach
    // back into this owner. The loop tests the vector afresh each time, so a component adopted
    // meanwhile is freed too.
    std::unique_ptr<TComponent> last = std::move(FAdopted.back());
    FAdopted.pop_back();
    last.reset();
  }
  // What is left is held elsewhere: its holder frees it later.
  for (TComponent* component : FComponents) component->FOwner = nullptr;
  // With their owner cleared, the remaining components skip RemoveFromOwner later and never touch
  // this object after it is gone. A second call finds both lists empty, which lets a derived
  // destructor call this early.
  FComponents.clear();
}

void TComponent::RemoveFromOwner() {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  // Only the plain list is edited. FAdopted still holds an adopted component, so such a component
  // must be freed by its owner and by nobody else.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  FOwner = nullptr;
}

void TComponent::AdoptComponent(std::unique_ptr<TComponent> component) {
  if (!component) return;
  // A component constructed with this owner is in the list already; adding it again would leave a
  // duplicate entry. One that comes from another owner, or from none, is moved over first.
  if (component->FOwner != this) {
    component->RemoveFromOwner();
    component->FOwner = this;
    FComponents.push_back(component.get());
  }
  FAdopted.push_back(std::move(component));
}

// ---- shift states

TShiftState KeyboardShiftState() {
  // The same state as GetKeyState gives key by key, read in one call (under some systems
  // each call is a round trip to a server, and every key-down and key-up asks).
  BYTE keys[256];
  // If the state cannot be read, no modifier is reported.
  if (!GetKeyboardState(keys)) return 0;
  TShiftState result = 0;
  // The high bit of a key's byte means that it is down; the low bit is only the toggle state, so
  // it is masked out.
  if (keys[VK_SHIFT] & 0x80) result |= ssShift;
  if (keys[VK_CONTROL] & 0x80) result |= ssCtrl;
  if (keys[VK_MENU] & 0x80) result |= ssAlt;
  return result;
}

TShiftState KeysToShiftState(WPARAM keys) {
  TShiftState result = 0;
  if (keys & MK_SHIFT) result |= ssShift;
  if (keys & MK_CONTROL) result |= ssCtrl;
  if (keys & MK_LBUTTON) result |= ssLeft;
  if (keys & MK_RBUTTON) result |= ssRight;
  if (keys & MK_MBUTTON) result |= ssMiddle;
  // The MK_ flags have no bit for Alt, so it is asked for separately; a negative result means the
  // key is down. Shift with the left button held gives 1 | 8 = 9, and Alt adds 2.
  if (GetKeyState(VK_MENU) < 0) result |= ssAlt;
  return result;
}

// ---- TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner), FFont(std::make_unique<TFont>()), FDpi(SystemDpi()) {
  // The lambda makes a virtual call, so once construction is complete the messages reach the most
  // derived WndProc.
  WindowProc = [this](TMessage& message) { WndProc(message); };
  FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TControl::~TControl() {
  FComponentState |= csDestroying;
  if (FParent) {
    // The form is told while FParent is still set, since GetParentForm finds it by climbing the
    // parents.
    if (TCustomForm* form = GetParentForm(this)) form->ControlLeaving(this);
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FParent = nullptr;
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    // This must come before FParent changes: afterwards the climb would end at the new parent's
    // form, or at none.
    if (TCustomForm* form = GetParentForm(this)) form->ControlLeaving(this);
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = parent;
  if (FParent) {
    FParent->FControls.push_back(this);
    if (FParentColor) FColor = FParent->Color();
    // The parent's client size at this moment becomes the base from which the anchors are
    // measured.
    RememberAnchorOrigin();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // The minimum is applied before the maximum, so the maximum wins if they conflict: with MinWidth
  // 200 and MaxWidth 100 the width becomes 100.
  if (FConstraints.MinWidth > 0) width = std::max(width, FConstraints.MinWidth);
  if (FConstraints.MaxWidth > 0) width = std::min(width, FConstraints.MaxWidth);
  if (FConstraints.MinHeight > 0) height = std::max(height, FConstraints.MinHeight);
  if (FConstraints.MaxHeight > 0) height = std::min(height, FConstraints.MaxHeight);
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // Bounds set by layout or by scaling are results computed from the origin, not a new origin.
  // Remembering them would let rounding errors add up with each resize of the parent.
  if (!FAnchoring) RememberAnchorOrigin();
}

void TControl::RememberAnchorOrigin() {
  // Without a parent the origin keeps its ParentWidth, which is -1 at first; AlignControls skips a
  // child with a negative one.
  if (!FParent) return;
  FAnchorOrigin.ParentWidth = FParent->ClientWidth();
  FAnchorOrigin.ParentHeight = FParent->ClientHeight();
  FAnchorOrigin.Left = FLeft;
  FAnchorOrigin.Top = FTop;
  FAnchorOrigin.Width = FWidth;
  FAnchorOrigin.Height = FHeight;
}

int TControl::CurrentDpi() const { return FParent ? FParent->CurrentDpi() : FDpi; }

int TControl::Scaled(int value) const { return ScaleForDpi(value, CurrentDpi()); }

void TControl::ScaleConstraintsAndFont(int FromDpi, int ToDpi) {
  auto scale = [&](int value) { return MulDiv(value, ToDpi, FromDpi); };
  // The values stand in the order in which the structure declares its members. A limit of 0 stays
  // 0 and so still means no limit.
  FConstraints = TSizeConstraints{scale(FConstraints.MaxHeight), scale(FConstraints.MaxWidth),
                                  scale(FConstraints.MinHeight), scale(FConstraints.MinWidth)};
  FFont->SetPixelsPerInch(ToDpi);
}

void TControl::ChangeScale(int FromDpi, int ToDpi) {
  // FromDpi is the divisor below, so zero and negative values are turned away.
  if (FromDpi <= 0 || FromDpi == ToDpi) return;
  if (FAnchorOrigin.ParentWidth >= 0) {
    auto& o = FAnchorOrigin;
    o.ParentWidth = MulDiv(o.ParentWidth, ToDpi, FromDpi);
    o.ParentHeight = MulDiv(o.ParentHeight, ToDpi, FromDpi);
    ScaleSpan(o.Left, o.Width, FromDpi, ToDpi);
    ScaleSpan(o.Top, o.Height, FromDpi, ToDpi);
  }
  // The limits must be scaled before SetBounds applies them. A control 300 wide with MaxWidth 300,
  // going from 96 to 144 DPI, becomes 450; against the old limit it would be cut back to 300.
  ScaleConstraintsAndFont(FromDpi, ToDpi);
  // Copies are scaled, not the fields, so that the virtual SetBounds does the storing and moves a
  // window if there is one.
  int left = FLeft, top = FTop, width = FWidth, height = FHeight;
  ScaleSpan(left, width, FromDpi, ToDpi);
  ScaleSpan(top, height, FromDpi, ToDpi);
  // The anchors' origin is scaled already: the new bounds are not a move of the control.
  FAnchoring = true;
  // The flag is cleared even if SetBounds throws; left set, it would keep later moves from
  // updating the anchors' origin.
  auto anchored = Finally([this] { FAnchoring = false; });
  SetBounds(left, top, width, height);
}

void TControl::SetVisible(bool value) { FVisible = value; }
void TControl::SetEnabled(bool value) { FEnabled = value; }

void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  // The parent lays out all its children, since a change here alters the room left for the
  // siblings. Layout does not touch the anchors' origin, so a control set back to alNone returns
  // to the place remembered there, adjusted by its anchors.
  if (FParent) FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors value) {
  FAnchors = value;
  // The present position becomes the new base, so changing the anchors does not itself move the
  // control.
  RememberAnchorOrigin();
}

void TControl::SetConstraints(const TSizeConstraints& value) {
  FConstraints = value;
  // Setting the current bounds again makes the new limits hold at once. Loosening a limit does not
  // bring back a size that an earlier one cut down.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetColor(TColor value) {
  // Cleared before the comparison: setting a colour explicitly ends the link to the parent even
  // when the colour happens to be the same.
  FParentColor = false;
  if (value == FColor) return;
  FColor = value;
  Invalidate();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  // Without a parent only the flag is kept, and SetParent takes the colour when the control gets
  // one.
  if (value && FParent) {
    FColor = FParent->Color();
    Invalidate();
  }
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  if (value && FParent) FFont->Assign(FParent->Font());
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  // The call goes straight to the handler, not through PlatformWindowProc, so an exception reaches
  // the caller and MessageDepth does not change.
  WindowProc(message);
  return message.Result;
}

void TControl::Invalidate() {}

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::WndProc(TMessage& message) { message.Result = 0; }

// ---- window classes and the window procedure

namespace {
// Canvases that hold a window DC; released when the outermost message returns.
std::set<TControlCanvas*>& HeldCanvases() {
  static std::set<TControlCanvas*> canvases;
  return canvases;
}
// Counts nested calls of PlatformWindowProc, since a handler that sends a message enters it again.
// DCs are released only at depth 0, so an inner message cannot take away the DC an outer handler
// is drawing with.
int MessageDepth = 0;
}  // namespace

// A character message of a Unicode window as the bytes of the control's code page, in
// Bytes (a double-byte character gives two); false when there is nothing to hand over:
// half of a surrogate pair waiting for its other half, a character the code page cannot
// hold (refused), or WM_UNICHAR's query, whose answer is then in Result.
bool TakeWideCharacter(TWinControl* control, UINT msg, WPARAM wParam, std::string& Bytes, LRESULT& Result) {
  Result = 0;
  wchar_t units[2];
  size_t count = 1;
  if (msg == WM_UNICHAR) {
    if (wParam == UNICODE_NOCHAR) return Result = TRUE, false;
    const auto code = static_cast<uint32_t>(wParam);
    if (code >= 0x10000) {
      // A code point above 0xFFFF is split into two UTF-16 units. For 0x1F600 the remainder is
      // 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
      units[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      units[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<wchar_t>(code);
    }
  } else {
    const auto unit = static_cast<wchar_t>(wParam);
    const wchar_t high = control->FHighSurrogate;
    // The waiting half is taken out at once, so it can pair only with the unit that directly
    // follows it.
    control->FHighSurrogate = 0;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    if (high && !low) control->CharacterRefused();  // a first half with no second
    // A first half is stored and nothing is delivered yet. If another first half was waiting, that
    // one has just been refused and this one takes its place.
    if (unit >= 0xD800 && unit < 0xDC00) return control->FHighSurrogate = unit, false;
    units[0] = unit;
    // A second half with no first half before it goes on as a single unit, and the conversion
    // below decides about it.
    if (high && low) units[0] = high, units[1] = unit, count = 2;
  }
  // An empty result counts as refused, because the window procedure takes empty bytes to mean that
  // the message is to be delivered unchanged.
  if (!control->CharacterCodePage().FromWideExact(std::wstring_view(units, count), Bytes) || Bytes.empty()) {
    control->CharacterRefused();
    return false;
  }
  return true;
}

LRESULT CALLBACK PlatformWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // WM_NCCREATE carries the pointer that CreateWnd passed to the system. Here the window and its
  // control are linked; messages that arrive earlier find no control and get the default handling.
  if (!control && msg == WM_NCCREATE) {
    // The creation parameter sits at the same place in the ANSI and the wide structure.
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    control = static_cast<TWinControl*>(create->lpCreateParams);
    if (control) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
      // Set here and not only when CreateWnd returns, because further messages such as WM_SIZE
      // arrive during creation and their handlers need FHandle.
      control->FHandle = window;
    }
  }
  if (!control)
    return IsWindowUnicode(window) ? DefWindowProcW(window, msg, wParam, lParam)
                                   : DefWindowProcA(window, msg, wParam, lParam);
  // A Unicode window's characters go on as bytes of the control's code page, one
  // character message per byte, as an ANSI window of that code page would get them.
  std::string bytes;
  if (control->FWideWindow && (msg == WM_CHAR || msg == WM_UNICHAR)) {
    LRESULT result = 0;
    if (!TakeWideCharacter(control, msg, wParam, bytes, result)) return result;
    msg = WM_CHAR;
  }
  TMessage message{msg, wParam, lParam, 0};
  ++MessageDepth;
  // No exception may unwind through the system's frames: it stops here and goes to the
  // application object, and the message counts as handled.
  try {
    if (bytes.empty()) {
      control->WindowProc(message);
    } else {
      for (char byte : bytes) {
        // The cast keeps a byte above 127 positive: 0xE4 arrives as 228, not as a sign-extended
        // value. The message is built anew for each byte because a handler may have changed it,
        // and the last byte's result is the one returned.
        message = TMessage{WM_CHAR, static_cast<unsigned char>(byte), lParam, 0};
        control->WindowProc(message);
        // A handler may have destroyed the window; the remaining bytes then have nowhere to go.
        // The control object itself must still exist here.
        if (!control->FHandle) break;
      }
    }
  } catch (...) {
    HandleWindowException(control);
  }
  // The exception handler above ends before this line, so the count is also taken back when a
  // message handler threw.
  --MessageDepth;
  // This is the last message a window receives. Both links are cut, so a later call of Handle
  // creates a new window.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    control->FHandle = nullptr;
  }
  if (MessageDepth == 0) {
    // Taken over without a copy (this runs in a system callback, where nothing may throw);
    // FreeHandle's erase from the emptied set is then a no-op.
    std::set<TControlCanvas*> held;
    held.swap(HeldCanvases());
    for (TControlCanvas* canvas : held) canvas->FreeHandle();
  }
  return message.Result;
}

namespace {
LPCSTR SystemCursor(TCursor cursor) {
  switch (cursor) {
    case crIBeam: return reinterpret_cast<LPCSTR>(IDC_IBEAM);
    case crArrow: return reinterpret_cast<LPCSTR>(IDC_ARROW);
    // Other values, crDefault among them, give null, and WM_SETCURSOR then goes on to the default
    // handling.
    default: return nullptr;
  }
}
}  // namespace

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  FComponentState |= csDestroying;
  // The children live on with their own holders. Without a parent pointer their destructors do not
  // look for this list again.
  for (TControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
  if (FHandle) {
    // The object is going away: the window's last messages go to the system.
    HWND window = FHandle;
    // Unlinked before DestroyWindow, which sends messages at once: they would otherwise reach
    // virtual methods of an object whose derived parts are already destroyed.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    FHandle = nullptr;
    // Child windows go with this one. Their controls are still linked, so their own WM_NCDESTROY
    // clears their handles.
    DestroyWindow(window);
  }
}

TWinControl* TWinControl::FromHandle(HWND window) {
  if (!window) return nullptr;
  // (Asked in the window's own kind: the ANSI question about a Unicode window's
  // procedure gets a stand-in for it.)
  const LONG_PTR procedure = IsWindowUnicode(window) ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                     : GetWindowLongPtrA(window, GWLP_WNDPROC);
  // User data means a control only if the window runs our procedure; other windows may keep
  // anything there. A window whose procedure has been replaced therefore gives nullptr as well.
  if (procedure != reinterpret_cast<LONG_PTR>(PlatformWindowProc)) return nullptr;
  return reinterpret_cast<TWinControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HWND TWinControl::Handle() {
  // Creation can fail, so a first call may throw EInvalidOperation.
  if (!FHandle) CreateWnd();
  return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FVisible) params.Style |= WS_VISIBLE;
  if (!FEnabled) params.Style |= WS_DISABLED;
  if (FTabStop) params.Style |= WS_TABSTOP;
  params.X = FLeft;
  params.Y = FTop;
  params.Width = FWidth;
  params.Height = FHeight;
  // Asking for the parent's handle creates its window if need be, and so on up the chain.
  params.WndParent = FParent ? FParent->Handle() : nullptr;
  params.WindowClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child window cannot exist without a parent. A control meant to stand on its own must remove
  // WS_CHILD in its CreateParams.
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  WNDCLASSA windowClass{};
  windowClass.style = params.WindowClassStyle;
  windowClass.lpfnWndProc = PlatformWindowProc;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.lpszClassName = params.WinClassName.c_str();
  RegisterWindowClass(windowClass, params.WideCharacters);
  HWND window = nullptr;
  // Decided before the window exists, because the window procedure and DefaultHandler read it for
  // messages sent during creation.
  FWideWindow = params.WideCharacters;
  if (FWideWindow) {
    FDefWndProc = DefWindowProcW;
    const TCodePage system;
    window =
        CreateWindowExW(params.ExStyle, system.ToWide(params.WinClassName).c_str(),
                        system.ToWide(params.Caption).c_str(), params.Style, params.X, params.Y, params.Width,
                        params.Height, params.WndParent, nullptr, GetModuleHandleA(nullptr), this);
  } else {
    window = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                             params.Style, params.X, params.Y, params.Width, params.Height, params.WndParent,
                             nullptr, GetModuleHandleA(nullptr), this);
  }
  if (!window) throw EInvalidOperation("Cannot create the window of '" + Name() + "'");
  FHandle = window;
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  DestroyWindow(FHandle);  // WM_NCDESTROY clears FHandle
  FHandle = nullptr;
}

void TWinControl::DestroyHandle() { DestroyWnd(); }

void TWinControl::RecreateWnd() {
  // With no window there is nothing to replace: the next call of Handle creates one with the
  // current settings anyway.
  if (!FHandle) return;
  // The child windows are destroyed along with this one; each child control creates its own again
  // when its Handle is next asked for.
  DestroyWnd();
  CreateWnd();
}

void TWinControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  TControl::SetParent(parent);
  // An existing window moves under the new parent's window, which is created here if it does not
  // exist yet.
  if (FHandle) ::SetParent(FHandle, FParent ? FParent->Handle() : nullptr);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // The fields are used, not the arguments, since the constraints may have changed the size. With
  // a window, the system sends WM_SIZE if the size changed and that lays out the children; without
  // one no message comes, so the layout is done directly.
  if (FHandle)
    SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  else
    AlignControls();
}

void TWinControl::ChangeScale(int FromDpi, int ToDpi) {
  // The children first: when this window's new size lays them out, their anchors' origin
  // is on the new scale already.
  const std::vector<TControl*> children = FControls;
  // The loop runs over a copy because handlers called during scaling may change FControls. The
  // copy holds plain pointers, so the children must stay alive until it ends.
  for (TControl* child : children) child->ChangeScale(FromDpi, ToDpi);
  TControl::ChangeScale(FromDpi, ToDpi);
}

void TWinControl::SetVisible(bool value) {
  TControl::SetVisible(value);
  if (FHandle) ShowWindow(FHandle, value ? SW_SHOW : SW_HIDE);
}

void TWinControl::SetEnabled(bool value) {
  TControl::SetEnabled(value);
  if (FHandle) EnableWindow(FHandle, value);
}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  if (FHandle) {
    LONG style = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

int TWinControl::ClientWidth() const {
  // Before the window exists the whole width stands in for the client width, with nothing taken
  // off for borders.
  if (!FHandle) return FWidth;
  RECT rect;
  GetClientRect(FHandle, &rect);
  return rect.right;
}

int TWinControl::ClientHeight() const {
  if (!FHandle) return FHeight;
  RECT rect;
  GetClientRect(FHandle, &rect);
  return rect.bottom;
}

void TWinControl::Invalidate() {
  // An opaque control covers its whole area when it paints, so erasing the background first would
  // only cause flicker.
  if (FHandle) InvalidateRect(FHandle, nullptr, (FControlStyle & csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

bool TWinControl::Showing() const { return FHandle && IsWindowVisible(FHandle); }

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to refuse the focus. Only the flags are tested, so
  // the answer does not depend on a window having been created.
  for (const TWinControl* c = this; c; c = c->FParent)
    if (!c->FVisible || !c->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  // The form is told before the system call, which runs the focus handlers of both windows before
  // it returns.
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
  ::SetFocus(Handle());
}

void TWinControl::AlignControls() {
  int clientW = ClientWidth(), clientH = ClientHeight();
  // The room not yet taken. In a client area of 400 x 300, a top child 30 high and a left child
  // 100 wide leave 300 x 270 at (100, 30) for a client child. Children with the same alignment
  // stack in the order of FControls.
  RECT rest{0, 0, clientW, clientH};
  // Aligned children first, in the order top, bottom, left, right, client.
  const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
  for (TAlign align : order) {
    // The list is walked directly, so a resize handler called from SetBounds must not add or
    // remove children of this control.
    for (TControl* child : FControls) {
      if (child->FAlign != align || !child->FVisible) continue;
      int l = rest.left, t = rest.top, w = rest.right - rest.left, h = rest.bottom - rest.top;
      switch (align) {
        case TAlign::alTop:
          h = child->FHeight;
          rest.top += h;
          break;
        case TAlign::alBottom:
          h = child->FHeight;
          t = rest.bottom - h;
          rest.bottom -= h;
          break;
        case TAlign::alLeft:
          w = child->FWidth;
          rest.left += w;
          break;
        case TAlign::alRight:
          w = child->FWidth;
          l = rest.right - w;
          rest.right -= w;
          break;
        default: break;
      }
      child->FAnchoring = true;
      // When the earlier children need more room than there is, the rest turns negative; the size
      // is then held at 0.
      child->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
      child->FAnchoring = false;
    }
  }
  // Then anchors: a side anchored keeps its distance to that side of the client area.
  for (TControl* child : FControls) {
    if (child->FAlign != TAlign::alNone || child->FAnchorOrigin.ParentWidth < 0) continue;
    const auto& o = child->FAnchorOrigin;
    // The difference is taken from the remembered size, not from the last layout, so repeated
    // resizing does not add up rounding. If the parent grew from 400 to 500, a child at 10 with
    // width 80 gets width 180 when anchored left and right, left 110 when anchored right only, and
    // left 60 when anchored to neither.
    int dw = clientW - o.ParentWidth, dh = clientH - o.ParentHeight;
    int l = o.Left, t = o.Top, w = o.Width, h = o.Height;
    TAnchors a = child->FAnchors;
    if ((a & akLeft) && (a & akRight))
      w += dw;
    else if (a & akRight)
      l += dw;
    else if (!(a & akLeft))
      l += dw / 2;
    if ((a & akTop) && (a & akBottom))
      h += dh;
    else if (a & akBottom)
      t += dh;
    else if (!(a & akTop))
      t += dh / 2;
    // A child already in place is left alone, which saves a window move and its messages.
    if (l == child->FLeft && t == child->FTop && w == child->FWidth && h == child->FHeight) continue;
    child->FAnchoring = true;
    child->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
    child->FAnchoring = false;
  }
}

void TWinControl::DefaultHandler(TMessage& message) {
  if (!FHandle) return;
  if (!FWideWindow) {
    message.Result = CallWindowProcA(FDefWndProc, FHandle, message.Msg, message.WParam, message.LParam);
    return;
  }
  // A Unicode window's character went on as a byte; its default handling takes it back as
  // the character (the half of a double-byte one has none of its own).
  WPARAM wParam = message.WParam;
  if (message.Msg == WM_CHAR && wParam < 256) {
    wParam = CharacterCodePage().WideOf(static_cast<unsigned char>(wParam));
    if (!wParam) return;
  }
  message.Result = CallWindowProcW(FDefWndProc, FHandle, message.Msg, wParam, message.LParam);
}

const TCodePage& TWinControl::CharacterCodePage() const {
  static const TCodePage system;
  return system;
}

void TWinControl::CharacterRefused() { MessageBeep(MB_OK); }

void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TWinControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TWinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TWinControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  if (!handled) {
    // The general event comes first; the events for one direction run only if it did not handle
    // the wheel. Having one of them assigned is enough to count as handled. A delta of 0 calls
    // neither.
    if (wheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this), handled = true;
    if (wheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this), handled = true;
  }
  return handled;
}

// Shows the control's popup menu at the mouse, or at the control's centre when the request
// came from the keyboard (the point is (-1, -1)).
void TWinControl::DoContextPopup(POINT mousePos, bool& handled) {
  // With no menu to show, handled stays false and the message goes on to the default procedure,
  // which offers it to the parent window.
  if (!FPopupMenu || !FPopupMenu->AutoPopup || !FHandle) return;
  if (mousePos.x == -1 && mousePos.y == -1) {
    mousePos = POINT{ClientWidth() / 2, ClientHeight() / 2};
    ClientToScreen(FHandle, &mousePos);
  }
  // Set before Popup, so that the menu's handlers can tell which control it was opened for.
  FPopupMenu->PopupComponent = this;
  FPopupMenu->Popup(mousePos.x, mousePos.y);
  handled = true;
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::MouseMessage(TMessage& message) {
  // The coordinates are signed: with the mouse captured it can be left of or above the window, and
  // 0xFFFB then means -5.
  int x = static_cast<short>(LOWORD(message.LParam));
  int y = static_cast<short>(HIWORD(message.LParam));
  TShiftState shift = KeysToShiftState(message.WParam);
  auto down = [&](TMouseButton button, bool dbl) {
    if (!Focused() && CanFocus()) SetFocus();
    // With capture the button's release arrives here even if the mouse has left the window by
    // then.
    if (FControlStyle & csCaptureMouse) SetCapture(FHandle);
    if (dbl) {
      // The shift state is captured by reference, so the MouseDown that follows the double click
      // sees ssDouble too.
      shift |= ssDouble;
      if (button == TMouseButton::mbLeft) DblClick();
    }
    MouseDown(button, shift, x, y);
  };
  auto up = [&](TMouseButton button) {
    // Capture ends with the last button. If left and right are down and left is released, the
    // message still carries MK_RBUTTON and capture stays.
    if ((FControlStyle & csCaptureMouse) && GetCapture() == FHandle &&
        !(message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
      ReleaseCapture();
    MouseUp(button, shift, x, y);
  };
  switch (message.Msg) {
    case WM_LBUTTONDOWN: down(TMouseButton::mbLeft, false); break;
    case WM_RBUTTONDOWN: down(TMouseButton::mbRight, false); break;
    case WM_MBUTTONDOWN: down(TMouseButton::mbMiddle, false); break;
    case WM_LBUTTONDBLCLK: down(TMouseButton::mbLeft, true); break;
    case WM_RBUTTONDBLCLK: down(TMouseButton::mbRight, true); break;
    case WM_MBUTTONDBLCLK: down(TMouseButton::mbMiddle, true); break;
    case WM_LBUTTONUP: up(TMouseButton::mbLeft); break;
    case WM_RBUTTONUP: up(TMouseButton::mbRight); break;
    case WM_MBUTTONUP: up(TMouseButton::mbMiddle); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    default: break;
  }
}

// A case that returns has answered the message itself; one that breaks passes it on to
// DefaultHandler, with any changes made to it.
void TWinControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      uint16_t key = static_cast<uint16_t>(message.WParam);
      KeyDown(key, KeyboardShiftState());
      if (key == 0) return;  // handled
      // The key went to the handler by reference. Zero swallows it, and any other value replaces
      // the key for the default handling.
      message.WParam = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      uint16_t key = static_cast<uint16_t>(message.WParam);
      KeyUp(key, KeyboardShiftState());
      if (key == 0) return;
      message.WParam = key;
      break;
    }
    case WM_CHAR: {
      char key = static_cast<char>(message.WParam);
      KeyPress(key);
      if (key == 0) return;
      // Going through unsigned char keeps a byte above 127 from being sign-extended into a
      // different character code.
      message.WParam = static_cast<unsigned char>(key);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    // Mouse messages go on to the default handling after the events have run.
    case WM_MOUSEMOVE: MouseMessage(message); break;
    case WM_MOUSEWHEEL: {
      POINT pos{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
      // The low word holds the key flags, the high word the signed distance: 120 for one notch
      // forward, -120 for one back.
      if (DoMouseWheel(KeysToShiftState(LOWORD(message.WParam)), static_cast<short>(HIWORD(message.WParam)),
                       pos)) {
        message.Result = 0;
        return;
      }
      break;
    }
    case WM_SETFOCUS: DoEnter(); break;
    case WM_KILLFOCUS: DoExit(); break;
    case WM_SIZE:
    case WM_MOVE:
      if (FHandle) {
        RECT rect;
        GetWindowRect(FHandle, &rect);
        HWND parent = GetParent(FHandle);
        // For a window that is not a child GetParent can return its owner, so the style is tested
        // as well. A child's position is converted to the parent's client area; other windows stay
        // in screen coordinates.
        if (parent && (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD))
          MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        // Stored directly, not through SetBounds: this reports what the system has done already,
        // and moving the window again from here would be circular. The anchors' origin stays as it
        // was.
        FLeft = rect.left;
        FTop = rect.top;
        FWidth = rect.right - rect.left;
        FHeight = rect.bottom - rect.top;
        if (message.Msg == WM_SIZE) {
          // OnResize runs before the children are laid out, so a handler can still adjust them
          // first.
          Resize();
          AlignControls();
        }
      }
      break;
    case WM_SETCURSOR:
      // A parent also receives this message for its child windows; only the client area of this
      // very window gets this control's cursor.
      if (LOWORD(message.LParam) == HTCLIENT && reinterpret_cast<HWND>(message.WParam) == FHandle) {
        if (LPCSTR cursor = SystemCursor(FCursor)) {
          ::SetCursor(LoadCursorA(nullptr, cursor));
          message.Result = TRUE;
          return;
        }
      }
      break;
    case WM_CONTEXTMENU: {
      // A request from the keyboard has both words 0xFFFF, which the signed casts turn into the
      // (-1, -1) that DoContextPopup looks for.
      POINT pos{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
      bool handled = false;
      DoContextPopup(pos, handled);
      if (handled) return;
      break;
    }
    case WM_DRAWITEM: {
      // A child's row drawing goes to the child control (its window may have left us).
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
      TWinControl* child = item ? FromHandle(item->hwndItem) : nullptr;
      if (child && child != this) {
        message.Result = child->Perform(CN_DRAWITEM, message.WParam, message.LParam);
        return;
      }
      break;
    }
    case WM_MEASUREITEM: {
      // The measurement names only the child's identifier.
      const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.LParam);
      for (TControl* control : FControls) {
        auto* child = dynamic_cast<TWinControl*>(control);
        // Menu items are measured through the same message but belong to no child control.
        // Children without a window are passed over, so that the search does not create one.
        if (item && item->CtlType != ODT_MENU && child && child->FHandle &&
            static_cast<UINT>(GetDlgCtrlID(child->FHandle)) == item->CtlID) {
          message.Result = child->Perform(CN_MEASUREITEM, message.WParam, message.LParam);
          return;
        }
      }
      break;
    }
    case CM_SYSCOLORCHANGE: {
      Invalidate();
      const std::vector<TControl*> children = FControls;  // a handler may change the list
      for (TControl* child : children) child->Perform(CM_SYSCOLORCHANGE);
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND: {
      RECT rect;
      GetClientRect(FHandle, &rect);
      HBRUSH brush = CreateSolidBrush(ColorToRGB(FColor));
      ::FillRect(reinterpret_cast<HDC>(message.WParam), &rect, brush);
      DeleteObject(brush);
      // A nonzero result tells the system that the background is done and needs no erasing by the
      // paint code.
      message.Result = 1;
      return;
    }
    default: break;
  }
  DefaultHandler(message);
}

// ---- TControlCanvas, TCustomControl

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::CreateHandle() {
  // Listed first: an insert that runs out of memory leaves no DC unreleased.
  HeldCanvases().insert(this);
  FWindowDC = GetDC(FControl.Handle());
  SetHandle(FWindowDC);
}

void TControlCanvas::FreeHandle() {
  // FWindowDC is set only for a DC this canvas took itself. One put in from outside with
  // SetHandle, as during painting, is not released here.
  if (FWindowDC) {
    DeselectHandles();
    // HandleAllocated is asked first because Handle would create a new window just to give back a
    // DC.
    ReleaseDC(FControl.HandleAllocated() ? FControl.Handle() : nullptr, FWindowDC);
    FWindowDC = nullptr;
  }
  HeldCanvases().erase(this);
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>(*this)) {}

// The DC is given back while the window still exists; the base destructor destroys it afterwards.
TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

void TCustomControl::WndProc(TMessage& message) {
  if (message.Msg == WM_PAINT && message.WParam) {
    // The Win32 convention for controls: a device context in WParam is painted into as
    // it stands (its clip region says what to paint), with no paint cycle.
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    // The sender may have passed the canvas's own DC. It is then kept in place, since freeing it
    // would take away the very DC to be painted into.
    const bool own = FCanvas->HandleAllocated() && FCanvas->Handle() == dc;
    if (!own) {
      FCanvas->FreeHandle();
      FCanvas->SetHandle(dc);
    }
    auto release = Finally([&] {
      if (!own) FCanvas->SetHandle(nullptr);
    });
    Paint();
    message.Result = 0;
    return;
  }
  if (message.Msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // Kept in a local because Paint may destroy or recreate the window and change FHandle, while
    // EndPaint must get the same window as BeginPaint.
    HWND window = FHandle;
    HDC dc = BeginPaint(window, &ps);
    FCanvas->FreeHandle();
    FCanvas->SetHandle(dc);
    // Runs even if Paint throws, so each BeginPaint gets its EndPaint. The canvas lets go of the
    // DC first, as it is no longer valid after EndPaint.
    auto endPaint = Finally([&] {
      FCanvas->SetHandle(nullptr);
      EndPaint(window, &ps);
    });
    Paint();
    message.Result = 0;
    return;
  }
  TWinControl::WndProc(message);
}

TCustomForm* GetParentForm(TControl* control) {
  while (control && control->Parent()) control = control->Parent();
  // The climb ends at the topmost control, so nullptr comes back for a null argument and for a
  // chain that does not end in a form.
  return dynamic_cast<TCustomForm*>(control);
}

// ---- TTimer

namespace {
std::map<UINT_PTR, TTimer*>& Timers() {
  // The system's callback gets only a timer's identifier; this map leads from it to the object.
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}
}  // namespace

// Enabled with an interval of 1000 ms by default, so the timer runs from construction; ticks are
// ignored until OnTimer is assigned.
TTimer::TTimer(TComponent* owner) : TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
  // With the flag cleared, UpdateTimer only stops the system timer and takes the object out of the
  // map.
  FEnabled = false;
  UpdateTimer();
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
  // Setting the same interval again does not restart the period that is running.
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // The old timer is always stopped first, so a change of interval starts a full new period. An
  // interval of 0 leaves the timer stopped even while it is enabled.
  if (FId) {
    KillTimer(nullptr, FId);
    Timers().erase(FId);
    FId = 0;
  }
  if (FEnabled && FInterval > 0) {
    FId = SetTimer(nullptr, 0, FInterval, TimerProc);
    // Without a window the system chooses the identifier. It returns 0 on failure: the timer then
    // does not tick, although Enabled still says true.
    if (FId) Timers()[FId] = this;
  }
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Timers().find(id);
  // A tick already queued can arrive after its timer was stopped; its identifier is no longer in
  // the map and it is dropped.
  if (it == Timers().end() || !it->second->OnTimer) return;
  // Copied out of the map because the handler may disable the timer or change its interval, which
  // erases the entry the iterator points to.
  TTimer* timer = it->second;
  // Called from the system's dispatch: an exception stops here, as in a window procedure.
  try {
    timer->OnTimer(timer);
  } catch (...) {
    HandleWindowException(timer);
  }
}
