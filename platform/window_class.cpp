#include "platform/window_class.h"

#include <set>
#include <string>

#include "platform/sysutils.h"

void RegisterWindowClass(const WNDCLASSA& windowClass) {
  static std::set<std::string> registered;
  const std::string name = windowClass.lpszClassName ? windowClass.lpszClassName : "";
  if (registered.count(name)) return;
  WNDCLASSA wc = windowClass;
  if (!wc.hInstance) wc.hInstance = GetModuleHandleA(nullptr);
  // A class left by an earlier registration under the same name serves as well.
  if (name.empty() || (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS))
    throw EInvalidOperation("Cannot register the window class '" + name + "'");
  registered.insert(name);
}
