#include "platform/forms.h"

#include <commctrl.h>

#include <array>
#include <cstring>
#include <new>
#include <set>

#include "platform/dpi.h"
#include "platform/memory_reserve.h"
#include "platform/sysutils.h"
#include "platform/window_class.h"

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  FVisible = false;
  FColor = clBtnFace;
  FWidth = 320;
  FHeight = 240;
}

TCustomForm::~TCustomForm() = default;

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  if (FVisible) params.Style |= WS_VISIBLE;
  params.ExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  params.WndParent = nullptr;
  params.Caption = FCaption;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  // A window made on a display of another scale than the system's.
  ChangeDpi(WindowDpi(FHandle));
}

void TCustomForm::ChangeDpi(int Dpi) {
  const int old = FDpi;
  if (Dpi <= 0 || Dpi == old) return;
  FDpi = Dpi;
  ScaleConstraintsAndFont(old, Dpi);
  const std::vector<TControl*> children = FControls;
  for (TControl* child : children) child->ChangeScale(old, Dpi);
}

SIZE TCustomForm::ScaledSize(int Width96, int Height96) {
  TCreateParams params;
  CreateParams(params);
  return ScaleWindowSize(Width96, Height96, params.Style, params.ExStyle, CurrentDpi());
}

void TCustomForm::SetCaption(const std::string& value) {
  FCaption = value;
  if (FHandle) SetWindowTextA(FHandle, value.c_str());
}

void TCustomForm::SetIcon(HICON value) {
  FIcon = value;
  if (FHandle) {
    SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(value));
    SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(value));
  }
}

void TCustomForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == TCloseAction::caMinimize) {
    if (FHandle) ShowWindow(FHandle, SW_MINIMIZE);
  } else {
    Hide();
  }
}

TWinControl* TCustomForm::FirstTabStop() const {
  // In the order the controls were placed, which is the order Tab moves the focus in.
  for (TControl* control : FControls) {
    auto* windowed = dynamic_cast<TWinControl*>(control);
    if (windowed && windowed->TabStop() && windowed->CanFocus() && windowed->HandleAllocated())
      return windowed;
  }
  return nullptr;
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  FActiveControl = control;
  return true;
}

