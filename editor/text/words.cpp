// The word rules: the delimiter set and the word at a position.
#include "editor/text/words.h"

#include <array>

namespace {
constexpr std::array<bool, 256> MakeDelimiters() {
  std::array<bool, 256> set{};
  for (unsigned char c : {0, 10, 13, 32, 33, 34, 37, 58, 59, 61, 64, 91, 92, 93, 123, 124, 125})
    set[c] = true;
  for (int c = 40; c <= 47; ++c) set[c] = true;
  return set;
}
constexpr std::array<bool, 256> WordDelimiters = MakeDelimiters();
}  // namespace

bool IsWordDelimiter(unsigned char C) { return WordDelimiters[C]; }

TWordAt GetWordAt(const std::string& Text, int Pos) {
  TWordAt result;
  const int length = static_cast<int>(Text.size());
  if (Pos < 1 || Pos > length) return result;
  // 1-based access; a position past the end counts as a delimiter.
  auto delimiterAt = [&](int i) {
    return i < 1 || i > length || IsWordDelimiter(static_cast<unsigned char>(Text[i - 1]));
  };
  int start = Pos;
  if (delimiterAt(Pos)) start = (Pos == 1 || delimiterAt(Pos - 1)) ? Pos + 1 : Pos - 1;
  while (start >= 1 && !delimiterAt(start)) --start;
  ++start;
  int end = Pos;
  while (end <= length && !delimiterAt(end)) ++end;
  result.WordStart = start;
  result.WordEnd = end;
  result.Word = end > start ? Text.substr(start - 1, end - start) : Text.substr(Pos - 1, 1);
  return result;
}
