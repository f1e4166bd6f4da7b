// Text operations: text offsets, selection ranges, block insert, delete and replace.
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "editor/edit/edit_undo.h"
#include "editor/edit/text_intake.h"
#include "editor/memo_ex.h"
#include "editor/text/document.h"
#include "editor/view/scroll_bar.h"

// ---- offsets: the rules are the document layer's (text/document.cpp)

int TCustomMemoEx::ParagraphAtOffset(int Offset) const { return FLines->ParagraphAtOffset(Offset); }

// The leading :: picks the document layer's function; without it the name would find this member.
TCaretPos TCustomMemoEx::OffsetToCaret(int Offset) const { return ::OffsetToCaret(*FLines, Offset); }

int TCustomMemoEx::CaretToOffset(int X, int Y) const { return ::CaretToOffset(*FLines, X, Y); }

// Column 12 on a line of 8 characters becomes 8. A negative X passes through unless the line is
// empty, so callers that index into the line raise it to 0 themselves.
int TCustomMemoEx::ClampToLineEnd(int X, int Y) const {
  if (!IsLineValid(Y)) return X;
  const int length = static_cast<int>(FLines->GetLineText(Y).size());
  if (length == 0) return 0;
  return std::min(X, length);
}

std::string TCustomMemoEx::TextRange(int From, int To) const { return ::TextRange(*FLines, From, To); }

// ---- the selection

std::string TCustomMemoEx::SelectedText() {
  if (!HasSelection) return std::string();
  if (!IsLineValid(SelBegY) || !IsLineValid(SelEndY)) {
    MessageBeep(0);
    return std::string();
  }
  const int b = ClampToLineEnd(SelBegX, SelBegY);
  const int e = ClampToLineEnd(SelEndX, SelEndY);
  // Both ends may lie beyond the line's end: columns 10 to 14 on a line of 6 characters clamp to 6
  // and 6, which selects nothing.
  if (b == e && SelBegY == SelEndY) return std::string();
  if (SelBegY == SelEndY) {
    const std::string line = FLines->GetLineText(SelBegY);
    const int from = std::max(b, 0);
    if (e <= from) return std::string();
    return line.substr(static_cast<size_t>(from), static_cast<size_t>(e - from));
  }
  return TextRange(CaretToOffset(b, SelBegY), CaretToOffset(e, SelEndY));
}

// An end on no valid line counts as 0 here, without the beep SelectedText gives.
int TCustomMemoEx::SelectionLength() const {
  if (!HasSelection || !IsLineValid(SelBegY) || !IsLineValid(SelEndY)) return 0;
  return CaretToOffset(SelEndX, SelEndY) - CaretToOffset(SelBegX, SelBegY);
}

// Counts from 1: offset 0 is returned as 1. Without a selection the caret stands in for its start,
// which SetSelectionLength relies on.
int TCustomMemoEx::SelectionStart() const {
  if (HasSelection) return CaretToOffset(ClampToLineEnd(SelBegX, SelBegY), SelBegY) + 1;
  return CaretToOffset(ClampToLineEnd(CaretX, CaretY), CaretY) + 1;
}

void TCustomMemoEx::SetSelectionStart(int S) {
  SetHasSelection(true);
  const TCaretPos begin = OffsetToCaret(S - 1);
  SetSelectionRange(begin.X, begin.Y, SelEndX, SelEndY);
  // The caret must be placed before the length is set: a length of 0 clears HasSelection, and
  // SelectionStart then reads the caret.
  PlaceCaret(SelBegX, SelBegY);
  SetSelectionLength(0);
  CenterLineIfHidden(SelBegY);
}

