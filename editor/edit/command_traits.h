#pragma once
// What the command frame knows of every editor command, stated once for all of them:
// whether the command changes the text (a read-only editor then skips it, and the frame
// leaves the caret where it is) and whether a macro being recorded takes it. No windows.h.
#include <cstdint>

#include "editor/edit/commands.h"

struct TCommandTraits {
  bool ChangesText = false;  // edits the text itself (not through other commands it runs)
  bool Recorded = true;      // appended to the macro being recorded
  // Read-only allows what leaves the text alone: moves, selection, copy, the insert mode,
  // bookmarks, grouping, macros and handing the selection to the host.
  constexpr bool AllowedReadOnly() const { return !ChangesText; }
};

constexpr TCommandTraits CommandTraits(uint16_t Command) {
  constexpr TCommandTraits edits{true, true}, leaves{false, true}, unrecorded{false, false};
  if (Command < 256) return edits;  // typing a character
  if (Command >= mcInsertMacro && Command < mcInsertMacro + 36) return edits;
  if (Command >= mcBlockOperation && Command < mcBlockOperation + 26) return edits;
  switch (Command) {
    case mcBreakLine:
    case mcBackspace:
    case mcDelete:
    case mcTab:
    case mcBackTab:
    case mcIndentBlock:
    case mcUnindentBlock:
    case mcDeleteSelection:
    case mcCut:
    case mcPaste:
    case mcDeleteLine:
    case mcDeleteWord:
    case mcDeleteWordLeft:
    case mcUpperCaseBlock:
    case mcLowerCaseBlock:
    case mcToggleCaseBlock:
    case mcUndo:
    case mcRedo:
    case mcCompleteIdentifier:
    case mcCompleteTemplate:
    case mcInsertBlock: return edits;
    // Recording starts or stops with this one; a compound group records nothing inside it.
    case mcRecordMacro:
    case mcBeginCompound: return unrecorded;
    // Every other number, the unlisted ones included: a played macro's commands are
    // checked each on its own.
    default: return leaves;
  }
}
