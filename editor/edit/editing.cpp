// Editing commands: Enter, Backspace, Delete, the insert/overwrite switch, word and line
// deletion, and case conversion of the selection.
#include <algorithm>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/memo_ex.h"
#include "editor/text/tabs.h"

namespace {
const std::string CRLF = "\r\n";

bool AllWhite(const std::string& Text) { return std::all_of(Text.begin(), Text.end(), IsWhiteSpace); }

// The blanks and tabs of Text from From on.
int LeadingWhite(const TParagraphText& Text, size_t From) {
  size_t end = From;
  while (end < Text.Length() && IsWhiteSpace(Text[end])) ++end;
  return static_cast<int>(end - From);
}

// Paragraphs with the line break after each, as a deletion record keeps them: one copy.
std::string WithLineBreaks(std::initializer_list<std::string_view> Paragraphs) {
  size_t size = 0;
  for (std::string_view paragraph : Paragraphs) size += paragraph.size() + CRLF.size();
  std::string text;
  text.reserve(size);
  for (std::string_view paragraph : Paragraphs) text.append(paragraph).append(CRLF);
  return text;
}

// The same for two paragraphs as the store holds them.
std::string WithLineBreaks(const TParagraphText& First, const TParagraphText& Second) {
  std::string text;
  text.reserve(First.Length() + Second.Length() + 2 * CRLF.size());
  First.AppendTo(text, 0, First.Length());
  text.append(CRLF);
  Second.AppendTo(text, 0, Second.Length());
  text.append(CRLF);
  return text;  // (returning the append's reference would copy it)
}

// What the insertion record of a paragraph of Length characters keeps: it ends in a line break.
TTextExtent ParagraphExtent(size_t Length) { return {static_cast<int>(Length + CRLF.size()), true}; }
}  // namespace

bool TCustomMemoEx::PerformEditingCommand(TEditCommand Command, TCommandState& State) {
  switch (Command) {
    case mcToggleInsert:
      // The field, not the property: the status notification follows here.
      FInsertMode = !FInsertMode;
      StatusChanged();
      return true;
    case mcBreakLine: BreakLine(State); return true;
    case mcBackspace: Backspace(State); return true;
    case mcDelete: DeleteAtCaret(State); return true;
    case mcDeleteSelection:
      if (HasSelection) Run(State, [this] { DeleteSelection(); });
      return true;
    case mcDeleteLine: DeleteLine(State); return true;
    case mcDeleteWord: DeleteWord(true, State); return true;
    case mcDeleteWordLeft: DeleteWord(false, State); return true;
    case mcUpperCaseBlock:
    case mcLowerCaseBlock:
    case mcToggleCaseBlock:
      // 0 upper, 1 lower, 2 toggle; one undo step, and the converted text stays selected. A
      // selection that holds no text (beyond a line end) has nothing to convert.
      if (HasSelection) {
        const std::string selected = SelectedText();
        if (!selected.empty())
          Replace(State, ConvertCase(selected, static_cast<uint8_t>(Command - mcUpperCaseBlock)));
      }
      return true;
    default: return false;
  }
}

void TCustomMemoEx::RunGrouped(std::initializer_list<TEditCommand> Commands) {
  // The lock ends before the group closes; both also when a command fails.
  TEditTransaction step(*this, TEditTransaction::UndoStep);
  TEditTransaction locked(*this, TEditTransaction::Locked);
  for (TEditCommand command : Commands) ExecuteCommand(command);
}

void TCustomMemoEx::InsertAtCaretColumn(const TParagraphPos& Pos, const std::string& Text) {
  std::string line = FLines->GetLineText(CaretY);
  if (static_cast<int>(line.size()) >= CaretX) {
    line.insert(static_cast<size_t>(CaretX), Text);
    TMadeSpan made(*this, CaretToOffset(CaretX, CaretY), 0, static_cast<int>(Text.size()));
    FLines->PutLineTextQuiet(CaretY, line);
    return;
  }
  // The blanks filled up to the caret wrapped in part onto the next line: the caret's
  // position in the paragraph still stands right after them.
  TMadeSpan made(*this, FLines->ParagraphStartOffset(Pos.Paragraph) + Pos.X, 0,
                 static_cast<int>(Text.size()));
  FLines->ReplaceInParagraphQuiet(Pos.Paragraph, Pos.X, 0, Text);
}

// ---- Enter

