#pragma once
// The clipboard in plain text, as the editor exchanges it with other programs.
#include <windows.h>

#include <string>

// Puts Text (up to its first NUL) on the clipboard: CF_OEMTEXT when Charset is OEM_CHARSET,
// else CF_TEXT, with the empty "CF_MEMOEX" marker beside it. False, the clipboard left as
// it was, for an empty text or when memory or the clipboard cannot be had.
bool ClipboardPutText(HWND Window, const std::string& Text, BYTE Charset);
// The clipboard's CF_TEXT, else its CF_OEMTEXT, converted to the code page of Charset, with
// every control character other than CR and LF made a blank; empty when neither is offered
// or the clipboard cannot be had. Never reads past the data block.
std::string ClipboardGetText(HWND Window, BYTE Charset);
