// Keyboard macros: recording on and off, and playing the last one recorded.
#include <new>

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
    // Stopping needs no memory: without room for a copy the buffer itself is the last macro.
    try {
      LastMacro = MacroBuffer;
    } catch (const std::bad_alloc&) {
      LastMacro.swap(MacroBuffer);
    }
    MacroRecording = false;
  } else {
    MacroBuffer.clear();
    MacroRecording = true;
  }
  StatusChanged();
  return true;
}
