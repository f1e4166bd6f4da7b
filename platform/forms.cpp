#include "platform/forms.h"

#include <commctrl.h>

#include <set>

#include "platform/sysutils.h"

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
    case WM_SETFOCUS:
      // The form passes the focus on to its active control.
      if (FActiveControl && FActiveControl != this && FActiveControl->CanFocus() && FActiveControl->HandleAllocated()) {
        ::SetFocus(FActiveControl->Handle());
        return;
      }
      break;
    case WM_NEXTDLGCTL: {
      // Moves the focus as a dialog does: to the control in WParam when LParam's low word
      // is set, else to the next (WParam 0) or previous tab stop from the focused control.
      HWND target = LOWORD(message.LParam) ? reinterpret_cast<HWND>(message.WParam)
                                           : GetNextDlgTabItem(FHandle, GetFocus(), message.WParam != 0);
      if (target) ::SetFocus(target);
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

void InitApplication() {
  static std::unique_ptr<TApplication> application;
  if (!application) {
    application = std::make_unique<TApplication>();
    Application = application.get();
  }
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  FComponentState |= csDestroying;
  // Forms go before the hidden window; the newest first.
  while (!FForms.empty()) FForms.pop_back();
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
    if (app->FMainForm) app->FMainForm->Close();
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

HWND TApplication::Handle() {
  if (!FHandle) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = AppWndProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "TApplication";
      RegisterClassA(&wc);
      registered = true;
    }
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

void TApplication::AddForm(std::unique_ptr<TCustomForm> form) {
  if (!FMainForm) FMainForm = form.get();
  if (FIcon) form->SetIcon(FIcon);
  FForms.push_back(std::move(form));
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
  MSG msg;
  while (!FTerminated) {
    BOOL result = GetMessageA(&msg, nullptr, 0, 0);
    if (result == 0 || result == -1) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  FTerminated = true;
}

void TApplication::Terminate() {
  FTerminated = true;
  PostQuitMessage(0);
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      FTerminated = true;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// ---- TScreen

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

namespace {
int CALLBACK CollectFont(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto* names = reinterpret_cast<std::set<std::string>*>(data);
  if (font->lfFaceName[0] != '@') names->insert(font->lfFaceName);
  return 1;
}
}  // namespace

TStrings& TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    std::set<std::string> names;
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExA(dc, &query, CollectFont, reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, dc);
    for (const std::string& name : names) FFonts->Add(name);
  }
  return *FFonts;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}
