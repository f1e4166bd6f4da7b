// Undo and redo, and the grouping and update commands that compound commands are made of.
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformUndoCommand(TEditCommand Command, TCommandState&) {
  if (Command == mcUndo) {
    // The undo records placed the caret.
    FUndoBuffer->Undo();
    Complete();
  }
  switch (Command) {
    case mcRedo: FUndoBuffer->Redo(); return true;
    case mcBeginCompound: BeginCompound(); return true;
    case mcEndCompound:
      // Only a group that is open, and that a command opened (not a playback's own), ends.
      if (CompoundDepth > FGroupFloor) EndCompound();
      return true;
    case mcBeginUpdate: BeginUpdate(); return true;
    case mcEndUpdate: EndUpdate(); return true;
    default: return false;
  }
}