void TCustomMemoEx::BreakLine(TCommandState& State) {
  // Over a selection, the deletion and the break are one undo step. What the window shows
  // is taken first: the repaint moves the pixels of the lines that only moved.
  TEditTransaction edit(*this, TEditTransaction::Repaints | (HasSelection ? TEditTransaction::Group : 0));
  DeleteSelection();
  State.X = CaretX;
  State.Y = CaretY;
  ExtendToCaret();
  TEditorStrings& lines = *FLines;
  const TParagraphPos pos = lines.CaretToParagraphPos(State.X, State.Y);
  const int paragraph = pos.Paragraph;
  const size_t length = static_cast<size_t>(lines.ParagraphLength(paragraph));
  const size_t cut = std::min(static_cast<size_t>(std::max(pos.X, 0)), length);
  // A handler is given the whole paragraph and may change the tail; without one the paragraph
  // is read in place and split where it lies.
  std::string text, tail;
  bool tailChanged = false;
  if (OnBreakLine) {
    text = lines.Get(paragraph);
    tail = text.substr(cut);
    const std::string oldTail = tail;
    OnBreakLine(this, text, tail);
    tailChanged = tail != oldTail;
  }
  State.UseCaretUndo = false;
  if (!tailChanged) {
    TEditTransaction step(*this, TEditTransaction::UndoStep);
    const int lead = AutoIndent ? LeadingWhite(lines.GetParagraph(paragraph).Pieces.Text(), cut) : 0;
    step.Paired([&] {
      AddUndo<TInsertUndo>(this, CRLF, CaretX, CaretY);
      THoldCount::TScope hold(FQuietHolds);
      lines.SplitParagraph(paragraph, static_cast<int>(cut));
    });
    // The new paragraph's first line: the line after the caret's, or the caret's own when
    // the caret stood at the start of a continuation line.
    State.Y = lines.GetParagraph(paragraph + 1).FirstLine;
    const std::string cutLine =
        lines.GetLineText(lines.ParagraphPosToCaret(paragraph, static_cast<int>(cut)).Y);
    State.X = 0;
    if (AutoIndent && !AllWhite(cutLine)) {
      State.X = SmartTabColumn(0, State.Y, true, 1);
      if (State.X > lead) {
        // The blanks go before the new paragraph's first line (the paragraph gets no object
        // back: it has none).
        const std::string blanks(static_cast<size_t>(State.X - lead), ' ');
        step.Paired(CaretToOffset(0, State.Y), 0, static_cast<int>(blanks.size()), [&] {
          AddUndo<TInsertUndo>(this, blanks, 0, State.Y);
          lines.PutLineTextQuiet(State.Y, blanks + lines.GetLineText(State.Y));
        });
      }
      if (State.X <= lines.ParagraphLength(paragraph + 1)) {
        const TCaretPos caret = lines.ParagraphPosToCaret(paragraph + 1, State.X);
        State.X = caret.X;
        State.Y = caret.Y;
      }
    } else if (AutoIndent && cut == length) {
      // A line of blanks only carries its width to the new, empty line.
      State.X = static_cast<int>(cutLine.size());
    }
  } else {
    // The handler changed the tail: the paragraph is replaced by the head and the new tail.
    const std::string newText = text.substr(0, cut) + CRLF + tail + CRLF;
    const int start = lines.ParagraphStartOffset(paragraph);
    const TCaretPos first = lines.ParagraphPosToCaret(paragraph, 0);
    edit.Paired([&] {
      {
        TEditTransaction step(*this, TEditTransaction::UndoStep);
        AddUndo<TCaretUndo>(this, State.X, State.Y);
        AddUndo<TDeleteUndo>(this, WithLineBreaks({text}), true, 0, first.Y);
        AddUndo<TInsertUndo>(this, TTextExtent{static_cast<int>(newText.size()), true}, 0, first.Y);
      }
      ReplaceTextQuiet(start, static_cast<int>(text.size()) + 2, newText);
    });
    State.X = 0;
    State.Y = lines.ParagraphPosToCaret(paragraph + 1, 0).Y;
  }
  edit.LinesFrom(CaretY);
}

// ---- Backspace and Delete

