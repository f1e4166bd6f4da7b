#include "editor/text/completion_rules.h"

#include <algorithm>

#include "editor/text/words.h"

namespace {
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDelimiter(char c) { return IsWordDelimiter(static_cast<unsigned char>(c)); }
}  // namespace

bool IsIdentifierChar(char C) {
  return C == 8 || C == '_' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// A list of lines that reports its changes (the vtable lives here, with the portable
// string list it derives from).
void TNotifyStringList::Put(int Index, const std::string& S) {
  TStringList::Put(Index, S);
  Changed();
}

void TNotifyStringList::Insert(int Index, const std::string& S) {
  TStringList::Insert(Index, S);
  Changed();
}

void TNotifyStringList::Delete(int Index) {
  TStringList::Delete(Index);
  Changed();
}

void TNotifyStringList::Clear() {
  TStringList::Clear();
  Changed();
}

void TNotifyStringList::SetUpdateState(bool Updating) {
  if (!Updating) Changed();
}

void TNotifyStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

std::string GetField(const std::string& Text, int Index, const std::string& Separator) {
  if (Index < 0) return {};
  // Without a separator there is one field, the whole line.
  if (Separator.empty()) return Index == 0 ? Text : std::string();
  size_t start = 0;
  for (int i = 0; i < Index; ++i) {
    const size_t found = Text.find(Separator, start);
    if (found == std::string::npos) return {};
    start = found + Separator.size();
  }
  if (Text.compare(start, Separator.size(), Separator) == 0) return {};
  const size_t end = start + 1 < Text.size() ? Text.find(Separator, start + 1) : std::string::npos;
  return Text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string WordAtColumn(const std::string& Line, int Column) {
  const int length = static_cast<int>(Line.size());
  if (Column < 1 || Column > length) return {};
  if (IsDelimiter(Line[Column - 1])) return Line.substr(Column - 1, 1);
  int first = Column;
  while (first > 1 && !IsDelimiter(Line[first - 2])) --first;
  int last = Column;
  while (last < length && !IsDelimiter(Line[last])) ++last;
  return Line.substr(first - 1, last - first + 1);
}

std::string TrimBlanks(const std::string& Text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  size_t first = 0, last = Text.size();
  while (first < last && blank(Text[first])) ++first;
  while (last > first && blank(Text[last - 1])) --last;
  return Text.substr(first, last - first);
}

namespace {
// Compares converted texts over the length of word, without regard to case.
int CompareConverted(const std::string& line, const std::string& word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (i >= line.size()) return -1;
    const int difference =
        static_cast<unsigned char>(AsciiLower(line[i])) - static_cast<unsigned char>(AsciiLower(word[i]));
    if (difference != 0) return difference;
  }
  return 0;
}
}  // namespace

int ComparePrefix(const TCaseConverter& Convert, const std::string& Line, const std::string& Word) {
  return CompareConverted(Convert(Line), Convert(Word));
}

bool SameWord(const TCaseConverter& Convert, const std::string& A, const std::string& B) {
  // Each side is converted once: a host's conversion need not give the same text twice.
  const std::string a = Convert(A), b = Convert(B);
  return a.size() == b.size() && CompareConverted(a, b) == 0;
}

int FindFirstMatch(const TCaseConverter& Convert, const TStrings& List, const std::string& Word) {
  for (int i = 0; i < List.Count(); ++i)
    if (ComparePrefix(Convert, List.Strings(i), Word) == 0) return i;
  return -1;
}

std::vector<TAutoChangeWord> ParseAutoChangeLines(const TStrings& Lines, const std::string& Separator,
                                                  const TCaseConverter& Convert) {
  std::vector<TAutoChangeWord> words;
  for (int i = 0; i < Lines.Count(); ++i) {
    const std::string line = Lines.Strings(i);
    const std::string replacement = GetField(line, 1, Separator);
    const std::string word = GetField(line, 0, Separator);
    if (!word.empty()) words.push_back(TAutoChangeWord{Convert(word), replacement});
  }
  std::stable_sort(words.begin(), words.end(), [](const TAutoChangeWord& a, const TAutoChangeWord& b) {
    return a.From.size() < b.From.size();
  });
  return words;
}

TExpandedTemplate ExpandTemplate(const std::string& Body, const std::string& LineBreakMarker,
                                 char CaretMarker, int Indent) {
  const std::string lineBreak = "\r\n" + std::string(static_cast<size_t>(std::max(Indent, 0)), ' ');
  const size_t caretAt = Body.find(CaretMarker);
  TExpandedTemplate result;
  bool caretPlaced = false;
  for (size_t i = 0; i < Body.size();) {
    if (i == caretAt) {
      result.CaretOffset = static_cast<int>(result.Text.size());
      caretPlaced = true;
    }
    if (!LineBreakMarker.empty() && Body.compare(i, LineBreakMarker.size(), LineBreakMarker) == 0) {
      result.Text += lineBreak;
      i += LineBreakMarker.size();
    } else {
      if (Body[i] != CaretMarker) result.Text += Body[i];
      ++i;
    }
  }
  if (!caretPlaced) result.CaretOffset = static_cast<int>(result.Text.size());
  return result;
}

TListPlacement PlaceCompletionList(const TListPlacementInput& In) {
  TListPlacement result;
  result.Height = std::min(In.DropDownCount, In.ItemCount) * In.ItemHeight + 2;
  result.Top = In.CellTop + In.OriginY - In.BorderY;
  if (result.Top + result.Height > In.ScreenHeight) {
    const int above = result.Top - result.Height - In.CellHeight + 1;
    if (above >= 0) result.Top = above;
  }
  result.Width = In.DropDownWidth != 0 ? In.DropDownWidth : In.EditorWidth + 2 * In.BorderX;
  result.Left = In.CellLeft + In.OriginX - 2 * In.BorderX;
  return result;
}