void TCustomMemoEx::SetSelectionLength(int N) {
  // Set first because SelectionStart chooses by it between the selection's beginning and the
  // caret.
  SetHasSelection(N > 0);
  // The 1 taken off turns the 1-based start back into an offset: start 5 and N = 3 give end offset
  // 7, just behind the characters at 4, 5 and 6.
  const TCaretPos end = OffsetToCaret(SelectionStart() + N - 1);
  SetSelectionEnd(end.X, end.Y);
  PlaceCaret(SelEndX, SelEndY);
  Invalidate();
}

void TCustomMemoEx::CenterLineIfHidden(int Y) {
  if (Y < TopLine || Y > LastVisibleLine) ScrollTo(LeftCol, std::max(CaretY - VisibleLineCount / 2, 0));
}

// ---- block edits

void TCustomMemoEx::ReplaceTextQuiet(int Offset, int Count, std::string_view Text) {
  THoldCount::TScope hold(FQuietHolds);
  // The span is the one asked for, not what the paragraphs' puts report (a range outside
  // the text is clamped: its reports tell where it went).
  std::optional<TMadeSpan> made;
  // Count is subtracted from the length, not added to Offset, so that a huge Count cannot
  // overflow. With 10 characters, Offset 8 and Count 3, 8 <= 7 fails and no span is made.
  if (Offset >= 0 && Count >= 0 && Offset <= FLines->GetTextLength() - Count)
    made.emplace(*this, Offset, Count, static_cast<int>(Text.size()));
  ReplaceText(*FLines, Offset, Count, Text);
}

void TCustomMemoEx::InsertTextAtCaret(std::string T) { InsertViewAtCaret(T); }

void TCustomMemoEx::InsertViewAtCaret(std::string_view T) {
  if (T.empty()) return;
  // Only a CR counts as a break, so a lone LF would go into the line as a plain character.
  const bool lineBreak = T.find('\r') != std::string_view::npos;
  InsertAtCaret(static_cast<int>(T.size()), lineBreak, [&](int Position) {
    if (lineBreak) {
      ReplaceTextQuiet(Position, 0, T);
      return;
    }
    int x = CaretX, y = CaretY;
    std::string line = FLines->GetLineText(y);
    if (static_cast<int>(line.size()) < x) {
      // A wrapped line cut again after its filling: the caret's paragraph column stands
      // further down the paragraph now. Padding here would add blanks no record knows.
      const TParagraphPos column = FLines->CaretToParagraphPos(x, y);
      if (column.X <= FLines->ParagraphLength(column.Paragraph)) {
        const TCaretPos at = FLines->ParagraphPosToCaret(column.Paragraph, column.X);
        x = at.X, y = at.Y;
        line = FLines->GetLineText(y);
      }
    }
    // Still short when the caret is beyond the paragraph's end: "abc" with x = 5 gets two blanks,
    // since inserting past a string's end throws.
    if (static_cast<int>(line.size()) < x) line.resize(static_cast<size_t>(x), ' ');
    line.insert(static_cast<size_t>(x), T);
    FLines->PutLineTextQuiet(y, line);
  });
}

void TCustomMemoEx::InsertIncomingAtCaret(TIncomingText& T) {
  if (T.Unchanged()) {
    InsertViewAtCaret(T.Source());
    return;
  }
  if (!T.HasCR()) {
    InsertViewAtCaret(T.Text());  // one paragraph's worth: put right first
    return;
  }
  // The final length is needed before the text is put right, for the undo record and the caret;
  // the treatment itself happens while the text is stored.
  InsertAtCaret(static_cast<int>(T.Length()), true, [&](int Position) {
    THoldCount::TScope hold(FQuietHolds);
    InsertIncomingText(*FLines, Position, T);
  });
}

