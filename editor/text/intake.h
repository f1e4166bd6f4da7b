#pragma once
// The one pass that puts right a text coming into the editor (cut at its NUL, control
// characters made blanks, line breaks made CR LF), free of any code page service: the
// caller gives the code page's lead bytes as a table (edit/text_intake.h reads them from
// the system).
#include <array>
#include <string>
#include <string_view>

// Lead[c]: byte c starts a double-byte character.
using TLeadBytes = std::array<bool, 256>;

struct TIntakeRules {
  bool StopAtNul = false;        // the text ends before its first NUL
  bool BlankControls = false;    // every character from 1 to 31 but CR and LF becomes a blank
  bool NormalizeBreaks = false;  // a CR LF stays; every other CR and every LF becomes CR LF
};

// Out becomes Source so treated; true. With NormalizeBreaks and LeadBytes (null for a
// single-byte code page) a lead byte's trail byte is never taken for a line break, whatever
// its value. With KeepUnchanged, when the treatment changes nothing, Out stays empty and
// the result is false: the caller keeps Source as it is.
bool TakeText(std::string_view Source, const TIntakeRules& How, const TLeadBytes* LeadBytes, std::string& Out,
              bool KeepUnchanged);
