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
  // Undo and redo change the history themselves: they are not rolled back through it.
  if (Command == mcUndo || Command == mcRedo) {
    Edit([&] { PerformExecuteCommand(Command); }, false);
    return;
  }
  // A change of the text takes the room held for the memory limit back first, when it
  // fits; undo, moves, copying and closing leave it to the user (platform/memory_reserve.h).
  if (CommandTraits(Command).ChangesText) RetakeMemoryReserve();
  Edit([&] { PerformExecuteCommand(Command); });
}

void TCustomMemoEx::PerformExecuteCommand(TEditCommand Command) {
  TCommandState state{CaretX, CaretY, true};
  UpdateCaret(false);
  // Shown again however the command ends, before an exception leaves.
  auto showCaret = Finally([this] { UpdateCaret(true); });
  // A macro holds what the user asked for: the commands a command runs itself, and those
  // it posts for later, are run again by their outer command on playback.
  const TCommandTraits traits = CommandTraits(Command);
  const bool outermost = FExecuteDepth == 0 && !FRunningNestedPost;
  // Room for its two bytes is made first; they go in together once the command ran
  // through, so a failed command is not recorded and the buffer never holds half of one.
  const bool record = outermost && MacroRecording && CompoundDepth == 0 && traits.Recorded;
  if (record) MacroBuffer.reserve(MacroBuffer.size() + 2);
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
  if (record) MacroBuffer.append({static_cast<char>(Command & 0xFF), static_cast<char>(Command >> 8)});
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
  // The flag, the lock and the group come back however the playback ends; a command that
  // fails takes back what the commands before it did.
  FPlayingMacro = true;
  auto done = Finally([this] { FPlayingMacro = false; });
  BeginUpdate();
  auto unlock = Finally([this] { EndUpdate(); });
  Edit([&] {
    BeginCompound();
    auto close = Finally([this] { EndCompound(); });
    for (size_t i = 0; i + 1 < Macro.size(); i += 2) {
      ExecuteCommand(static_cast<TEditCommand>(static_cast<unsigned char>(Macro[i]) |
                                               static_cast<unsigned char>(Macro[i + 1]) << 8));
      RunPostedCommands();
    }
  });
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
  ++CompoundDepth;
  try {
    AddUndo<TBeginCompoundUndo>(this);
  } catch (...) {
    --CompoundDepth;
    throw;
  }
}

void TCustomMemoEx::EndCompound() {
  auto lower = Finally([this] { --CompoundDepth; });
  AddUndo<TEndCompoundUndo>(this);
}

void TCustomMemoEx::ClearUndo() { FUndoBuffer->Clear(); }

TCustomMemoEx::TEditorState TCustomMemoEx::SavedState() const {
  return {CaretX, CaretY, FSelection, Bookmarks, CompoundDepth, MacroBuffer, FInsertMode, TopLine, LeftCol};
}

void TCustomMemoEx::RestoreState(TEditorState& State) {
  PutSelection(State.Selection);
  Bookmarks = State.Bookmarks;
  CompoundDepth = State.CompoundDepth;
  MacroBuffer.swap(State.MacroBuffer);  // (a swap needs no memory)
  FInsertMode = State.InsertMode;
  TopLine = State.TopLine;
  LeftCol = State.LeftCol;
  PlaceCaret(State.CaretX, State.CaretY);
}

void TCustomMemoEx::Edit(const std::function<void()>& Operation, bool AllOrNothing) {
  if (FEditDepth > 0) {
    Operation();
    return;
  }
  ++FEditDepth;
  if (!AllOrNothing) {
    // What it changed is told also when it fails part way.
    try {
      Operation();
    } catch (...) {
      --FEditDepth;
      RaiseWaitingEvents();
      throw;
    }
    --FEditDepth;
    RaiseWaitingEvents();
    return;
  }
  {
    auto leave = Finally([this] { --FEditDepth; });
    // Taken before the operation; a failure to take it changes nothing.
    TEditorState before = SavedState();
    TUndoBuffer::TTransaction history(*FUndoBuffer);
    // Any failure rolls back: memory that ran out, a store error, a host handler's exception.
    try {
      Operation();
    } catch (...) {
      if (!history.CanRollBack()) throw;
      {
        THoldCount::TScope hold(FQuietHolds);
        history.Rollback();
        RestoreState(before);
      }
      // The text and the selection are as they were: there is nothing to tell.
      FSelectionEventWaits = FTextEventWaits = FSpans.Changed = false;
      try {
        RefreshView(false);
      } catch (const std::bad_alloc&) {
        Invalidate();  // the picture waits for memory; the state is back
      }
      throw;
    }
  }
  RaiseWaitingEvents();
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
