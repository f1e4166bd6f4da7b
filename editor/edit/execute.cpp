// The frame every editor command runs in, compound undo groups, and the undo entry points.
#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"

void TCustomMemoEx::ExecuteCommand(TEditCommand Command) {
  TCommandState state{CaretX, CaretY, true};
  UpdateCaret(false);
  try {
    if (MacroRecording && CompoundDepth == 0 && Command != mcRecordMacro && Command != mcBeginCompound) {
      MacroBuffer += static_cast<char>(Command & 0xFF);
      MacroBuffer += static_cast<char>(Command >> 8);
    }
    try {
      PerformCommand(Command, state);
      if (state.UseCaretUndo)
        MoveCaret(state.X, state.Y);
      else
        PlaceCaret(state.X, state.Y);
    } catch (const EComplete&) {
      // The command placed the caret itself.
    }
  } catch (...) {
    UpdateCaret(true);
    throw;
  }
  UpdateCaret(true);
}

// Thin dispatch: each group of commands lives in its own file. A number no group knows
// does nothing beyond the frame, which leaves the caret where it is.
void TCustomMemoEx::PerformCommand(TEditCommand Command, TCommandState& State) {
  if (Command < 256) {
    PerformCharCommand(Command, State);
    return;
  }
  if (PerformMovementCommand(Command, State)) return;
  if (PerformClipboardCommand(Command, State)) return;
  if (PerformEditingCommand(Command, State)) return;
  if (PerformTabCommand(Command, State)) return;
  PerformMacroCommand(Command, State);
}

void TCustomMemoEx::BeginCompound() {
  ++CompoundDepth;
  AddUndo<TBeginCompoundUndo>(this);
}

void TCustomMemoEx::EndCompound() {
  AddUndo<TEndCompoundUndo>(this);
  --CompoundDepth;
}

void TCustomMemoEx::ClearUndo() { FUndoBuffer->Clear(); }

void TCustomMemoEx::AddReLineUndo(int x, int y, const std::string& text) {
  AddUndo<TReLineUndo>(this, text, x, y);
}
