/*
 * Maps an undo kind to its enumerator's spelling in one switch, which the stream printer reuses,
 * so both outputs agree.
 */
#pragma once
// The undo kinds by name, for the tests' record lists and failure messages.
#include <ostream>

#include "editor/edit/undo_buffer.h"

// The results are string literals, so callers may keep the pointer and must not free it.
inline const char* KindName(TUndoKind kind) {
  switch (kind) {
    case TUndoKind::TCaretUndo: return "TCaretUndo";
    case TUndoKind::TSelectUndo: return "TSelectUndo";
    case TUndoKind::TUnselectUndo: return "TUnselectUndo";
    case TUndoKind::TBeginCompoundUndo: return "TBeginCompoundUndo";
    case TUndoKind::TEndCompoundUndo: return "TEndCompoundUndo";
    case TUndoKind::TInsertUndo: return "TInsertUndo";
    case TUndoKind::TReLineUndo: return "TReLineUndo";
    case TUndoKind::TInsertTabUndo: return "TInsertTabUndo";
    case TUndoKind::TOverwriteUndo: return "TOverwriteUndo";
    case TUndoKind::TDeleteUndo: return "TDeleteUndo";
    case TUndoKind::TDeleteTrailUndo: return "TDeleteTrailUndo";
    case TUndoKind::TBackspaceUndo: return "TBackspaceUndo";
    case TUndoKind::TReplaceUndo: return "TReplaceUndo";
    case TUndoKind::TDeleteSelectedUndo: return "TDeleteSelectedUndo";
  }
  // Reached by a value without a case above; a new kind prints as "?" until it gets one.
  return "?";
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TUndoKind.
inline void PrintTo(TUndoKind kind, std::ostream* out) { *out << KindName(kind); }
