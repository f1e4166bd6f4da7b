#pragma once
// The one way this program registers its window classes.
#include "platform/windows_api.h"

// Registers the class once per process; later calls with the same name do nothing. An
// empty instance means this program's module. A class the system refuses raises
// EInvalidOperation "Cannot register the window class '<name>'".
// With Wide the class is registered as a Unicode class (its windows take messages in
// UTF-16); a name serves one kind only.
void RegisterWindowClass(const WNDCLASSA& windowClass, bool Wide = false);
