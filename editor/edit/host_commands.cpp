// The commands that hand the selection to the host or insert what the host supplies, each
// through its event; an event that is not set makes its commands do nothing.
#include "editor/edit/commands.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformHostCommand(TEditCommand Command, TCommandState&) {
  if (Command >= mcInsertMacro && Command < mcInsertMacro + 36) {
    InsertMacroCommand(Command - mcInsertMacro);
    return true;
  }
  if (Command >= mcBlockOperation && Command < mcBlockOperation + 26) {
    if (OnBlockOperation && HasSelection)
      // The new text is selected; the frame moves the caret back to where it stood.
      ReplaceSelection(OnBlockOperation(this, Command - mcBlockOperation, SelectedText()));
    return true;
  }
  if (Command == mcSaveBlock) {
    if (HasSelection && OnSaveBlock) OnSaveBlock(this, SelectedText());
    return true;
  }
  if (Command != mcInsertBlock) return false;
  if (!OnInsertBlock) return true;
  std::string text;
  if (OnInsertBlock(this, text)) InsertTextBlock(text);
  Complete();
}

void TCustomMemoEx::InsertMacroCommand(int MacroID) {
  if (!OnInsertMacro) return;
  const std::string text = OnInsertMacro(this, MacroID);
  // An empty text ends the command with the caret as it is.
  if (!text.empty()) InsertTextBlock(text);
  Complete();
}
