// The document layer's tab and indentation columns: tab stops, the smart-tab and
// auto-indent scans of the lines above, and the unindent column of a backspace.
#include <algorithm>
#include <charconv>

#include "editor/text/document.h"
#include "editor/text/tabs.h"

namespace {

// An integer of the whole text, or false.
bool ParseInt(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return first != last && error == std::errc() && end == last;
}

// The scratch flags of a scan, one per column; columns beyond them are never marked.
class TColumnMarks {
 public:
  explicit TColumnMarks(std::vector<bool>& Flags) : FFlags(Flags) {
    std::fill(FFlags.begin(), FFlags.end(), false);
  }
  int Capacity() const { return static_cast<int>(FFlags.size()); }
  void Mark(int Col) {
    if (Col >= 0 && Col < Capacity()) FFlags[static_cast<size_t>(Col)] = true;
  }
  bool Marked(int Col) const { return Col >= 0 && Col < Capacity() && FFlags[static_cast<size_t>(Col)]; }

 private:
  std::vector<bool>& FFlags;
};

}  // namespace

int ParseTabWidth(const std::string& TabStops) {
  std::string field = TabStops.substr(0, TabStops.find(' '));
  size_t start = 0;
  while (start < field.size() && IsWhiteSpace(field[start])) ++start;
  field = TrimRightWhite(field.substr(start));
  int width = 0;
  // A width that is no number, or a negative one, is unusable: the default 8.
  if (!ParseInt(field, width) || width < 0) return 8;
  return width;
}

int NextTabStop(int Col, int Width) {
  if (Width == 0) return Col;
  if (Width > Col) return Width;
  return Width * (Col / Width + 1);
}

int SmartTabColumn(const TEditorStrings& Lines, const TIndentRules& Rules, std::vector<bool>& Marks, int X,
                   int Y, bool Forward, int Mode) {
  TColumnMarks marks(Marks);
  const int capacity = marks.Capacity();
  if (Mode == 0 && Rules.SmartTab) {
    // Where words of the lines above begin after blanks, and just after their ends; a
    // line adds only columns beyond the nearer lines (k carries over).
    int k = 1;
    int walked = 0;
    for (int line = std::min(Y, Lines.VisualLineCount()) - 1; line >= 0 && walked < Rules.LinesToScan;
         --line, ++walked) {
      const std::string s = TrimRightWhite(Lines.GetLineText(line));
      const int length = static_cast<int>(s.size());
      if (length > 0) marks.Mark(length - 1);
      bool found = false;
      for (; k <= length; ++k) {
        if (s[static_cast<size_t>(k - 1)] != ' ') continue;
        marks.Mark(k - 1);
        if (k >= X) found = true;
      }
      if (found || capacity / 4 <= k) break;
    }
  } else if (Mode == 1 && Rules.AutoIndent) {
    // The blanks of the paragraph before line Y's: those before X and the run of them from
    // X on are all that the search below reads (the paragraph is read in place).
    const int paragraph = Lines.LocateLine(Y).Paragraph;
    if (paragraph > 0) {
      const TParagraphText text = Lines.GetParagraph(paragraph - 1).Pieces.Text();
      for (size_t i = 0; i < text.Length(); ++i) {
        if (text[i] == ' ')
          marks.Mark(static_cast<int>(i));
        else if (static_cast<int>(i) >= X)
          break;
      }
    }
  }
  if (Forward) {
    for (int i = X + 1; i < capacity; ++i) {
      if (Mode == 1 && !marks.Marked(i - 1)) return i - 1;
      if (!marks.Marked(i) && marks.Marked(i - 1)) return i;
    }
    return NextTabStop(X, Rules.TabWidth);
  }
  // Back tab: the nearest such column left of X, else the fixed stop before X.
  for (int i = std::min(X, capacity) - 1; i >= 1; --i)
    if (!marks.Marked(i) && marks.Marked(i - 1)) return i;
  const int width = Rules.TabWidth;
  if (width == 0 || X <= 0) return std::max(X, 0);
  return width * ((X - 1) / width);
}

int UnindentColumn(const TEditorStrings& Lines, const TIndentRules& Rules, std::vector<bool>& Marks, int X,
                   int Y) {
  const std::string s = TrimRightWhite(Lines.GetLineText(Y));
  const int length = static_cast<int>(s.size());
  // Text before the caret, or blanks that go on under it: an ordinary backspace.
  for (int i = 0; i < std::min(X, length); ++i)
    if (!IsWhiteSpace(s[static_cast<size_t>(i)])) return X - 1;
  if (X < length && s[static_cast<size_t>(X)] == ' ') return X - 1;
  // Back to the indentation of the nearest line above that is indented less.
  TColumnMarks marks(Marks);
  marks.Mark(0);
  int limit = X - 1;
  int walked = 0;
  for (int line = std::min(Y, Lines.VisualLineCount()) - 1;
       line >= 0 && walked < Rules.LinesToScan && limit > 1; --line, ++walked) {
    const std::string text = Lines.GetLineText(line);
    const int count = std::min(static_cast<int>(text.size()), limit);
    for (int j = 0; j < count; ++j) {
      if (text[static_cast<size_t>(j)] == ' ') continue;
      marks.Mark(j);
      limit = j + 1;
      break;
    }
  }
  for (int col = X; col > 0; --col)
    if (marks.Marked(col)) return col;
  return 0;
}
