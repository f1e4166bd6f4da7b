// The ten bookmarks: set or clear one at the caret, go to one.
#include "editor/edit/commands.h"
#include "editor/memo_ex.h"

bool TCustomMemoEx::PerformBookmarkCommand(TEditCommand Command, TCommandState& State) {
  if (Command >= mcSetBookmark0 && Command <= mcSetBookmark0 + 9) {
    BookmarkAction(Command - mcSetBookmark0, true);
    return true;
  }
  if (Command >= mcGotoBookmark0 && Command <= mcGotoBookmark0 + 9) {
    BookmarkAction(Command - mcGotoBookmark0, false);
    // The frame leaves the caret where the bookmark put it.
    State.X = CaretX;
    State.Y = CaretY;
    return true;
  }
  return false;
}
