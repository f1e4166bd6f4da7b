#pragma once
// The plain reference of the line store for the model-based test and the fuzzer: a vector
// of paragraph strings and a cutter written from the wrap rules, not from the store.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/classes.h"

// The cut, stated piece by piece: a piece that starts at s and has more than M
// characters after it ends at the last blank among the M characters after s, or holds M + 1
// characters when there is none. With M = 0 the first piece is one character; a later one
// takes the character after it too when that is a blank. A negative M cuts nothing.
inline std::vector<std::string> ReferenceCut(const std::string& t, bool wordWrap, int m) {
  if (!wordWrap || m < 0 || t.size() <= static_cast<size_t>(m)) return {t};
  std::vector<std::string> pieces;
  const size_t n = t.size(), M = static_cast<size_t>(m);
  size_t s = 0;
  while (s < n) {
    size_t end;  // last character of the piece
    if (M == 0) {
      end = (s > 0 && s + 1 < n && t[s + 1] == ' ') ? s + 1 : s;
    } else if (n - s <= M) {
      end = n - 1;
    } else {
      end = s + M;
      for (size_t k = s + M; k > s; --k)
        if (t[k] == ' ') {
          end = k;
          break;
        }
    }
    pieces.push_back(t.substr(s, end - s + 1));
    s = end + 1;
  }
  return pieces;
}

struct Reference {
  std::vector<std::string> paragraphs;
  std::vector<TObject*> objects;
  bool wordWrap = true;
  int margin = 80;

  struct Line {
    int paragraph, piece;
    std::string text;
    int start;  // offset inside the paragraph
  };
  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      int start = 0, j = 0;
      for (const std::string& piece : ReferenceCut(paragraphs[i], wordWrap, margin)) {
        lines.push_back({static_cast<int>(i), j++, piece, start});
        start += static_cast<int>(piece.size());
      }
    }
    return lines;
  }
  // ParagraphPosToCaret as the rule walks it: from paragraph 0, lines of paragraphs below
  // P passed by, then the characters of P and the following paragraphs added up.
  static void PosToCaret(const std::vector<Line>& lines, int p, int px, int& x, int& y) {
    if (lines.empty()) {
      x = y = 0;
      return;
    }
    long long total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].paragraph < p) continue;
      const long long before = total;
      total += static_cast<long long>(lines[i].text.size());
      if (total >= px) {
        x = static_cast<int>(px - before);
        y = static_cast<int>(i);
        return;
      }
    }
    y = static_cast<int>(lines.size()) - 1;
    x = static_cast<int>(lines.back().text.size());
  }
  std::string Text() const {
    std::string text;
    for (const std::string& p : paragraphs) text += p + "\r\n";
    return text;
  }
  // The replace of the document layer, stated on the whole text: Count characters at
  // Offset (both clamped to the text) replaced by Insert, the result cut at its CR LF pairs
  // (a lone CR or LF stays in its paragraph; what follows the last pair is one more
  // paragraph unless it is empty). Objects are not modelled: every paragraph has none.
  void Replace(int offset, int count, const std::string& insert) {
    std::string t = Text();
    const size_t from = std::min(static_cast<size_t>(std::max(offset, 0)), t.size());
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), t.size() - from);
    t.replace(from, n, insert);
    paragraphs.clear();
    size_t i = 0;
    for (size_t e = t.find("\r\n"); e != std::string::npos; e = t.find("\r\n", i)) {
      paragraphs.push_back(t.substr(i, e - i));
      i = e + 2;
    }
    if (i < t.size()) paragraphs.push_back(t.substr(i));
    objects.assign(paragraphs.size(), nullptr);
  }
  // The whole-text assignment; KeepNul for the internal store (SetTextQuiet), which keeps
  // NUL bytes, where the public one ends the value at the first.
  void SetText(const std::string& value, bool keepNul = false) {
    paragraphs.clear();
    objects.clear();
    std::string v = keepNul ? value : value.substr(0, value.find('\0'));
    size_t i = 0;
    while (i < v.size()) {
      size_t e = v.find_first_of("\r\n", i);
      if (e == std::string::npos) e = v.size();
      paragraphs.push_back(v.substr(i, e - i));
      objects.push_back(nullptr);
      if (e < v.size() && v[e] == '\r' && e + 1 < v.size() && v[e + 1] == '\n') ++e;
      i = e + 1;
    }
  }
};
