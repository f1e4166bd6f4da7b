// Tabs and indentation: tab stops, smart tab, back tab, block indent and unindent, and the
// unindent column of a backspace. The editor indents with blanks only.
#include "editor/text/tabs.h"

#include <algorithm>
#include <charconv>

#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/memo_ex.h"

namespace {
const std::string CRLF = "\r\n";

// An integer of the whole text, or false.
bool ParseInt(const std::string& text, int& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return first != last && error == std::errc() && end == last;
}
}  // namespace

// ---- column computations

int TCustomMemoEx::TabWidth() const {
  // The first field of TabStops, up to the first blank; further stops are ignored.
  std::string field = TabStops.substr(0, TabStops.find(' '));
  size_t start = 0;
  while (start < field.size() && IsWhiteSpace(field[start])) ++start;
  field = TrimRightWhite(field.substr(start));
  int width = 0;
  // A width that is no number, or a negative one, is unusable: the default 8.
  if (!ParseInt(field, width) || width < 0) return 8;
  return width;
}

int TCustomMemoEx::NextTabStop(int Col) const {
  const int width = TabWidth();
  if (width == 0) return Col;
  if (width > Col) return width;
  return width * (Col / width + 1);
}

void TCustomMemoEx::ClearColumnFlags() { std::fill(ColumnFlags.begin(), ColumnFlags.end(), false); }

void TCustomMemoEx::MarkColumn(int Col) {
  if (Col >= 0 && Col < static_cast<int>(ColumnFlags.size())) ColumnFlags[static_cast<size_t>(Col)] = true;
}

bool TCustomMemoEx::ColumnMarked(int Col) const {
  return Col >= 0 && Col < static_cast<int>(ColumnFlags.size()) && ColumnFlags[static_cast<size_t>(Col)];
}

int TCustomMemoEx::SmartTabColumn(int X, int Y, bool Forward, int Mode) {
  ClearColumnFlags();
  const int capacity = static_cast<int>(ColumnFlags.size());
  if (Mode == 0 && SmartTab) {
    // Where words of the lines above begin after blanks, and just after their ends; a
    // line adds only columns beyond the nearer lines (k carries over).
    int k = 1;
    int walked = 0;
    for (int line = std::min(Y, FLines->VisualLineCount()) - 1; line >= 0 && walked < 2 * VisibleLineCount;
         --line, ++walked) {
      const std::string s = TrimRightWhite(FLines->GetLineText(line));
      const int length = static_cast<int>(s.size());
      if (length > 0) MarkColumn(length - 1);
      bool found = false;
      for (; k <= length; ++k) {
        if (s[static_cast<size_t>(k - 1)] != ' ') continue;
        MarkColumn(k - 1);
        if (k >= X) found = true;
      }
      if (found || capacity / 4 <= k) break;
    }
  } else if (Mode == 1 && AutoIndent) {
    // The blanks of the paragraph before line Y's.
    const int paragraph = FLines->LocateLine(Y).Paragraph;
    if (paragraph > 0) {
      const std::string text = FLines->Get(paragraph - 1);
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ') MarkColumn(static_cast<int>(i));
    }
  }
  if (Forward) {
    for (int i = X + 1; i < capacity; ++i) {
      if (Mode == 1 && !ColumnMarked(i - 1)) return i - 1;
      if (!ColumnMarked(i) && ColumnMarked(i - 1)) return i;
    }
    return NextTabStop(X);
  }
  // Back tab: the nearest such column left of X, else the fixed stop before X.
  for (int i = std::min(X, capacity) - 1; i >= 1; --i)
    if (!ColumnMarked(i) && ColumnMarked(i - 1)) return i;
  const int width = TabWidth();
  if (width == 0 || X <= 0) return std::max(X, 0);
  return width * ((X - 1) / width);
}

