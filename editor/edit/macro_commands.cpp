// Undo, grouping, bookmark, completion, macro and host-event commands.
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformMacroCommand(TEditCommand, TCommandState&) { return false; }
