// The frame every editor command runs in, the steps the command groups share, macro
// playback, compound undo groups, and the undo entry points.
#include <array>
#include <new>
#include <utility>

#include "editor/edit/command_traits.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "editor/memo_ex.h"
#include "platform/memory_reserve.h"
#include "platform/scope_guard.h"

void TCustomMemoEx::ExecuteCommand(TEditCommand Command) {
  // Every command runs in a transaction of its own (joining the one it runs in): all or
  // nothing, the caret hidden while it runs. Undo and redo change the history themselves:
  // they are not rolled back through it.
  const bool undoing = Command == mcUndo || Command == mcRedo;
  // A change of the text takes the room held for the memory limit back first, when it
  // fits; undo, moves, copying and closing leave it to the user (platform/memory_reserve.h).
  if (!undoing && CommandTraits(Command).ChangesText) RetakeMemoryReserve();
  TEditTransaction frame(
      *this, undoing ? TEditTransaction::Frame | TEditTransaction::Partial : TEditTransaction::Frame);
  PerformExecuteCommand(Command);
}

void TCustomMemoEx::PerformExecuteCommand(TEditCommand Command) {
  TCommandState state{CaretX, CaretY, true};
  // A macro holds what the user asked for: the commands a command runs itself, and those
  // it posts for later, are run again by their outer command on playback.
  const TCommandTraits traits = CommandTraits(Command);
  const bool outermost = FExecuteDepth == 0 && !FRunningNestedPost;
  // Room for its two bytes is made first; they go in together once the command ran
  // through, so a failed command is not recorded and the buffer never holds half of one.
  const bool record = outermost && MacroRecording && CompoundDepth == 0 && traits.Recorded;
  if (record) ReserveMacroRoom();
  ++FExecuteDepth;
  auto leave = Finally([this] { --FExecuteDepth; });
  try {
    // A read-only editor skips what would change the text; the caret stays where it is.
    if (!FReadOnly || traits.AllowedReadOnly()) PerformCommand(Command, state);
    if (state.UseCaretUndo)
      MoveCaret(state.X, state.Y);
    else
      PlaceCaret(state.X, state.Y);
  } catch (const EComplete&) {
    // The command placed the caret itself, or ran other commands that did.
  }
  if (record) RecordMacroCommand(Command);
}

// Thin dispatch: each group of commands lives in its own file. A number no group knows
// does nothing beyond the frame, which leaves the caret where it is.
void TCustomMemoEx::PerformCommand(TEditCommand Command, TCommandState& State) {
  if (Command < 256) {
    PerformCharCommand(Command, State);
    return;
  }
  if (PerformMovementCommand(Command, State)) return;
  if (PerformClipboardCommand(Command, State)) return;
  if (PerformEditingCommand(Command, State)) return;
  if (PerformTabCommand(Command, State)) return;
  if (PerformUndoCommand(Command, State)) return;
  if (PerformBookmarkCommand(Command, State)) return;
  if (PerformCompletionCommand(Command, State)) return;
  if (PerformMacroCommand(Command, State)) return;
  PerformHostCommand(Command, State);
}

// ---- steps shared by the command groups

void TCustomMemoEx::Complete() { throw EComplete(); }

void TCustomMemoEx::ExtendTo(TCommandState& State, int x, int y) {
  SelectTo(x, y);
  State.UseCaretUndo = false;
}

void TCustomMemoEx::Run(TCommandState& State, const std::function<void()>& Operation) {
  Operation();
  State.X = CaretX;
  State.Y = CaretY;
  State.UseCaretUndo = false;
}

void TCustomMemoEx::Replace(TCommandState& State, const std::string& Text) {
  ReplaceSelection(Text);
  State.UseCaretUndo = false;
}

// ---- macro playback

void TCustomMemoEx::PlayMacro(const std::string& Macro) {
  // A macro that reaches its own playback would play itself without end: a playback
  // asked for while one runs is cut off.
  if (FPlayingMacro) return;
  // The flag comes back however the playback ends; the transaction gives back the lock and
  // closes the group, and a command that fails takes back what the commands before it did.
  FPlayingMacro = true;
  auto done = Finally([this] { FPlayingMacro = false; });
  TEditTransaction playback(*this, TEditTransaction::Replacing);
  // The playback is one undo step whatever it holds: a played group ends inside its group
  // (an end with none of its own open is ignored, one left open is closed here), and a
  // played undo takes back nothing older than the playback (TUndoBuffer::Undo).
  const int floor = std::exchange(FGroupFloor, CompoundDepth);
  auto restore = Finally([this, floor] { FGroupFloor = floor; });
  for (size_t i = 0; i + 1 < Macro.size(); i += 2) {
    ExecuteCommand(static_cast<TEditCommand>(static_cast<unsigned char>(Macro[i]) |
                                             static_cast<unsigned char>(Macro[i + 1]) << 8));
    RunPostedCommands();
  }
  while (CompoundDepth > FGroupFloor) EndCompound();
}

