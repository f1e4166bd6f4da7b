#pragma once
// Text that comes into the editor from outside (the clipboard, a block the host inserts),
// put right in one pass over it: cut at its NUL, control characters made blanks, line
// breaks made CR LF. A paste of megabytes reads its bytes once instead of once per rule.
#include <windows.h>

#include <string>
#include <string_view>

struct TTextIntake {
  bool StopAtNul = false;        // the text ends before its first NUL
  bool BlankControls = false;    // every character from 1 to 31 but CR and LF becomes a blank
  bool NormalizeBreaks = false;  // a CR LF stays; every other CR and every LF becomes CR LF
  // With NormalizeBreaks: the code page whose double-byte characters are kept whole (a
  // lead byte's trail byte is never a line break, whatever its value).
  UINT CodePage = CP_ACP;
};

// Out becomes Source so treated; true. With KeepUnchanged, when the treatment changes
// nothing, Out stays empty and the result is false: the caller keeps Source as it is.
bool TakeText(std::string_view Source, const TTextIntake& How, std::string& Out, bool KeepUnchanged);
