// Undo, grouping, bookmark, completion, macro and host-event commands.
#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformMacroCommand(TEditCommand Command, TCommandState& State) {
  if (Command >= mcSetBookmark0 && Command <= mcSetBookmark0 + 9) {
    BookmarkAction(Command - mcSetBookmark0, true);
    return true;
  }
  if (Command >= mcGotoBookmark0 && Command <= mcGotoBookmark0 + 9) {
    BookmarkAction(Command - mcGotoBookmark0, false);
    // The frame leaves the caret where the bookmark put it.
    State.X = CaretX;
    State.Y = CaretY;
    return true;
  }
  if (Command >= mcInsertMacro && Command < mcInsertMacro + 36) {
    InsertMacroCommand(Command - mcInsertMacro);
    return true;
  }
  if (Command >= mcBlockOperation && Command < mcBlockOperation + 26) {
    if (!FReadOnly && OnBlockOperation && HasSelection)
      // The new text is selected; the frame moves the caret back to where it stood.
      ReplaceSelection(OnBlockOperation(this, Command - mcBlockOperation, SelectedText()));
    return true;
  }
  switch (Command) {
    case mcUndo:
      if (FReadOnly) return true;
      // The undo records placed the caret.
      FUndoBuffer->Undo();
      Complete();
    case mcRedo:
      if (!FReadOnly) FUndoBuffer->Redo();
      return true;
    case mcBeginCompound: BeginCompound(); return true;
    case mcEndCompound: EndCompound(); return true;
    case mcBeginUpdate: BeginUpdate(); return true;
    case mcEndUpdate: EndUpdate(); return true;
    case mcCompleteIdentifier:
    case mcCompleteTemplate:
      if (FReadOnly) return true;
      Completion().DoCompletion(Command == mcCompleteIdentifier ? cmIdentifiers : cmTemplates);
      Complete();
    case mcRecordMacro:
      if (MacroRecording) {
        MacroRecording = false;
        LastMacro = MacroBuffer;
      } else {
        MacroBuffer.clear();
        MacroRecording = true;
      }
      StatusChanged();
      return true;
    case mcPlayMacro: PlayMacro(LastMacro); Complete();
    case mcSaveBlock:
      if (HasSelection && OnSaveBlock) OnSaveBlock(this, SelectedText());
      return true;
    case mcInsertBlock:
      if (FReadOnly || !OnInsertBlock) return true;
      {
        std::string text;
        if (OnInsertBlock(this, text)) InsertTextBlock(text);
      }
      Complete();
    default: return false;
  }
}

void TCustomMemoEx::InsertMacroCommand(int MacroID) {
  if (FReadOnly || !OnInsertMacro) return;
  const std::string text = OnInsertMacro(this, MacroID);
  // An empty text ends the command with the caret as it is.
  if (!text.empty()) InsertTextBlock(text);
  Complete();
}