void TCustomMemoEx::RunPostedCommands() {
  // When the macro was recorded, what a command posted ran from the message loop before
  // the next key; so it does here, inside the playback's update and undo step.
  if (!HandleAllocated()) return;
  MSG msg;
  while (PeekMessageA(&msg, FHandle, EM_EXECUTECOMMAND, EM_EXECUTECOMMAND, PM_NOREMOVE) &&
         msg.lParam == NestedPostMark) {
    PeekMessageA(&msg, FHandle, EM_EXECUTECOMMAND, EM_EXECUTECOMMAND, PM_REMOVE);
    Perform(msg.message, msg.wParam, msg.lParam);  // errors go on to the playback's caller
  }
}

// ---- compound groups and the undo entry points

// The depth is raised only while the group is open, and lowered however its closing ends.
void TCustomMemoEx::BeginCompound() {
  ++FCompoundDepth;
  try {
    AddUndo<TBeginCompoundUndo>(this);
  } catch (...) {
    --FCompoundDepth;
    throw;
  }
}

void TCustomMemoEx::EndCompound() {
  auto lower = Finally([this] { --FCompoundDepth; });
  AddUndo<TEndCompoundUndo>(this);
}

void TCustomMemoEx::ClearUndo() { FUndoBuffer->Clear(); }

TCustomMemoEx::TEditorState TCustomMemoEx::SavedState() const {
  return {FCaret, FSelection, FView, BarPositions(), FBookmarks, FCompoundDepth, FMacro, FInsertMode, FMouse};
}

void TCustomMemoEx::RestoreState(TEditorState& State) {
  PutSelection(State.Selection);
  PutBookmarks(State.Bookmarks);
  FCompoundDepth = State.CompoundDepth;
  PutMacroState(State.Macro);
  FInsertMode = State.InsertMode;
  PutMouseState(State.Mouse);
  // The view, then the caret as a move puts it (its events told); the view once more when
  // the caret stood outside it, so that the move scrolled.
  PutView(State.View, State.Bars);
  PlaceCaret(State.Caret.X, State.Caret.Y);
  if (!(FView == State.View) || !(BarPositions() == State.Bars)) PutView(State.View, State.Bars);
  if (HandleAllocated()) SetCaretToCell(CaretX, CaretY);
}

TCustomMemoEx::TRecordMark TCustomMemoEx::MarkRecords() const {
  return {static_cast<size_t>(FUndoBuffer->Count()), FUndoBuffer->Position};
}

void TCustomMemoEx::DropRecords(const TRecordMark& Mark) noexcept {
  FUndoBuffer->DropFrom(Mark.Count, Mark.Position);
}

void TCustomMemoEx::Edit(const std::function<void()>& Operation, bool AllOrNothing) {
  TEditTransaction edit(*this, AllOrNothing ? 0 : TEditTransaction::Partial);
  Operation();
}

// ---- the edit transaction

struct TCustomMemoEx::TEditTransaction::TRollback {
  // Taken before the edit; a failure to take them changes nothing.
  explicit TRollback(TCustomMemoEx& Memo) : Before(Memo.SavedState()), History(*Memo.FUndoBuffer) {}
  TEditorState Before;
  TUndoBuffer::TTransaction History;
};

TCustomMemoEx::TEditTransaction::TEditTransaction(TCustomMemoEx& Memo, unsigned Traits)
    : FMemo(Memo),
      FTraits(Traits),
      FUncaught(std::uncaught_exceptions()),
      FOutermost(Memo.FEditDepth == 0),
      FRepaint(Memo, false) {
  if (FOutermost && !(FTraits & Partial)) FRollback = std::make_unique<TRollback>(FMemo);
  ++FMemo.FEditDepth;
  // What fails here is given back as at a failed end (the destructor does not run).
  try {
    if (FTraits & HideCaret) {
      FMemo.UpdateCaret(false);
      FCaretHidden = true;
    }
    if (FTraits & Locked) {
      FMemo.BeginUpdate();
      FLockHeld = true;
    }
    if (FTraits & Group) {
      FMemo.BeginCompound();
      FGroupOpen = true;
    }
    if (FTraits & Quiet) FHold.emplace(FMemo.FQuietHolds);
    if (FTraits & Snapshot) FRepaint.Take();
  } catch (...) {
    Abandon();
    throw;
  }
}

TCustomMemoEx::TEditTransaction::~TEditTransaction() noexcept(false) {
  if (std::uncaught_exceptions() > FUncaught) {
    Abandon();
    return;
  }
  try {
    Finish();
  } catch (...) {
    Abandon();
    throw;
  }
  FRollback.reset();  // the edit stands
  --FMemo.FEditDepth;
  if (FOutermost) FMemo.RaiseWaitingEvents();
}

