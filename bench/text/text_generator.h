#pragma once
// The benchmarks' text: a deterministic text of paragraphs of words (the same bytes on
// every platform), shared by the text-model and the editor benchmarks.
#include <cstdint>
#include <string>

namespace bench {

// A small deterministic generator (the same numbers on every platform).
class TRandom {
 public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint32_t Next() {
    FState += 0x9E3779B97F4A7C15ULL;
    uint64_t z = FState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  uint64_t FState;
};

// Paragraphs of words: mostly short, about one in ten over 80 characters, some up to 2,000.
inline std::string MakeText(int paragraphs) {
  TRandom rng(20240601);
  std::string text;
  text.reserve(static_cast<size_t>(paragraphs) * 56);
  for (int i = 0; i < paragraphs; ++i) {
    const int r = rng.Below(1000);
    const int length = r < 800   ? rng.Between(0, 44)
                       : r < 900 ? rng.Between(45, 80)
                       : r < 990 ? rng.Between(81, 250)
                                 : rng.Between(251, 2000);
    const size_t start = text.size();
    while (text.size() - start < static_cast<size_t>(length)) {
      const int word = rng.Between(1, 10);
      for (int k = 0; k < word && text.size() - start < static_cast<size_t>(length); ++k)
        text += static_cast<char>('a' + rng.Below(26));
      if (text.size() - start < static_cast<size_t>(length)) text += rng.Below(40) == 0 ? '\t' : ' ';
    }
    text += "\r\n";
  }
  return text;
}

// Prose of about Bytes bytes: words of 2 to 9 letters with single blanks. Lines 0 gives it as
// one paragraph; otherwise the same words are cut into lines of about Lines characters (each
// followed by CR LF), the baseline of a long paragraph.
inline std::string MakeProse(size_t bytes, size_t lines = 0) {
  TRandom rng(20251101);
  std::string text;
  text.reserve(bytes + bytes / 20 + 16);
  size_t lineStart = 0;
  size_t words = 0;
  while (words < bytes) {
    const int word = rng.Between(2, 9);
    for (int k = 0; k < word; ++k) text += static_cast<char>('a' + rng.Below(26));
    words += static_cast<size_t>(word) + 1;
    if (lines > 0 && text.size() - lineStart >= lines) {
      text += "\r\n";
      lineStart = text.size();
    } else if (words < bytes) {
      text += ' ';
    }
  }
  if (text.size() != lineStart) text += "\r\n";
  return text;
}

}  // namespace bench
