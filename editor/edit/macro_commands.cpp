// Keyboard macros: recording on and off, what the frame records, and playing the last one
// recorded. The macro state is written here only.
#include <new>
#include <utility>

#include "editor/edit/commands.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformMacroCommand(TEditCommand Command, TCommandState&) {
  if (Command == mcPlayMacro) {
    // The played commands placed the caret.
    PlayMacro(LastMacro);
    Complete();
  }
  if (Command != mcRecordMacro) return false;
  if (FMacro.Recording) {
    // Stopping needs no memory: without room for a copy the buffer itself is the last macro.
    try {
      FMacro.Last = FMacro.Buffer;
    } catch (const std::bad_alloc&) {
      FMacro.Last.swap(FMacro.Buffer);
    }
    FMacro.Recording = false;
  } else {
    FMacro.Buffer.clear();
    FMacro.Recording = true;
  }
  StatusChanged();
  return true;
}

void TCustomMemoEx::ReserveMacroRoom() { FMacro.Buffer.reserve(FMacro.Buffer.size() + 2); }

void TCustomMemoEx::RecordMacroCommand(TEditCommand Command) {
  FMacro.Buffer.append({static_cast<char>(Command & 0xFF), static_cast<char>(Command >> 8)});
}

void TCustomMemoEx::PutMacroState(TMacroState& Value) {
  // (swaps need no memory)
  std::swap(FMacro.Recording, Value.Recording);
  FMacro.Buffer.swap(Value.Buffer);
  FMacro.Last.swap(Value.Last);
}
