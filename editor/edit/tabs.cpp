// Tabs and indentation: tab stops, smart tab, back tab, block indent and unindent.
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformTabCommand(TEditCommand, TCommandState&) { return false; }
