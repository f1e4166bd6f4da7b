// Caret movement and selection commands.
#include <algorithm>
#include <array>

#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"
#include "editor/text/words.h"
#include "editor/view/scroll_bar.h"
#include "platform/scope_guard.h"

namespace {

// A word move that sets the caret directly and runs itself again from there first records
// the caret where it stood: the repeated run records only from the position set, and undoing
// it alone would leave the caret there. A plain move to the right drops the selection first
// (its repeated run would drop it anyway), so that its undo steps are those of any plain
// move: the caret, then the selection. A selecting move to the right records the selection
// with the caret (none: an empty one at the caret), in the kind of record its repeated run
// adds, so that one undo step takes back the whole move. A move to the left has already
// extended or dropped the selection.
void RecordCaretBeforeRepeat(TCustomMemoEx& memo, TEditCommand command) {
  const int x = memo.CaretX, y = memo.CaretY;
  if (command != mcSelWordRight) {
    if (command == mcWordRight) memo.ClearSelection();
    AddUndo<TCaretUndo>(&memo, x, y);
  } else if (memo.HasSelection) {
    AddUndo<TSelectUndo>(&memo, x, y, memo.Selection());
  } else {
    AddUndo<TSelectUndo>(&memo, x, y,
                         TSelection{.BegX = x, .BegY = y, .EndX = x, .EndY = y, .Block = memo.SelBlock});
  }
}
}  // namespace

// ---- the commands

bool TCustomMemoEx::PerformMovementCommand(TEditCommand Command, TCommandState& State) {
  if (Command == mcSelectAll) {
    // Other commands, as one undo step, placed the caret; the lock and the group are
    // closed however they end.
    RunGrouped({mcEditorTop, mcSelEditorBottom});
    Complete();
  }
  switch (Command) {
    case mcLeft:
    case mcRight:
    case mcSelLeft:
    case mcSelRight: MoveSideways(Command, State); return true;
    case mcUp:
    case mcDown:
    case mcSelUp:
    case mcSelDown: MoveUpDown(Command, State); return true;
    case mcWordLeft:
    case mcSelWordLeft: MoveWordLeft(Command, State); return true;
    case mcWordRight:
    case mcSelWordRight: MoveWordRight(Command, State); return true;
    case mcSelectWord: SelectWordAtCaret(State); return true;
    case mcWindowTop:
    case mcWindowBottom:
      State.Y = Command == mcWindowTop ? TopLine : TopLine + VisibleLineCount - 1;
      // A window taller than the text ends at its last line, whose length then limits the
      // column (the caret would otherwise stand beyond the end of the last line).
      if (!CursorBeyondEOF) State.Y = std::min(State.Y, std::max(FLines->VisualLineCount() - 1, 0));
      State.X = KeepInsideLine(State.X, State.Y);
      ClearSelection();
      return true;
    case mcPageUp:
    case mcPageDown:
      ScrollPage(Command == mcPageUp ? -1 : 1, State);
      ClearSelection();
      return true;
    case mcSelPageUp:
    case mcSelPageDown: SelectPage(Command == mcSelPageUp ? -1 : 1, State); return true;
    case mcLineStart:
    case mcLineEnd:
    case mcEditorTop:
    case mcEditorBottom:
    case mcSelLineStart:
    case mcSelLineEnd:
    case mcSelEditorTop:
    case mcSelEditorBottom: MoveToEnd(Command, State); return true;
    case mcScrollUp:
    case mcScrollDown:
    case mcScrollPageUp:
    case mcScrollPageDown: ScrollKeepingCaret(Command, State); return true;
    default: return false;
  }
}

// ---- helpers

int TCustomMemoEx::LineLength(int Y) const {
  return IsLineValid(Y) ? static_cast<int>(FLines->GetLineText(Y).size()) : 0;
}

std::string TCustomMemoEx::LineTextOrEmpty(int Y) const {
  return IsLineValid(Y) ? FLines->GetLineText(Y) : std::string();
}