void TCustomMemoEx::TEditTransaction::Finish() {
  // A step that fails leaves the steps after it to Abandon.
  if (std::exchange(FChanged, false)) FMemo.TextChanged();
  if (std::exchange(FRefresh, false)) FMemo.RefreshView(false);
  if (std::exchange(FGroupOpen, false)) FMemo.EndCompound();
  FHold.reset();
  if (std::exchange(FLockHeld, false)) FMemo.EndUpdate();
  if (std::exchange(FCaretHidden, false)) FMemo.UpdateCaret(true);
}

void TCustomMemoEx::TEditTransaction::Abandon() noexcept {
  const auto quietly = [](auto&& Step) {
    try {
      Step();
    } catch (...) {  // the first failure is the one that goes on
    }
  };
  bool rolledBack = false;
  if (FRollback && FRollback->History.CanRollBack()) {
    // The rollback reverts the group's opening and puts the depth back with the state.
    FGroupOpen = false;
    FHold.reset();
    quietly([&] {
      {
        THoldCount::TScope hold(FMemo.FQuietHolds);
        FRollback->History.Rollback();
        FMemo.RestoreState(FRollback->Before);
      }
      rolledBack = true;
      try {
        FMemo.RefreshView(false);
      } catch (const std::bad_alloc&) {
        FMemo.Invalidate();  // the picture waits for memory; the state is back
      }
    });
  }
  if (std::exchange(FGroupOpen, false)) quietly([&] { FMemo.EndCompound(); });
  FHold.reset();
  if (std::exchange(FLockHeld, false)) quietly([&] { FMemo.EndUpdate(); });
  if (std::exchange(FCaretHidden, false)) quietly([&] { FMemo.UpdateCaret(true); });
  FRollback.reset();
  --FMemo.FEditDepth;
  if (!FOutermost) return;
  if (rolledBack) {
    // The text and the selection are as they were: there is nothing to tell.
    FMemo.FSelectionEventWaits = FMemo.FTextEventWaits = FMemo.FSpans.Changed = false;
    return;
  }
  // What it changed is told also when it failed part way.
  quietly([&] { FMemo.RaiseWaitingEvents(); });
}

void TCustomMemoEx::TEditTransaction::Paragraph(int L, int Paragraph, int OldPieceCount,
                                                const TRewrittenPieces& Rewritten) {
  FRepaint.Paragraph(L, Paragraph, OldPieceCount, Rewritten);
  FChanged = true;
}

void TCustomMemoEx::TEditTransaction::LinesFrom(int L) {
  FRepaint.LinesFrom(L);
  FChanged = true;
}

void TCustomMemoEx::TEditTransaction::Everything() {
  FRepaint.Changed();
  FChanged = true;
}

void TCustomMemoEx::RaiseWaitingEvents() {
  // The edit's events, once each, after it has ended.
  if (std::exchange(FSelectionEventWaits, false)) NotifyAccess(TAccessEvent::SelectionChanged);
  if (std::exchange(FTextEventWaits, false)) NotifyAccess(TAccessEvent::TextChanged);
}

// ---- the spans the text's changes made

void TCustomMemoEx::TSpanCollector::Pass(const TTextSpan& Span) {
  Changed = true;
  if (Target != nullptr) Target->TextReplaced(Span.Offset, Span.Removed, Span.Inserted);
}

void TCustomMemoEx::TSpanCollector::TextReplaced(int Offset, int Removed, int Inserted) {
  if (!FDeclaring) {
    Pass({Offset, Removed, Inserted});
    return;
  }
  try {
    FReported.push_back({Offset, Removed, Inserted});
  } catch (const std::bad_alloc&) {
    // Without room for the report the declared span cannot be checked against it: what
    // came so far goes on as reported, and so does the rest.
    for (const TTextSpan& span : FReported) Pass(span);
    FReported.clear();
    FDeclaring = false;
    Pass({Offset, Removed, Inserted});
  }
}

void TCustomMemoEx::TSpanCollector::Declare(const TTextSpan& Span) {
  // A declaration inside another is covered by the outer one.
  if (FDeclared++ > 0) return;
  FSpan = Span;
  FReported.clear();
  FDeclaring = true;
}

void TCustomMemoEx::TSpanCollector::EndDeclared() {
  if (--FDeclared > 0 || !FDeclaring) return;
  FDeclaring = false;
  long long net = 0;
  for (const TTextSpan& span : FReported) net += span.Inserted - span.Removed;
  if (!FReported.empty() && net == FSpan.Inserted - FSpan.Removed)
    Pass(FSpan);
  else
    for (const TTextSpan& span : FReported) Pass(span);
  FReported.clear();
}

TCustomMemoEx::TMadeSpan::TMadeSpan(TCustomMemoEx& Memo, int Offset, int Removed, int Inserted)
    : FMemo(Memo) {
  FMemo.FSpans.Declare({Offset, Removed, Inserted});
}

TCustomMemoEx::TMadeSpan::~TMadeSpan() { FMemo.FSpans.EndDeclared(); }

void TCustomMemoEx::AddReLineUndo(int x, int y, const std::string& text) {
  AddUndo<TReLineUndo>(this, text, x, y);
}
