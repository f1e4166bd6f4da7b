// Editing commands: Enter, Backspace, Delete, word and line deletion, block case, clipboard.
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformEditingCommand(TEditCommand, TCommandState&) { return false; }