int TCustomMemoEx::KeepInsideLine(int X, int Y, TNoLine NoLine) const {
  if (CursorBeyondEOL) return X;
  if (!IsLineValid(Y)) return NoLine == TNoLine::LineStart ? 0 : X;
  return std::min(X, LineLength(Y));
}

// ---- column and line moves

void TCustomMemoEx::MoveSideways(TEditCommand Command, TCommandState& State) {
  const bool left = Command == mcLeft || Command == mcSelLeft;
  const bool selecting = Command == mcSelLeft || Command == mcSelRight;
  if (selecting && !HasSelection) ExtendTo(State, State.X, State.Y);
  State.X += left ? -1 : 1;
  if (!CursorBeyondEOL && IsLineValid(State.Y)) {
    // Without room beyond the line end, a move off either end wraps to the next line.
    const int step = left && State.X < 0 ? -1 : !left && State.X > LineLength(State.Y) ? 1 : 0;
    if (step != 0 && IsLineValid(State.Y + step)) {
      State.Y += step;
      State.X = left ? LineLength(State.Y) : 0;
    }
  }
  State.X = KeepInsideLine(State.X, State.Y, TNoLine::LineStart);
  if (selecting)
    ExtendTo(State, State.X, State.Y);
  else
    ClearSelection();
}

void TCustomMemoEx::MoveUpDown(TEditCommand Command, TCommandState& State) {
  const bool up = Command == mcUp || Command == mcSelUp;
  const bool selecting = Command == mcSelUp || Command == mcSelDown;
  // The line count itself rather than the scroll range last set: inside a locked edit (a
  // macro playing) the range lags behind lines that were just added.
  const int lineCount = std::max(FLines->VisualLineCount(), 1);
  if (up ? State.Y <= 0 : State.Y >= lineCount - 1 && !CursorBeyondEOF) return;
  if (selecting && !HasSelection) ExtendTo(State, State.X, State.Y);
  State.Y += up ? -1 : 1;
  State.X = KeepInsideLine(State.X, State.Y);
  if (selecting)
    ExtendTo(State, State.X, State.Y);
  else
    ClearSelection();
}

// ---- word moves

void TCustomMemoEx::MoveWordLeft(TEditCommand Command, TCommandState& State) {
  if (FLines->VisualLineCount() == 0) return;
  // Below the text (CursorBeyondEOF) the caret's line counts as an empty one.
  const std::string line = LineTextOrEmpty(State.Y);
  State.X = std::min(State.X, static_cast<int>(line.size()));
  if (State.X == 0) {
    // From the line start to the end of the line above; the selection stays as it is.
    if (State.Y > 0) {
      --State.Y;
      State.X = LineLength(State.Y);
    }
    return;
  }
  const bool selecting = Command == mcSelWordLeft;
  if (selecting && !HasSelection) ExtendTo(State, CaretX, CaretY);
  bool found = false;
  for (int i = State.X - 1; i >= 0; --i) {
    const bool delimiter = IsWordDelimiter(static_cast<unsigned char>(line[static_cast<size_t>(i)]));
    if (!found) {
      found = !delimiter;
    } else if (delimiter) {
      State.X = i + 1;
      break;
    }
  }
  if (State.X == CaretX) State.X = 0;
  if (selecting)
    ExtendTo(State, State.X, State.Y);
  else
    ClearSelection();
  if (!found && State.X == 0 && State.Y > 0) {
    // Only delimiters before the caret: go on to the end of the line above.
    RecordCaretBeforeRepeat(*this, Command);
    SetCaretForRepeat(0, CaretY);
    ExecuteCommand(Command);
    Complete();
  }
}

