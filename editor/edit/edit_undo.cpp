#include "editor/edit/edit_undo.h"

#include <algorithm>
#include <utility>

#include "editor/text/document.h"

namespace {

// Takes the run of records of newest's kind that ends at newest (the buffer's
// current record), as long as continues(older, newer) says the older record's edit runs on
// into the newer one's; take(record) sees each record, newest first. The buffer's Position
// is left at the oldest record taken, which is returned. A run of edits at unrelated places
// (nothing recorded between them) is reverted by the buffer's walk piece by piece.
template <class T, class Continues, class Take>
T& CollectRun(T& newest, Continues continues, Take take) {
  TUndoBuffer& buffer = *newest.OwnerBuffer();
  T* oldest = &newest;
  take(newest);
  for (--buffer.Position; buffer.Position > buffer.Floor; --buffer.Position) {
    TUndo* record = buffer.Items(buffer.Position);
    if (record->Kind != newest.Kind) break;  // a record of newest's kind is a T
    T& older = static_cast<T&>(*record);
    older.FollowWrap();
    if (!continues(older, *oldest)) break;
    take(older);
    oldest = &older;
  }
  ++buffer.Position;
  return *oldest;
}

int Length(std::string_view text) { return static_cast<int>(text.size()); }

TTextExtent ExtentOf(std::string_view text) {
  return {Length(text), text.find('\r') != std::string_view::npos};
}

}  // namespace

// ---- insert records

TInsertUndo::TInsertUndo(TCustomMemoEx* editor, std::string_view text, int caretX, int caretY, TUndoKind kind)
    : TInsertUndo(editor, ExtentOf(text), caretX, caretY, kind) {}

TInsertUndo::TInsertUndo(TCustomMemoEx* editor, TTextExtent text, int caretX, int caretY, TUndoKind kind)
    : TCaretUndo(editor, caretX, caretY, kind), TextLength(text.Length), LineBreak(text.LineBreak) {
  const TTextPosition position = TextPositionOf(editor->Lines(), caretX, caretY);
  TextOffset = position.TextOffset;
  ParagraphColumn = position.ParagraphColumn;
}

void TInsertUndo::MoveTo(int caretX, int caretY) {
  SetCaret(caretX, caretY);
  const TTextPosition position = TextPositionOf(Editor->Lines(), caretX, caretY);
  TextOffset = position.TextOffset;
  ParagraphColumn = position.ParagraphColumn;
}

