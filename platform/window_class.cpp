/*
 * Registers window classes with the system and keeps the names that succeeded in a process-wide
 * set, so that a repeated name returns early.
 */
#include "platform/window_class.h"

#include <set>
#include <string>

#include "platform/code_page.h"
#include "platform/sysutils.h"

void RegisterWindowClass(const WNDCLASSA& windowClass, bool Wide) {
  static std::set<std::string> registered;
  const std::string name = windowClass.lpszClassName ? windowClass.lpszClassName : "";
  if (registered.count(name)) return;
  WNDCLASSA wc = windowClass;
  if (!wc.hInstance) wc.hInstance = GetModuleHandleA(nullptr);
  auto registerClass = [&] {
    if (!Wide) return RegisterClassA(&wc);
    const TCodePage system;
    // The class structure only points to this string, so it has to live until RegisterClassW
    // returns.
    const std::wstring wideName = system.ToWide(name);
    WNDCLASSW wide{wc.style, wc.lpfnWndProc, wc.cbClsExtra,    wc.cbWndExtra, wc.hInstance,
                   wc.hIcon, wc.hCursor,     wc.hbrBackground, nullptr,       wideName.c_str()};
    return RegisterClassW(&wide);
  };
  // A class left by an earlier registration under the same name serves as well.
  if (name.empty() || (!registerClass() && GetLastError() != ERROR_CLASS_ALREADY_EXISTS))
    throw EInvalidOperation("Cannot register the window class '" + name + "'");
  // Reached only on success, so a name that was refused is tried again by the next call.
  registered.insert(name);
}