void TCustomMemoEx::Backspace(TCommandState& State) {
  TEditTransaction edit(*this, TEditTransaction::Repaints);
  if (HasSelection) {
    Run(State, [this] { DeleteSelection(); });
    edit.Changed();
    return;
  }
  ExtendToCaret();
  TEditorStrings& lines = *FLines;
  TParagraphPos pos = lines.CaretToParagraphPos(State.X, State.Y);
  if (State.X > 0) {
    State.X = BackSpaceUnindents ? UnindentColumn(CaretX, CaretY) : CaretX - 1;
    const int pieces = lines.GetParagraph(pos.Paragraph).PieceCount;
    std::string line = lines.GetLineText(State.Y);
    std::string deleted;
    const bool inLine = static_cast<int>(line.size()) >= CaretX;
    int from = 0;
    if (inLine) {
      deleted = line.substr(static_cast<size_t>(State.X), static_cast<size_t>(CaretX - State.X));
      line.erase(static_cast<size_t>(State.X), deleted.size());
    } else {
      // The blanks filled up to the caret wrapped in part onto the next line: the
      // characters before the caret's position in the paragraph go.
      const int end = std::min(pos.X, lines.ParagraphLength(pos.Paragraph));
      const int count = std::min(CaretX - State.X, end);
      from = end - count;
      deleted = lines.GetParagraph(pos.Paragraph)
                    .Pieces.Slice(static_cast<size_t>(from), static_cast<size_t>(count));
    }
    // The record is made first and placed where the deletion leaves the caret.
    const int offset =
        inLine ? CaretToOffset(State.X, State.Y) : lines.ParagraphStartOffset(pos.Paragraph) + from;
    edit.Paired(offset, static_cast<int>(deleted.size()), 0, [&] {
      TBackspaceUndo* record = AddUndo<TBackspaceUndo>(this, deleted, 0, 0);
      if (inLine)
        lines.PutLineTextQuiet(State.Y, line);
      else
        lines.ReplaceInParagraphQuiet(pos.Paragraph, from, static_cast<int>(deleted.size()), {});
      pos.X -= static_cast<int>(deleted.size());
      const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph, pos.X);
      State.X = caret.X;
      State.Y = caret.Y;
      if (record) record->MoveTo(State.X, State.Y);
    });
    State.UseCaretUndo = false;
    edit.Paragraph(State.Y, pos.Paragraph, pieces);
    return;
  }
  if (State.Y == 0) return;
  if (pos.X > 0) {
    // The start of a continuation line: the last character of the piece before goes.
    const std::string deleted =
        lines.GetParagraph(pos.Paragraph).Pieces.Slice(static_cast<size_t>(pos.X - 1), 1);
    edit.Paired(lines.ParagraphStartOffset(pos.Paragraph) + pos.X - 1, 1, 0, [&] {
      TBackspaceUndo* record = AddUndo<TBackspaceUndo>(this, deleted, 0, 0);
      lines.ReplaceInParagraphQuiet(pos.Paragraph, pos.X - 1, 1, {});
      const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph, pos.X - 1);
      State.X = caret.X;
      State.Y = caret.Y;
      if (record) record->MoveTo(State.X, State.Y);
    });
    State.UseCaretUndo = false;
    edit.LinesFrom(State.Y);
    return;
  }
  if (pos.Paragraph == 0) Complete();
  const int length = JoinParagraphs(pos.Paragraph - 1, State);
  const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph - 1, length);
  State.X = caret.X;
  State.Y = caret.Y;
  edit.LinesFrom(State.Y);
}

int TCustomMemoEx::JoinParagraphs(int First, TCommandState& State) {
  TEditorStrings& lines = *FLines;
  // Quiet: the command repaints and notifies.
  TEditTransaction edit(*this, TEditTransaction::Quiet);
  // The two paragraphs meet where the first one ends: the join takes the line break there.
  const int meeting = lines.ParagraphStartOffset(First) + lines.ParagraphLength(First);
  State.UseCaretUndo = false;
  const TCaretPos first = lines.ParagraphPosToCaret(First, 0);
  // The records of the join, one undo step: the caret, the two paragraphs as they were, the
  // joined one (its length).
  const auto record = [&](std::string Both, TTextExtent Joined) {
    TEditTransaction step(*this, TEditTransaction::UndoStep);
    AddUndo<TCaretUndo>(this, State.X, State.Y);
    AddUndo<TDeleteUndo>(this, std::move(Both), true, 0, first.Y);
    AddUndo<TInsertUndo>(this, Joined, 0, first.Y);
  };
  if (!OnConcatLine) {
    // The two paragraphs as they lie: their text is copied once, into the deletion record;
    // the insertion record keeps only the joined length.
    const TParagraphText stored = lines.GetParagraph(First).Pieces.Text();
    const TParagraphText next = lines.GetParagraph(First + 1).Pieces.Text();
    std::string both = WithLineBreaks(stored, next);
    const TTextExtent joined = ParagraphExtent(stored.Length() + next.Length());
    edit.Paired(meeting, 2, 0, [&] {
      record(std::move(both), joined);
      lines.JoinWithNext(First);
    });
    return static_cast<int>(stored.Length());
  }
  // The handler is given copies; the records keep the paragraphs as they were.
  const std::string stored = lines.Get(First);
  const std::string storedNext = lines.Get(First + 1);
  std::string next = storedNext;
  OnConcatLine(this, stored, next);
  std::string joined;
  joined.reserve(stored.size() + next.size());
  joined.append(stored).append(next);
  edit.Paired([&] {
    record(WithLineBreaks({stored, storedNext}), ParagraphExtent(joined.size()));
    lines.PutQuiet(First, joined);
    lines.Delete(First + 1);  // (a deletion needs no memory)
  });
  return static_cast<int>(stored.size());
}