int TCustomMemoEx::UnindentColumn(int X, int Y) {
  const std::string s = TrimRightWhite(FLines->GetLineText(Y));
  const int length = static_cast<int>(s.size());
  // Text before the caret, or blanks that go on under it: an ordinary backspace.
  for (int i = 0; i < std::min(X, length); ++i)
    if (!IsWhiteSpace(s[static_cast<size_t>(i)])) return X - 1;
  if (X < length && s[static_cast<size_t>(X)] == ' ') return X - 1;
  // Back to the indentation of the nearest line above that is indented less.
  ClearColumnFlags();
  MarkColumn(0);
  int limit = X - 1;
  int walked = 0;
  for (int line = std::min(Y, FLines->VisualLineCount()) - 1;
       line >= 0 && walked < 2 * VisibleLineCount && limit > 1; --line, ++walked) {
    const std::string text = FLines->GetLineText(line);
    const int count = std::min(static_cast<int>(text.size()), limit);
    for (int j = 0; j < count; ++j) {
      if (text[static_cast<size_t>(j)] == ' ') continue;
      MarkColumn(j);
      limit = j + 1;
      break;
    }
  }
  for (int col = X; col > 0; --col)
    if (ColumnMarked(col)) return col;
  return 0;
}

// ---- commands

bool TCustomMemoEx::PerformTabCommand(TEditCommand Command, TCommandState& State) {
  switch (Command) {
    case mcTab:
    case mcBackTab: TabCommand(Command == mcTab, State); return true;
    case mcIndentBlock:
    case mcUnindentBlock: IndentBlock(Command == mcIndentBlock, State); return true;
    default: return false;
  }
}

void TCustomMemoEx::TabCommand(bool Forward, TCommandState& State) {
  if (HasSelection) {
    // The block command runs later, from the message loop.
    PostCommand(Forward ? mcIndentBlock : mcUnindentBlock);
    return;
  }
  TRepaint repaint(*this);
  ExtendToCaret();
  State.X = SmartTabColumn(CaretX, CaretY, Forward, 0);
  if (!Forward || !FInsertMode) {
    // Only the caret moves; it stays inside the line unless it may go beyond its end.
    State.X = KeepInsideLine(State.X, CaretY);
    return;
  }
  if (State.X <= CaretX) return;  // no fixed stops and no smart column: nothing to insert
  const std::string blanks(static_cast<size_t>(State.X - CaretX), ' ');
  const TParagraphPos pos = FLines->CaretToParagraphPos(CaretX, CaretY);
  AddUndo<TInsertTabUndo>(this, blanks, CaretX, CaretY);
  State.UseCaretUndo = false;
  const int pieces = FLines->GetParagraph(pos.Paragraph).PieceCount;
  InsertAtCaretColumn(pos, blanks);
  const TCaretPos caret = FLines->ParagraphPosToCaret(pos.Paragraph, pos.X + static_cast<int>(blanks.size()));
  State.X = caret.X;
  State.Y = caret.Y;
  repaint.Paragraph(CaretY, pos.Paragraph, pieces);
  TextChanged();
}

void TCustomMemoEx::IndentBlock(bool Indent, TCommandState& State) {
  // Whole lines only: more than one line, from column 0 to column 0.
  if (!HasSelection || SelBegY == SelEndY || SelBegX != 0 || SelEndX != 0) return;
  // One tab width for every line, so that indenting and unindenting a block undo each other.
  const int width = NextTabStop(0);
  if (width <= 0) return;
  const std::string blanks(static_cast<size_t>(width), ' ');
  // Blanks go to paragraph starts: a selection that begins on a continuation line of a
  // wrapped paragraph leaves that paragraph as it is.
  const bool atParagraphStart = FLines->LocateLine(SelBegY).Piece <= 0;
  const std::string selected = SelectedText();
  std::string text;
  if (Indent) {
    text = ReplaceAll(selected, CRLF, CRLF + blanks);
    // The line after the block is not indented.
    if (text.size() >= CRLF.size() + blanks.size() &&
        text.compare(text.size() - CRLF.size() - blanks.size(), std::string::npos, CRLF + blanks) == 0)
      text.resize(text.size() - blanks.size());
    if (atParagraphStart) text.insert(0, blanks);
  } else {
    text = ReplaceAll(selected, CRLF + blanks, CRLF);
    if (atParagraphStart) {
      size_t count = 0;
      while (count < blanks.size() && count < text.size() && text[count] == ' ') ++count;
      text.erase(0, count);
    }
  }
  if (text != selected) Replace(State, text);
}
