// Tabs and indentation: tab stops, smart tab, back tab, block indent and unindent, and the
// unindent column of a backspace. The editor indents with blanks only.
#include "editor/text/tabs.h"

#include <algorithm>

#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/memo_ex.h"
#include "editor/text/document.h"

namespace {
const std::string CRLF = "\r\n";

// The settings the column scans read: the lines above are looked at over two windowfuls.
TIndentRules IndentRulesOf(const TCustomMemoEx& Editor) {
  return {ParseTabWidth(Editor.TabStops), Editor.SmartTab, Editor.AutoIndent, 2 * Editor.VisibleLineCount};
}
}  // namespace

// ---- column computations: the rules are the document layer's (text/tab_columns.cpp)

int TCustomMemoEx::TabWidth() const { return ParseTabWidth(TabStops); }

int TCustomMemoEx::NextTabStop(int Col) const { return ::NextTabStop(Col, TabWidth()); }

int TCustomMemoEx::SmartTabColumn(int X, int Y, bool Forward, int Mode) {
  return ::SmartTabColumn(*FLines, IndentRulesOf(*this), FColumnFlags, X, Y, Forward, Mode);
}

int TCustomMemoEx::UnindentColumn(int X, int Y) {
  return ::UnindentColumn(*FLines, IndentRulesOf(*this), FColumnFlags, X, Y);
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
  TEditTransaction edit(*this, TEditTransaction::Repaints);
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
  const int pieces = FLines->GetParagraph(pos.Paragraph).PieceCount;
  edit.Paired([&] {
    AddUndo<TInsertTabUndo>(this, blanks, CaretX, CaretY);
    InsertAtCaretColumn(pos, blanks);
  });
  State.UseCaretUndo = false;
  const TCaretPos caret = FLines->ParagraphPosToCaret(pos.Paragraph, pos.X + static_cast<int>(blanks.size()));
  State.X = caret.X;
  State.Y = caret.Y;
  edit.Paragraph(CaretY, pos.Paragraph, pieces);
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
