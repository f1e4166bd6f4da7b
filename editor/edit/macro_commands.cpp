// Keyboard macros: recording on and off, and playing the last one recorded.
#include "editor/edit/commands.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformMacroCommand(TEditCommand Command, TCommandState&) {
  if (Command == mcPlayMacro) {
    // The played commands placed the caret.
    PlayMacro(LastMacro);
    Complete();
  }
  if (Command != mcRecordMacro) return false;
  if (MacroRecording) {
    MacroRecording = false;
    LastMacro = MacroBuffer;
  } else {
    MacroBuffer.clear();
    MacroRecording = true;
  }
  StatusChanged();
  return true;
}