void TInsertUndo::Undo() {
  int inserted = 0;
  bool lineBreak = false;
  TInsertUndo& oldest = CollectRun(
      *this,
      [](const TInsertUndo& older, const TInsertUndo& newer) {
        return older.TextOffset + older.TextLength == newer.TextOffset;
      },
      [&](const TInsertUndo& record) {
        inserted += record.TextLength;
        lineBreak = lineBreak || record.LineBreak;
      });
  TEditorStrings& lines = Editor->Lines();
  if (!lineBreak) {
    // Inside one paragraph.
    const int paragraph = lines.LocateLine(oldest.CaretY).Paragraph;
    if (paragraph >= 0) {
      // Quietly: the buffer repaints and notifies after its walk. The store's own
      // notification would drop the selection that a record of the same step (a deleted
      // selection before filler blanks) has just brought back.
      lines.ReplaceInParagraphQuiet(paragraph, oldest.ParagraphColumn, inserted, {});
    }
  } else {
    Editor->ReplaceTextQuiet(oldest.TextOffset, inserted, std::string());
  }
  oldest.FollowWrap();
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

// ---- delete records

TDeleteUndo::TDeleteUndo(TCustomMemoEx* editor, std::string text, int caretX, int caretY, TUndoKind kind)
    : TInsertUndo(editor, text, caretX, caretY, kind) {
  Text = std::move(text);
}

TDeleteUndo::TDeleteUndo(TCustomMemoEx* editor, std::string text, bool lineBreak, int caretX, int caretY,
                         TUndoKind kind)
    : TInsertUndo(editor, TTextExtent{Length(text), lineBreak}, caretX, caretY, kind) {
  Text = std::move(text);
}

void TDeleteUndo::Undo() {
  std::string deleted;
  CollectRun(
      *this,
      [](const TDeleteUndo& older, const TDeleteUndo& newer) { return older.TextOffset == newer.TextOffset; },
      [&](const TDeleteUndo& record) { deleted.insert(0, record.Text); });
  // The newest record's text position, taken when it was made: a forward deletion moves
  // no text before it, while its visual line may have been wrapped differently since.
  const int position = TextOffset;
  Editor->ReplaceTextQuiet(position, 0, deleted);
  const TCaretPos caret = Editor->OffsetToCaret(position);
  Editor->PlaceCaret(caret.X, caret.Y);
}

void TBackspaceUndo::Undo() {
  std::string deleted;
  CollectRun(
      *this,
      [](const TBackspaceUndo& older, const TBackspaceUndo& newer) {
        return newer.TextOffset + newer.TextLength == older.TextOffset;
      },
      [&](const TBackspaceUndo& record) { deleted += record.Text; });
  const int position = Editor->CaretToOffset(CaretX, CaretY);
  Editor->ReplaceTextQuiet(position, 0, deleted);
  const TCaretPos caret = Editor->OffsetToCaret(position + Length(deleted));
  Editor->PlaceCaret(caret.X, caret.Y);
}

TDeleteSelectedUndo::TDeleteSelectedUndo(TCustomMemoEx* editor, int caretX, int caretY,
                                         const std::string& text, const TSelection& selection, int selOffset,
                                         TUndoKind kind)
    : TDeleteUndo(editor, text, caretX, caretY, kind),
      Selection(selection),
      SelOffset(selOffset),
      FSelection(WrapFreeSelectionOf(editor->Lines(), selection)) {}

void TDeleteSelectedUndo::Rewrapped(const TEditorStrings& Lines) {
  PutWrapFreeSelection(Lines, FSelection, Selection);
}

void TDeleteSelectedUndo::Undo() {
  std::string deleted;
  TDeleteSelectedUndo& oldest = CollectRun(
      *this,
      [](const TDeleteSelectedUndo& older, const TDeleteSelectedUndo& newer) {
        return older.SelOffset == newer.SelOffset;
      },
      [&](const TDeleteSelectedUndo& record) { deleted.insert(0, record.Text); });
  Editor->ReplaceTextQuiet(SelOffset, 0, deleted);
  FollowWrap();
  oldest.FollowWrap();
  PutBackSelectionEnds(*Editor, Selection);
  Editor->SetHasSelection(!oldest.Text.empty());
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

// ---- overwrite and replace records

TOverwriteUndo::TOverwriteUndo(TCustomMemoEx* editor, int caretX, int caretY, const std::string& oldText,
                               const std::string& newText, TUndoKind kind)
    : TCaretUndo(editor, caretX, caretY, kind), OldText(oldText), NewText(newText) {
  TextOffset = TextPositionOf(editor->Lines(), caretX, caretY).TextOffset;
}

void TOverwriteUndo::Undo() {
  std::string oldText, newText;
  TOverwriteUndo& oldest = CollectRun(
      *this,
      [](const TOverwriteUndo& older, const TOverwriteUndo& newer) {
        return older.TextOffset + Length(older.NewText) == newer.TextOffset;
      },
      [&](const TOverwriteUndo& record) {
        oldText.insert(0, record.OldText);
        newText.insert(0, record.NewText);
      });
  Editor->ReplaceTextQuiet(oldest.TextOffset, Length(newText), oldText);
  oldest.FollowWrap();
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

TReplaceUndo::TReplaceUndo(TCustomMemoEx* editor, int caretX, int caretY, int startPos, int endPos,
                           const std::string& oldText, const std::string& newText, TUndoKind kind)
    : TCaretUndo(editor, caretX, caretY, kind),
      StartPos(startPos),
      EndPos(endPos),
      OldText(oldText),
      NewText(newText) {}

void TReplaceUndo::Undo() {
  Editor->ReplaceTextQuiet(StartPos - 1, Length(NewText), OldText);
  FollowWrap();
  Editor->PlaceCaret(CaretX, CaretY);
}
