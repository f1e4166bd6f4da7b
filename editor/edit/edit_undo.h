#pragma once
// Records that revert text edits. Each keeps what its edit inserted or removed and where;
// undoing one takes over the run of older records of its kind that continue the same edit
// and reverts the run in one text operation. Made by constructing them: the constructor
// hands the record to the editor's undo buffer (see AddUndo).
#include <string>
#include <string_view>
#include <utility>

#include "editor/edit/undo_buffer.h"

// All that an insert record keeps of its text: its length and whether it holds a CR.
struct TTextExtent {
  int Length = 0;
  bool LineBreak = false;
};

// Text inserted at (CaretX, CaretY): typing, InsertTextAtCaret, the inserting commands.
// An inserted text is not kept: undoing it removes as many characters as it had, and there
// is no redo. So a pasted block costs its record nothing, and undoing it needs no memory
// for the text it removes. The delete records below keep their text in Text.
class TInsertUndo : public TCaretUndo {
 public:
  TInsertUndo(TCustomMemoEx* editor, std::string_view text, int caretX, int caretY,
              TUndoKind kind = TUndoKind::TInsertUndo);
  // The same record from the text's extent, for an edit that knows it without building the
  // text (joined paragraphs: no copy of them only to be measured).
  TInsertUndo(TCustomMemoEx* editor, TTextExtent text, int caretX, int caretY,
              TUndoKind kind = TUndoKind::TInsertUndo);
  std::string Text;         // the deleted text of the delete records; empty for an insertion
  int TextLength = 0;       // the length of the text inserted or deleted
  bool LineBreak = false;   // whether that text holds a CR
  int TextOffset = 0;       // text offset of (CaretX, CaretY) when the record was made
  int ParagraphColumn = 0;  // column of (CaretX, CaretY) inside its paragraph
  // The record's position set to (X, Y) of the text as it is now, for a record that is made
  // before its change (so that it never lacks one) but stands where the change leaves it.
  void MoveTo(int caretX, int caretY);
  void Undo() override;
};

// Line breaks or blanks added to make the caret position exist (ExtendToCaret).
using TReLineUndo = TUndoKindOf<TInsertUndo, TUndoKind::TReLineUndo>;

// The blanks of a tab.
using TInsertTabUndo = TUndoKindOf<TInsertUndo, TUndoKind::TInsertTabUndo>;

// Text deleted at (CaretX, CaretY), which the deletion did not move (forward delete, the
// joining of paragraphs, auto-change). Its kind TDeleteTrailUndo (trailing blanks removed,
// undone with the records around it) has no maker.
class TDeleteUndo : public TInsertUndo {
 public:
  TDeleteUndo(TCustomMemoEx* editor, std::string text, int caretX, int caretY,
              TUndoKind kind = TUndoKind::TDeleteUndo);
  // The same record for a text its caller built around a line break (LineBreak: whether it
  // holds a CR), which is then not searched for one.
  TDeleteUndo(TCustomMemoEx* editor, std::string text, bool lineBreak, int caretX, int caretY,
              TUndoKind kind = TUndoKind::TDeleteUndo);
  void Undo() override;
};

// Text deleted before (CaretX, CaretY), the caret after the deletion (Backspace).
class TBackspaceUndo : public TDeleteUndo {
 public:
  TBackspaceUndo(TCustomMemoEx* editor, std::string text, int caretX, int caretY,
                 TUndoKind kind = TUndoKind::TBackspaceUndo)
      : TDeleteUndo(editor, std::move(text), caretX, caretY, kind) {}
  void Undo() override;
};

// A selection deleted: its text, the selection as it was and the offset of its first
// character; (CaretX, CaretY) is the caret before the deletion.
class TDeleteSelectedUndo : public TDeleteUndo {
 public:
  TDeleteSelectedUndo(TCustomMemoEx* editor, int caretX, int caretY, const std::string& text,
                      const TSelection& selection, int selOffset,
                      TUndoKind kind = TUndoKind::TDeleteSelectedUndo);
  TSelection Selection;
  int SelOffset;
  void Undo() override;

 protected:
  void Rewrapped(const TEditorStrings& Lines) override;

 private:
  TWrapFreeSelection FSelection;  // Selection, as a re-wrap leaves it
};

// A character typed over OldText (empty at the end of a line) in overwrite mode.
class TOverwriteUndo : public TCaretUndo {
 public:
  TOverwriteUndo(TCustomMemoEx* editor, int caretX, int caretY, const std::string& oldText,
                 const std::string& newText, TUndoKind kind = TUndoKind::TOverwriteUndo);
  std::string OldText;
  std::string NewText;
  int TextOffset = 0;  // text offset of (CaretX, CaretY) when the record was made
  void Undo() override;
};

// OldText at the 1-based positions StartPos up to EndPos (exclusive) replaced by NewText
// (completion); (CaretX, CaretY) is the caret before the replacement.
class TReplaceUndo : public TCaretUndo {
 public:
  TReplaceUndo(TCustomMemoEx* editor, int caretX, int caretY, int startPos, int endPos,
               const std::string& oldText, const std::string& newText,
               TUndoKind kind = TUndoKind::TReplaceUndo);
  int StartPos, EndPos;
  std::string OldText, NewText;
  void Undo() override;
};
