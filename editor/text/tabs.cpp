// Text functions of tabs and indentation.
#include "editor/text/tabs.h"

#include <algorithm>

std::string TrimRightWhite(const std::string& Text) {
  size_t length = Text.size();
  while (length > 0 && IsWhiteSpace(Text[length - 1])) --length;
  return Text.substr(0, length);
}

int PosFrom(const std::string& Sub, const std::string& Text, int From) {
  if (Sub.empty() || Text.empty()) return 0;
  From = std::max(From, 1);
  // Adding on the left avoids Text.size() - Sub.size(), which would wrap round when Sub is the
  // longer.
  if (static_cast<size_t>(From - 1) + Sub.size() > Text.size()) return 0;
  const size_t at = Text.find(Sub, static_cast<size_t>(From - 1));
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string ReplaceAll(const std::string& Text, const std::string& Old, const std::string& New) {
  // An empty Old also gives 0 here, so the loop below never runs without advancing.
  int at = PosFrom(Old, Text, 1);
  if (at == 0) return Text;
  std::string result;
  int from = 1;
  while (at != 0) {
    result.append(Text, static_cast<size_t>(from - 1), static_cast<size_t>(at - from));
    result += New;
    // The search resumes in Text behind the match, never in result: "aaa" with "aa" replaced by
    // "b" gives "ba".
    from = at + static_cast<int>(Old.size());
    at = PosFrom(Old, Text, from);
  }
  result.append(Text, static_cast<size_t>(from - 1), std::string::npos);
  return result;
}