void TCustomMemoEx::DeleteAtCaret(TCommandState& State) {
  TEditTransaction edit(*this, TEditTransaction::Repaints);
  TEditorStrings& lines = *FLines;
  if (lines.VisualLineCount() == 0) lines.Add(std::string());
  if (HasSelection) {
    Run(State, [this] { DeleteSelection(); });
    edit.Changed();
    return;
  }
  ExtendToCaret();
  const TParagraphPos pos = lines.CaretToParagraphPos(State.X, State.Y);
  std::string line = lines.GetLineText(State.Y);
  if (static_cast<int>(line.size()) > State.X) {
    const int pieces = lines.GetParagraph(pos.Paragraph).PieceCount;
    const std::string gone = line.substr(static_cast<size_t>(State.X), 1);
    line.erase(static_cast<size_t>(State.X), 1);
    edit.Paired(CaretToOffset(State.X, State.Y), 1, 0, [&] {
      AddUndo<TDeleteUndo>(this, gone, CaretX, CaretY);
      lines.PutLineTextQuiet(State.Y, line);
    });
    State.UseCaretUndo = false;
    const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph, pos.X);
    State.X = caret.X;
    State.Y = caret.Y;
    edit.Paragraph(State.Y, pos.Paragraph, pieces);
    return;
  }
  if (State.Y < 0 || State.Y > lines.VisualLineCount() - 2) return;
  if (lines.ParagraphLength(pos.Paragraph) > pos.X) {
    // The end of a wrapped piece: the first character of the next piece goes.
    const std::string gone = lines.GetParagraph(pos.Paragraph).Pieces.Slice(static_cast<size_t>(pos.X), 1);
    edit.Paired(lines.ParagraphStartOffset(pos.Paragraph) + pos.X, 1, 0, [&] {
      AddUndo<TDeleteUndo>(this, gone, CaretX, CaretY);
      lines.ReplaceInParagraphQuiet(pos.Paragraph, pos.X, 1, {});
    });
    State.UseCaretUndo = false;
    const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph, pos.X);
    State.X = caret.X;
    State.Y = caret.Y;
  } else {
    // Blanks filled up to a caret beyond the end of the last paragraph may have wrapped
    // onto a line of their own: still no paragraph follows to join.
    if (pos.Paragraph + 1 >= lines.Count()) return;
    const int length = JoinParagraphs(pos.Paragraph, State);
    const TCaretPos caret = lines.ParagraphPosToCaret(pos.Paragraph, length);
    State.X = caret.X;
    State.Y = caret.Y;
  }
  edit.LinesFrom(CaretY);
}

// ---- word and line deletion

void TCustomMemoEx::DeleteWord(bool Forward, TCommandState& State) {
  // Below the text (CursorBeyondEOF) the caret's line counts as an empty one.
  if (LineTextOrEmpty(State.Y).empty()) {
    // An empty line goes with its line break; forward, the caret ends where the deletion
    // left it.
    ExecuteCommand(Forward ? mcDelete : mcBackspace);
    if (Forward) return;
    Complete();
  }
  // The word move selects what goes. At a line end (forward) or a line start (backward) it
  // only passes to the next or previous line and selects nothing: the caret moves there and
  // the next press deletes the next word. Forward onto a line that starts with a blank, the
  // move goes on to its first word and those blanks go.
  RunGrouped({Forward ? mcSelWordRight : mcSelWordLeft, mcDeleteSelection});
  Complete();
}

void TCustomMemoEx::DeleteLine(TCommandState& State) {
  if (State.Y < 0 || State.Y > FLines->VisualLineCount() - 1) return;
  const TLineLocation at = FLines->LocateLine(State.Y);
  const bool last =
      !FWordWrap || at.Paragraph < 0 || at.Piece == FLines->GetParagraph(at.Paragraph).PieceCount - 1;
  if (last)
    RunGrouped({mcLineStart, mcSelLineEnd, mcDeleteSelection, mcDelete});
  else
    RunGrouped({mcLineStart, mcSelLineEnd, mcDeleteSelection});
  Complete();
}
