// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformClipboardCommand(TEditCommand, TCommandState&) { return false; }
