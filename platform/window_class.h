#pragma once
// The one way this program registers its window classes.
#include <windows.h>

// Registers the class once per process; later calls with the same name do nothing. An
// empty instance means this program's module. A class the system refuses raises
// EInvalidOperation "Cannot register the window class '<name>'".
void RegisterWindowClass(const WNDCLASSA& windowClass);
