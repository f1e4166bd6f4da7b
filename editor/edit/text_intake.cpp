/*
 * Asks Windows which bytes begin double-byte characters and hands that table to the portable text
 * pass, or null when breaks are not normalized or the code page is single-byte.
 */
#include "editor/edit/text_intake.h"

bool LeadBytesOf(UINT CodePage, TLeadBytes& Lead) {
  CPINFO info{};
  // A failed query counts as single-byte and leaves Lead as it was.
  if (!GetCPInfo(CodePage, &info) || info.MaxCharSize <= 1) return false;
  for (int c = 0; c < 256; ++c)
    Lead[static_cast<size_t>(c)] = IsDBCSLeadByteEx(CodePage, static_cast<BYTE>(c));
  return true;
}

bool TakeText(std::string_view Source, const TTextIntake& How, std::string& Out, bool KeepUnchanged) {
  TLeadBytes lead{};
  const bool wide = How.NormalizeBreaks && LeadBytesOf(How.CodePage, lead);
  return TakeText(Source, How, wide ? &lead : nullptr, Out, KeepUnchanged);
}