void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE:
      Close();
      message.Result = 0;
      return;
    case WM_SETFOCUS: {
      // The form passes the focus on to its active control; until it has one (a form
      // that has just opened), to its first tab stop, so that keys reach a control.
      TWinControl* target = FActiveControl;
      if (!target || target == this || !target->CanFocus() || !target->HandleAllocated())
        target = FirstTabStop();
      if (target && SetFocusedControl(target)) {
        ::SetFocus(target->Handle());
        return;
      }
      break;
    }
    case WM_NEXTDLGCTL: {
      // Moves the focus as a dialog does: to the control in WParam when LParam's low word
      // is set, else to the next (WParam 0) or previous tab stop from the focused control.
      HWND target = reinterpret_cast<HWND>(message.WParam);
      if (!LOWORD(message.LParam)) target = GetNextDlgTabItem(FHandle, GetFocus(), message.WParam != 0);
      if (target) ::SetFocus(target);
      message.Result = 0;
      return;
    }
    case WM_SYSCOLORCHANGE:
      // Only top-level windows hear of it from the system: the controls hear it from here.
      Perform(CM_SYSCOLORCHANGE);
      break;
    case WM_DPICHANGED: {
      // Moved to a display of another scale: the controls are laid out for it, and the
      // window takes the rectangle the system suggests.
      ChangeDpi(LOWORD(message.WParam));
      if (const auto* r = reinterpret_cast<const RECT*>(message.LParam))
        SetWindowPos(FHandle, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      message.Result = 0;
      return;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      if (FConstraints.MinWidth > 0) info->ptMinTrackSize.x = FConstraints.MinWidth;
      if (FConstraints.MinHeight > 0) info->ptMinTrackSize.y = FConstraints.MinHeight;
      if (FConstraints.MaxWidth > 0) info->ptMaxTrackSize.x = FConstraints.MaxWidth;
      if (FConstraints.MaxHeight > 0) info->ptMaxTrackSize.y = FConstraints.MaxHeight;
      message.Result = 0;
      return;
    }
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- TApplication

TApplication* Application = nullptr;

namespace {
// The errors shown for what is not one of ours, made once before they are needed: when
// memory has run out there may be none left to make the out-of-memory error.
const EOutOfMemory& OutOfMemoryError() {
  static const EOutOfMemory error;
  return error;
}
const Exception& InternalError() {
  static const Exception error(SInternalError);
  return error;
}

}  // namespace

void InitApplication() {
  static std::unique_ptr<TApplication> application;
  if (!application) {
    application = std::make_unique<TApplication>();
    Application = application.get();
  }
}

namespace {
const char* ModuleTitleText();
}  // namespace

TApplication::TApplication() : TComponent(nullptr) {
  OutOfMemoryError();
  InternalError();
  ModuleTitleText();
  TakeMemoryReserve();
}

TApplication::~TApplication() {
  // Forms go before the hidden window; the newest first.
  DestroyComponents();
  FForms.clear();
  FMainForm = nullptr;
  if (FHandle) {
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { Handle(); }

LRESULT CALLBACK TApplication::AppWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* app = reinterpret_cast<TApplication*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (app && msg == WM_CLOSE) {
    // Closing the application closes its main form.
    try {
      if (app->FMainForm) app->FMainForm->Close();
    } catch (...) {
      HandleWindowException(app);
    }
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

HWND TApplication::Handle() {
  if (!FHandle) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AppWndProc;
    windowClass.lpszClassName = "TApplication";
    RegisterWindowClass(windowClass);
    FHandle = CreateWindowExA(WS_EX_TOOLWINDOW, "TApplication", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (FHandle) SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  return FHandle;
}

void TApplication::SetIcon(HICON value) {
  FIcon = value;
  for (auto& form : FForms) form->SetIcon(value);
  if (FHandle) SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(value));
}

void TApplication::AddForm(TCustomForm* form) {
  if (!FMainForm) FMainForm = form;
  if (FIcon) form->SetIcon(FIcon);
  FForms.push_back(form);
}

namespace {
// The program's file name without folder and extension, made once, with no heap (the
// application object asks for it when it is made), so that captioning a box at the memory
// limit needs no memory.
const char* ModuleTitleText() {
  static const std::array<char, MAX_PATH> title = [] {
    std::array<char, MAX_PATH> path{};
    GetModuleFileNameA(nullptr, path.data(), MAX_PATH - 1);
    const char* name = path.data();
    for (const char* c = path.data(); *c; ++c)
      if (*c == '\\' || *c == '/') name = c + 1;
    std::array<char, MAX_PATH> result{};
    size_t length = std::strlen(name);
    if (const char* dot = std::strrchr(name, '.'); dot != nullptr && dot > name)
      length = static_cast<size_t>(dot - name);
    std::memcpy(result.data(), name, length);
    return result;
  }();
  return title.data();
}

std::string ModuleTitle() { return ModuleTitleText(); }

// The text a box shows for e: ours as they are, the library's in words.
const char* InWords(const std::exception& e) {
  if (dynamic_cast<const Exception*>(&e)) return e.what();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return SOutOfMemory;
  return SInternalError;
}

void ShowMessageBox(const char* caption, const std::exception& e) {
  MessageBoxA(GetActiveWindow(), InWords(e), caption, MB_OK | MB_ICONERROR);
}

// Calls action with the exception being handled, seen as one of ours: the library's own
// texts are type names or internal details, never shown to the user.
template <class F>
void WithCurrentException(F&& action) {
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const Exception& e) {
    action(e);
  } catch (const std::bad_alloc&) {
    action(OutOfMemoryError());
  } catch (const std::exception&) {
    action(InternalError());
  } catch (...) {
    action(Exception(SUnknownException));
  }
}
}  // namespace

std::string TApplication::Title() const { return FTitle.empty() ? ModuleTitle() : FTitle; }

void TApplication::HandleException(TObject* Sender) {
  WithCurrentException([&](const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e)) return;  // silent by design
    // Memory that ran out outside operator new (the system's own allocations) gives a
    // piece of the reserve back here: the box and what the user does next need room.
    if (dynamic_cast<const EOutOfMemory*>(&e) && !MemoryReserveGivenBack()) ReleaseMemoryReserve();
    if (OnException)
      OnException(Sender, e);
    else
      ShowException(e);
  });
}

// Captioned without building a string: the box must show when memory has run out. While
// a box is shown its message loop still paints and ticks the program's windows; what fails
// there (at the memory limit: the same want of memory) shows no second box over it.
void TApplication::ShowException(const std::exception& E) {
  if (FShowingError) return;
  FShowingError = true;
  struct TShown {
    bool& Flag;
    ~TShown() { Flag = false; }
  } shown{FShowingError};
  ShowMessageBox(FTitle.empty() ? ModuleTitleText() : FTitle.c_str(), E);
}

void HandleWindowException(TObject* Sender) noexcept {
  try {
    if (Application)
      Application->HandleException(Sender);
    else
      WithCurrentException([](const std::exception& e) {
        if (!dynamic_cast<const EAbort*>(&e)) ShowMessageBox(ModuleTitleText(), e);
      });
  } catch (...) {
    // A handler that fails in turn ends here: nothing may leave a window procedure.
  }
}

void TApplication::Run() {
  FTerminated = false;
  if (FMainForm) {
    FMainForm->Show();
    if (FMainForm->HandleAllocated()) {
      ShowWindow(FMainForm->Handle(), SW_SHOWNORMAL);
      SetForegroundWindow(FMainForm->Handle());
    }
  }
  // Messages are taken in UTF-16, so that a Unicode window gets its characters whole; the
  // system hands an ANSI window its messages converted as it always does.
  MSG msg;
  while (!FTerminated) {
    BOOL result = GetMessageW(&msg, nullptr, 0, 0);
    if (result == 0 || result == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  FTerminated = true;
}

void TApplication::Terminate() {
  // A window of this program that owns the clipboard makes the data it put there only on
  // request first: the program may end before its windows are destroyed (which would ask).
  HWND owner = GetClipboardOwner();
  DWORD process = 0;
  if (owner && GetWindowThreadProcessId(owner, &process) && process == GetCurrentProcessId())
    SendMessageA(owner, WM_RENDERALLFORMATS, 0, 0);
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {  // (in UTF-16, as in Run)
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// ---- TScreen

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

namespace {
struct TFontNames {
  std::set<std::string> Names;
  std::exception_ptr Failure;  // carried past the system's frames, raised after them
};

int CALLBACK CollectFont(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* collected = reinterpret_cast<TFontNames*>(data);
  try {
    if (font->lfFaceName[0] != '@') collected->Names.insert(font->lfFaceName);
    return 1;
  } catch (...) {
    collected->Failure = std::current_exception();
    return 0;
  }
}
}  // namespace

TStrings& TScreen::Fonts() {
  if (!FFonts) {
    TFontNames collected;
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &query, CollectFont, reinterpret_cast<LPARAM>(&collected), 0);
    ReleaseDC(nullptr, dc);
    if (collected.Failure) std::rethrow_exception(collected.Failure);
    auto fonts = std::make_unique<TStringList>();
    for (const std::string& name : collected.Names) fonts->Add(name);
    FFonts = std::move(fonts);
  }
  return *FFonts;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}
