// Typed characters in insert and overwrite mode, case conversion, automatic word replacement.
#include "editor/memo_ex.h"

void TCustomMemoEx::PerformCharCommand(TEditCommand, TCommandState&) {}