// Store has to insert exactly Length characters at the offset it is given: the undo record and the
// new caret are both worked out from Length.
void TCustomMemoEx::InsertAtCaret(int Length, bool LineBreak, const std::function<void(int)>& Store) {
  TEditTransaction edit(*this, TEditTransaction::Block);
  ExtendToCaret();
  const int position = CaretToOffset(CaretX, CaretY);
  edit.Paired(position, 0, Length, [&] {
    // The record keeps only the text's length: a block is not copied.
    AddUndo<TInsertUndo>(this, TTextExtent{Length, LineBreak}, CaretX, CaretY);
    Store(position);
  });
  // Taken from the offset, not from CaretX + Length: the text may hold line breaks, and the lines
  // may be wrapped differently now.
  const TCaretPos caret = OffsetToCaret(position + Length);
  PlaceCaret(caret.X, caret.Y);
  edit.Changed();
}

void TCustomMemoEx::DeleteSelection() {
  if (!HasSelection) return;
  TEditTransaction edit(*this, TEditTransaction::Frame);
  // Read before the flag is cleared, as SelectedText returns nothing without a selection. The
  // selection's ends are still read after that.
  const std::string deleted = SelectedText();
  SetHasSelection(false);
  if (deleted.empty()) return;
  const int begin = ClampToLineEnd(SelBegX, SelBegY);
  const int position = CaretToOffset(begin, SelBegY);
  edit.Paired(position, static_cast<int>(deleted.size()), 0, [&] {
    AddUndo<TDeleteSelectedUndo>(this, CaretX, CaretY, deleted, Selection(), position);
    if (SelBegY == SelEndY) {
      std::string line = FLines->GetLineText(SelBegY);
      // The start is raised to 0 just as in SelectedText, so exactly the characters put into the
      // undo record are erased.
      line.erase(static_cast<size_t>(std::max(begin, 0)), deleted.size());
      FLines->PutLineTextQuiet(SelBegY, line);
    } else {
      ReplaceTextQuiet(position, static_cast<int>(deleted.size()), std::string());
    }
  });
  const TCaretPos caret = OffsetToCaret(position);
  PlaceCaret(caret.X, caret.Y);
  edit.Refresh();
}

std::string TCustomMemoEx::NormalizeLineBreaks(std::string Text, UINT CodePage) {
  TLeadBytes lead{};
  return ::NormalizeLineBreaks(std::move(Text), LeadBytesOf(CodePage, lead) ? &lead : nullptr);
}

void TCustomMemoEx::InsertTextBlock(std::string T) {
  InsertNormalizedBlock(NormalizeLineBreaks(std::move(T), FCodePage.Id()));
}

void TCustomMemoEx::InsertNormalizedBlock(std::string_view T) {
  TIncomingText text(T, TIntakeRules(), nullptr);
  InsertIncomingBlock(text);
}

void TCustomMemoEx::InsertIncomingBlock(TIncomingText& T) {
  TEditTransaction edit(*this, 0);
  {
    TEditTransaction block(*this, TEditTransaction::Locked);
    // A handler gets a text of its own to change; without one the block goes into the
    // store from where it lies (a paste's, from the clipboard's memory), put right on
    // its way in.
    if (OnTextInsert) {
      std::string handed = T.Text();
      // Called before the deletion, so the handler still finds the old selection and text. If it
      // empties the text, only the deletion remains.
      OnTextInsert(this, handed);
      DeleteSelection();
      InsertViewAtCaret(handed);
    } else {
      DeleteSelection();
      InsertIncomingAtCaret(T);
    }
  }
  VertScrollBar->SetValue(2, TopLine);
}

void TCustomMemoEx::ReplaceSelection(const std::string& T) {
  TEditTransaction edit(*this, TEditTransaction::Replacing);
  DeleteSelection();
  if (T.empty()) return;
  InsertTextAtCaret(T);
  SetHasSelection(true);
  // SelBegX and SelBegY must still mark where the deleted text began, which is where the new one
  // starts.
  SetSelectionStart(1 + CaretToOffset(ClampToLineEnd(SelBegX, SelBegY), SelBegY));
  // Has to come last, since SetSelectionStart ends with a length of 0 and so with no selection.
  SetSelectionLength(static_cast<int>(T.size()));
}
