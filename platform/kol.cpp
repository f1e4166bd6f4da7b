#include "platform/kol.h"

#include <cstdint>

#include "platform/window_class.h"

// ---- carriers and the application object

TKolControl::TKolControl(TKolControl* parent, std::string caption)
    : FParent(parent), FCaption(std::move(caption)) {}

std::unique_ptr<TKolApplication> KolApplication;

namespace {
constexpr const char* AppClassName = "App";
}

TKolApplication::TKolApplication() : TKolControl(nullptr, "") {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WndProc;
  windowClass.lpszClassName = AppClassName;
  RegisterWindowClass(windowClass);
  FHandle = CreateWindowExA(0, AppClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  // Messages sent while the window is being created reach WndProc before this pointer is set; it
  // then finds null and leaves them to DefWindowProcA.
  if (FHandle) SetWindowLongPtrA(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TKolApplication::~TKolApplication() {
  if (FHandle) {
    // DestroyWindow calls WndProc before it returns, so the pointer goes first and no message can
    // find an object under destruction.
    SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
}

void TKolApplication::AddExStyle(DWORD exStyle) {
  if (FHandle) SetWindowLongA(FHandle, GWL_EXSTYLE, static_cast<LONG>(ExStyle() | exStyle));
}

DWORD TKolApplication::ExStyle() const {
  return FHandle ? static_cast<DWORD>(GetWindowLongA(FHandle, GWL_EXSTYLE)) : 0;
}

LRESULT CALLBACK TKolApplication::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* app = reinterpret_cast<TKolApplication*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (app && msg == WM_CLOSE) {
    app->Terminate();
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

void KolRun(std::unique_ptr<TKolApplication>& application) {
  if (!application) return;
  MSG msg;
  // In UTF-16, as the platform's own loop takes them (a Unicode window gets its characters whole).
  while (!application->Terminated() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  application.reset();
}

// ---- command line

std::string KolParamStr(const std::string& commandLine, int index) {
  size_t pos = 0;
  const size_t end = commandLine.size();
  for (int i = 0;; ++i) {
    while (pos < end && static_cast<unsigned char>(commandLine[pos]) <= ' ') ++pos;
    if (pos == end) return std::string();
    size_t start = pos;
    bool quoted = false;
    while (pos < end && (quoted || static_cast<unsigned char>(commandLine[pos]) > ' ')) {
      // A quote toggles grouping anywhere in the word, so "a b" -s is two words; an unclosed quote
      // runs to the end of the line.
      if (commandLine[pos] == '"') quoted = !quoted;
      ++pos;
    }
    if (i == index) {
      std::string word = commandLine.substr(start, pos - start);
      if (!word.empty() && word.front() == '"') word.erase(0, 1);
      if (!word.empty() && word.back() == '"') word.pop_back();
      return word;
    }
  }
}

std::string KolParamStr(int index) { return KolParamStr(GetCommandLineA(), index); }

// ---- integers and decimal text

std::string KolInt2Str(int value) { return std::to_string(value); }

int KolStr2Int(const std::string& text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  uint32_t result = 0;  // unsigned, so that an overflow wraps instead of being undefined
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
    result = result * 10u + static_cast<uint32_t>(text[pos] - '0');
  // For "-12" the loop builds 12, then 0 - 12 wraps to 4294967284, which the cast turns into -12.
  if (negative) result = 0u - result;
  return static_cast<int>(result);
}