void TCustomMemoEx::MoveWordRight(TEditCommand Command, TCommandState& State) {
  if (FLines->VisualLineCount() == 0) return;
  const std::string line = LineTextOrEmpty(State.Y);
  const int length = static_cast<int>(line.size());
  if (State.X >= length) {
    // From the line end to the next line's start, and on to its first word when the line
    // starts with a blank; the selection stays as it is.
    if (State.Y >= FLines->VisualLineCount() - 1) return;
    ++State.Y;
    State.X = 0;
    const std::string next = FLines->GetLineText(State.Y);
    if (!next.empty() && next[0] == ' ') {
      RecordCaretBeforeRepeat(*this, Command);
      SetCaretForRepeat(0, State.Y);
      ExecuteCommand(Command);
      Complete();
    }
    return;
  }
  const bool selecting = Command == mcSelWordRight;
  if (selecting && !HasSelection) ExtendTo(State, CaretX, CaretY);
  bool found = false;
  for (int i = State.X; i < length; ++i) {
    const bool delimiter = IsWordDelimiter(static_cast<unsigned char>(line[static_cast<size_t>(i)]));
    if (!found) {
      found = delimiter;
    } else if (!delimiter) {
      State.X = i;
      break;
    }
  }
  if (State.X == CaretX) State.X = length;
  if (selecting)
    ExtendTo(State, State.X, State.Y);
  else
    ClearSelection();
}

void TCustomMemoEx::SelectWordAtCaret(TCommandState& State) {
  if (HasSelection || !IsLineValid(State.Y)) return;
  const int end = SelectWordAt(State.X, State.Y);
  if (end < 0) return;
  // Selected: the frame places the caret without an undo record.
  State.UseCaretUndo = false;
  State.X = end;
}

int TCustomMemoEx::SelectWordAt(int X, int Y, int Hidden) {
  // The blank appended makes a caret just behind the line's last word find that word.
  const TWordAt word = GetWordAt(FLines->GetLineText(Y) + ' ', X + 1 + Hidden);
  if (word.Word.empty()) return -1;
  SelectTo(word.WordStart - 1, Y);
  SelectTo(word.WordEnd - 1, Y);
  return word.WordEnd - 1 - Hidden;
}

// ---- page moves

void TCustomMemoEx::ScrollPage(int Direction, TCommandState& State) {
  ScrollViewBy(Direction * VertScrollBar->LargeChange);
  State.Y += Direction * VisibleLineCount;
}

void TCustomMemoEx::SelectPage(int Direction, TCommandState& State) {
  BeginUpdate();
  auto unlock = Finally([this] { EndUpdate(); });
  ExtendTo(State, State.X, State.Y);
  ScrollPage(Direction, State);
  const int last = FLines->VisualLineCount() - 1;
  ExtendTo(State, State.X, Direction > 0 && State.Y > last ? last : State.Y);
}

// ---- line and text ends

void TCustomMemoEx::MoveToEnd(TEditCommand Command, TCommandState& State) {
  const bool selecting = Command >= mcSelLineStart && Command <= mcSelEditorBottom;
  if (selecting && !HasSelection) ExtendTo(State, CaretX, State.Y);
  switch (Command) {
    case mcLineStart:
    case mcSelLineStart: State.X = 0; break;
    case mcEditorTop:
    case mcSelEditorTop:
      State.X = 0;
      State.Y = 0;
      ScrollTo(0, 0);
      break;
    case mcLineEnd:
    case mcSelLineEnd: State.X = LineLength(State.Y); break;
    default:  // the text's end
      if (FLines->VisualLineCount() > 0) {
        State.Y = FLines->VisualLineCount() - 1;
        State.X = LineLength(State.Y);
        ScrollTo(State.X - VisibleColCount, State.Y - VisibleLineCount + 1);
      }
      break;
  }
  if (selecting)
    ExtendTo(State, State.X, State.Y);
  else
    ClearSelection();
}

// ---- view scrolling

void TCustomMemoEx::ScrollKeepingCaret(TEditCommand Command, TCommandState& State) {
  const bool stuck =
      Command == mcScrollDown && State.Y >= FLines->VisualLineCount() - 1 && TopLine == State.Y;
  if (!stuck) {
    const int page = VertScrollBar->LargeChange;
    ScrollViewBy(Command == mcScrollUp       ? -1
                 : Command == mcScrollDown   ? 1
                 : Command == mcScrollPageUp ? -page
                                             : page);
  }
  if (TopLine > State.Y)
    State.Y = TopLine;
  else if (LastVisibleLine < State.Y)
    State.Y = LastVisibleLine;
}
