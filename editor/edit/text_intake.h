#pragma once
// Text that comes into the editor from outside (the clipboard, a block the host inserts),
// put right in one pass over it: cut at its NUL, control characters made blanks, line
// breaks made CR LF. A paste of megabytes reads its bytes once instead of once per rule.
// The pass itself is portable (text/intake.h); this adds the system's code pages.
#include "platform/windows_api.h"

#include <string>
#include <string_view>

#include "editor/text/intake.h"

struct TTextIntake : TIntakeRules {
  // With NormalizeBreaks: the code page whose double-byte characters are kept whole (a
  // lead byte's trail byte is never a line break, whatever its value).
  UINT CodePage = CP_ACP;
};

// The lead bytes of CodePage into Lead; false (and none) for a single-byte code page.
bool LeadBytesOf(UINT CodePage, TLeadBytes& Lead);

// Out becomes Source so treated; true. With KeepUnchanged, when the treatment changes
// nothing, Out stays empty and the result is false: the caller keeps Source as it is.
bool TakeText(std::string_view Source, const TTextIntake& How, std::string& Out, bool KeepUnchanged);
