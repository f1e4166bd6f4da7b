#pragma once
// The clipboard in plain text, as the editor exchanges it with other programs.
#include "platform/windows_api.h"

#include <string>

#include "platform/code_page.h"

// Puts Text (up to its first NUL) on the clipboard: CF_OEMTEXT when Charset is OEM_CHARSET,
// else CF_TEXT, with the empty "CF_MEMOEX" marker beside it. False, the clipboard left as
// it was, for an empty text or when memory or the clipboard cannot be had.
// Text is in CodePage; when that is not the system's (and Charset is not OEM_CHARSET), the
// text goes also as CF_UNICODETEXT, its characters, with a CF_LOCALE of that code page.
bool ClipboardPutText(HWND Window, const std::string& Text, BYTE Charset,
                      const TCodePage& CodePage = TCodePage());
// The clipboard's CF_TEXT, else its CF_OEMTEXT, converted to the code page of Charset, with
// every control character other than CR and LF made a blank; empty when neither is offered
// or the clipboard cannot be had. Never reads past the data block. When CodePage is not
// the system's (and Charset is not OEM_CHARSET), CF_UNICODETEXT goes first, converted to
// CodePage: a character it cannot hold becomes its default character.
std::string ClipboardGetText(HWND Window, BYTE Charset, const TCodePage& CodePage = TCodePage());
