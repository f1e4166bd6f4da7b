// The command frame: what a macro records, macro playback, posted commands, errors.
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/command_traits.h"
#include "editor/edit/undo_buffer.h"
#include "editor/view/scroll_bar.h"
#include "platform/memory_reserve.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/selection.h"
#include "tests/support/undo_kinds.h"

namespace {

// Logs every command that reaches the executor; a few test numbers run, post or raise.
class TNestingMemo : public TMemoEx {
 public:
  using TMemoEx::TMemoEx;
  // Filled before the base class runs the command, so nested runs appear after the command that
  // started them: 601 is logged as 601, 600, 600.
  std::vector<TEditCommand> Commands;
  // A command is added here once the base call has returned. One that raises an error therefore
  // stays in Commands but is missing here.
  std::vector<TEditCommand> Finished;

  void ExecuteCommand(TEditCommand command) override {
    Commands.push_back(command);
    TMemoEx::ExecuteCommand(command);
    Finished.push_back(command);
  }

 protected:
  void PerformCommand(TEditCommand command, TCommandState& state) override {
    if (command == 601) {  // runs 600 twice itself
      ExecuteCommand(600);
      ExecuteCommand(600);
      Complete();
    }
    if (command == 604) {
      PlayMacro(LastMacro);
      Complete();
    }
    switch (command) {
      case 600: state.X += 1; return;      // one column right
      case 602: PostCommand(600); return;  // leaves 600 for later
      case 603: throw std::runtime_error("failed");
      case 605: Replace(state, "XY"); return;  // the selection replaced
      default: TMemoEx::PerformCommand(command, state);
    }
  }
};

class ExecuteTest : public EditorFixture {
 protected:
  std::unique_ptr<TMemoEx> MakeEditor() override { return std::make_unique<TNestingMemo>(form.get()); }
  TNestingMemo& editor() { return static_cast<TNestingMemo&>(*memo); }
  static std::string Encode(std::initializer_list<TEditCommand> commands) {
    std::string s;
    for (TEditCommand c : commands) s += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return s;
  }
  // The last macro made of these commands, recorded as a user records one (they run).
  void Record(std::initializer_list<TEditCommand> commands) {
    memo->ExecuteCommand(mcRecordMacro);
    for (TEditCommand c : commands) memo->ExecuteCommand(c);
    memo->ExecuteCommand(mcRecordMacro);
    ASSERT_EQ(memo->LastMacro, Encode(commands));
  }
};

TEST_F(ExecuteTest, MacroKeepsOnlyTheCommandsAskedForNotThoseTheyRunOrPost) {
  memo->SetText("abcdefghij");
  memo->ExecuteCommand(mcRecordMacro);
  memo->ExecuteCommand(601);
  memo->ExecuteCommand(602);
  Pump();  // the posted 600 runs now
  EXPECT_EQ(memo->CaretX, 3);
  EXPECT_EQ(memo->MacroBuffer, Encode({601, 602}));

  // Playback gives the same caret as the original commands did.
  memo->ExecuteCommand(mcRecordMacro);
  EXPECT_EQ(memo->LastMacro, Encode({601, 602}));
  memo->PlaceCaret(0, 0);
  memo->PlayMacro(memo->LastMacro);
  Pump();
  EXPECT_EQ(memo->CaretX, 3);
}

TEST_F(ExecuteTest, PostedCommandRunsFromTheLoopAfterThePostingCommandEnded) {
  memo->SetText("abc");
  memo->ExecuteCommand(602);
  EXPECT_EQ(editor().Finished, std::vector<TEditCommand>{602}) << "not run inside the posting command";
  EXPECT_EQ(memo->CaretX, 0);
  Pump();
  EXPECT_EQ(editor().Finished, (std::vector<TEditCommand>{602, 600}));
  EXPECT_EQ(memo->CaretX, 1);
  // An outside post of the same command is recorded like a key.
  memo->ExecuteCommand(mcRecordMacro);
  PostMessageA(memo->Handle(), EM_EXECUTECOMMAND, 600, 0);
  Pump();
  EXPECT_EQ(memo->MacroBuffer, Encode({600}));
}

TEST_F(ExecuteTest, PlayMacroDecodesLowByteFirstAndIsOneUndoStep) {
  memo->SetText("abcdefghij");
  const int before = memo->UndoBuffer().Count();
  editor().Commands.clear();
  memo->PlayMacro(Encode({600, 600}) + "x");  // five characters: two commands
  EXPECT_EQ(editor().Commands, (std::vector<TEditCommand>{600, 600}));
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  EXPECT_EQ(memo->UndoBuffer().Items(before)->Kind, TUndoKind::TBeginCompoundUndo);
  EXPECT_EQ(memo->UndoBuffer().Items(memo->UndoBuffer().Count() - 1)->Kind, TUndoKind::TEndCompoundUndo);
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->CaretX, 0) << "the whole playback is one step";

  // A macro that plays itself is cut off instead of running without end.
  Record({600, 604});
  memo->PlaceCaret(0, 0);
  memo->PlayMacro(memo->LastMacro);
  EXPECT_EQ(memo->CaretX, 1);
}

TEST_F(ExecuteTest, ErrorLeavesTheFrameAndGroupsAndTheEditorGoesOn) {
  memo->SetText("abc");
  EXPECT_THROW(memo->ExecuteCommand(603), std::runtime_error);
  editor().Commands.clear();
  EXPECT_THROW(memo->PlayMacro(Encode({600, 603, 600})), std::runtime_error);
  EXPECT_EQ(editor().Commands, (std::vector<TEditCommand>{600, 603}))
      << "playback stops at the failing command";
  EXPECT_EQ(memo->CaretX, 0) << "and takes back what the commands before it did";
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  memo->ExecuteCommand(600);
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->Lines().Get(0), "abc");
}

// ---- at the memory limit: what a failed command must leave as it was, the update lock,
// the compound depth and the macro included

struct TFrameState {
  std::string Text, MacroBuffer, LastMacro;
  int CaretX = 0, CaretY = 0, Records = 0, Position = 0, UpdateCount = 0, CompoundDepth = 0;
  bool HasSelection = false, Recording = false;
  bool operator==(const TFrameState&) const = default;
  static TFrameState Of(TMemoEx& m) {
    return {m.Text(),
            m.MacroBuffer,
            m.LastMacro,
            m.CaretX,
            m.CaretY,
            m.UndoBuffer().Count(),
            m.UndoBuffer().Position,
            m.UpdateCount(),
            m.CompoundDepth,
            m.HasSelection,
            m.MacroRecording};
  }
  std::string Describe() const {
    return "text [" + Text + "] caret " + std::to_string(CaretX) + "," + std::to_string(CaretY) +
           " records " + std::to_string(Records) + " at " + std::to_string(Position) + " lock " +
           std::to_string(UpdateCount) + " depth " + std::to_string(CompoundDepth) + " selection " +
           std::to_string(HasSelection) + " recording " + std::to_string(Recording) + " macro of " +
           std::to_string(MacroBuffer.size());
  }
};

class FrameAtTheLimitTest : public ExecuteTest {
 protected:
  // The plain editor: the logging one allocates around each command.
  std::unique_ptr<TMemoEx> MakeEditor() override { return EditorFixture::MakeEditor(); }
  // Runs Op with its 1st, 2nd, 3rd ... allocation failing until it runs through; each
  // failure must leave the state as it was.
  void EachFailureChangesNothing(const std::function<void()>& op) {
    const TFrameState before = TFrameState::Of(*memo);
    failing_allocator::UntilItRunsThrough(op, [&](long at) {
      const TFrameState now = TFrameState::Of(*memo);
      EXPECT_TRUE(now == before) << "allocation " << at << " failed and left " << now.Describe() << "\n  not "
                                 << before.Describe();
      return now == before;
    });
  }
};

TEST_F(FrameAtTheLimitTest, SelectAllThatFailsLeavesNoLockAndNoGroupOpen) {
  memo->SetText("one\r\ntwo\r\nthree");
  memo->PlaceCaret(2, 1);
  EachFailureChangesNothing([&] { memo->ExecuteCommand(mcSelectAll); });
  EXPECT_EQ(memo->SelectedText(), "one\r\ntwo\r\nthree");
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
}

// Ctrl+A, then Tab: the Tab posts the block indent, which then runs with each of its
// allocations failing in turn: it indents every line, or changes nothing.
TEST_F(FrameAtTheLimitTest, TabOnTheWholeTextThatFailsChangesNothing) {
  memo->SetText("one\r\n  two\r\nthree\r\n\r\n");
  memo->PlaceCaret(0, 0);
  memo->ExecuteCommand(mcSelectAll);
  const std::string before = memo->Text();
  EachFailureChangesNothing([&] { memo->ExecuteCommand(mcIndentBlock); });
  EXPECT_NE(memo->Text(), before);
  EXPECT_EQ(memo->Lines().Get(1).substr(0, 3), "   ") << "indented";
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  memo->ExecuteCommand(mcUndo);
  EXPECT_EQ(memo->Text(), before) << "one undo step";
}

TEST_F(FrameAtTheLimitTest, PlaybackThatFailsChangesNothingAndTheNextOnePlays) {
  Record({'x', mcBreakLine, 'y', mcLeft});
  for (bool host : {false, true}) {
    SCOPED_TRACE(host ? "PlayMacro" : "Ctrl+P");
    memo->SetText("abc");
    memo->PlaceCaret(1, 0);
    EachFailureChangesNothing([&] {
      if (host)
        memo->PlayMacro(memo->LastMacro);
      else
        memo->ExecuteCommand(mcPlayMacro);
    });
    EXPECT_EQ(memo->Text(), "ax\r\nybc\r\n");
    EXPECT_EQ(memo->CaretX, 0);
    EXPECT_EQ(memo->UpdateCount(), 0);
    EXPECT_EQ(memo->CompoundDepth, 0);
    memo->ExecuteCommand(mcUndo);
    EXPECT_EQ(memo->Text(), "abc\r\n") << "one step";
  }
}

// A played Ctrl+Z undoes records of the playback's own: a playback that fails after it is
// still rolled back whole (the records it undid are gone with their changes; those before
// them are reverted), whichever allocation fails, the undo's own included.
TEST_F(FrameAtTheLimitTest, PlaybackWithAnUndoThatFailsChangesNothing) {
  const std::string macro = Encode({'x', 'y', mcUndo, 'z', mcBreakLine, 'w', mcUndo, mcLeft});
  memo->SetText("abc");
  memo->PlaceCaret(1, 0);
  memo->ExecuteCommand('q');  // a step before the playback
  EachFailureChangesNothing([&] { memo->PlayMacro(macro); });
  EXPECT_EQ(memo->Text(), "aqz\r\nbc\r\n");
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  memo->ExecuteCommand(mcUndo);
  EXPECT_EQ(memo->Text(), "aqbc\r\n") << "one step";
  memo->ExecuteCommand(mcUndo);
  EXPECT_EQ(memo->Text(), "abc\r\n");
}

// The host's changes of Lines are edits like any other: whichever allocation fails, the
// text, the history and the caret stay as they were. SetLines replaces the whole text, its
// objects too, and only then lets the history go.
TEST_F(FrameAtTheLimitTest, HostChangesOfTheLinesThatFailChangeNothing) {
  TObject first, second;
  TStringList list;
  list.AddObject("new first", &first);
  list.AddObject(std::string(300, 'n'), nullptr);
  list.AddObject("new\rthird", &second);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string text;
  };
  const Case cases[] = {
      {"SetLines", [&] { memo->SetLines(list); },
       "new first\r\n" + std::string(300, 'n') + "\r\nnew\rthird\r\n"},
      {"Add", [&] { memo->Lines().Add("added"); }, "one two\r\nthxree\r\nadded\r\n"},
      {"Insert", [&] { memo->Lines().Insert(1, "put in"); }, "one two\r\nput in\r\nthxree\r\n"},
      {"an assigned line", [&] { memo->Lines().Put(0, "one, two"); }, "one, two\r\nthxree\r\n"},
      {"Delete", [&] { memo->Lines().Delete(0); }, "thxree\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetText("one two\r\nthree");
    memo->PlaceCaret(2, 1);
    memo->ExecuteCommand('x');  // a history that a failed SetLines must keep
    memo->ExecuteCommand(mcLeft);
    EachFailureChangesNothing(c.change);
    EXPECT_EQ(memo->Text(), c.text);
  }
  EXPECT_EQ(memo->Lines().Objects(0), nullptr) << "the last case assigned nothing to the first line";
  memo->SetLines(list);
  EXPECT_EQ(memo->Lines().Objects(0), &first);
  EXPECT_EQ(memo->Lines().Objects(1), nullptr);
  EXPECT_EQ(memo->Lines().Objects(2), &second);
  EXPECT_EQ(memo->UndoBuffer().Count(), 0) << "the history goes with the old text";
  EXPECT_EQ(memo->CaretX, 0);
  EXPECT_EQ(memo->CaretY, 0);
}

// Whatever a macro holds, its playback is one undo step: a group it ends that it did not
// open ends nothing, a group it leaves open is closed with the playback.
TEST_F(ExecuteTest, APlaybackIsOneStepWhateverGroupsItHolds) {
  for (const std::string& macro : {Encode({mcEndCompound, 600, 600}), Encode({600, mcBeginCompound, 600}),
                                   Encode({600, mcEndCompound, mcEndCompound, 600})}) {
    memo->SetText("abc");
    memo->PlaceCaret(0, 0);
    memo->ExecuteCommand(600);  // a step before the playback
    memo->PlayMacro(macro);
    EXPECT_EQ(memo->CaretX, 3);
    EXPECT_EQ(memo->CompoundDepth, 0);
    memo->ExecuteCommand(mcUndo);
    EXPECT_EQ(memo->CaretX, 1) << "one step back";
    memo->ExecuteCommand(mcUndo);
    EXPECT_EQ(memo->CaretX, 0);
  }
  memo->ExecuteCommand(mcEndCompound);
  EXPECT_EQ(memo->CompoundDepth, 0) << "with no group open, an end is ignored";
}

TEST_F(FrameAtTheLimitTest, RecordingKeepsWholeCommandsThatRanThroughAndStopsWithoutMemory) {
  memo->SetText("abc def");
  memo->ExecuteCommand(mcRecordMacro);
  std::string recorded;
  for (TEditCommand c : {TEditCommand('x'), mcRight, mcBreakLine, TEditCommand('y'), mcSelWordRight,
                         TEditCommand('z'), mcLeft, mcDeleteWord, mcEditorBottom}) {
    SCOPED_TRACE(c);
    EachFailureChangesNothing([&] { memo->ExecuteCommand(c); });
    recorded += Encode({c});
    EXPECT_EQ(memo->MacroBuffer, recorded);
  }
  // Undo is not all or nothing; an undo that failed is still not recorded.
  failing_allocator::UntilItRunsThrough([&] { memo->ExecuteCommand(mcUndo); },
                                        [&](long at) {
                                          EXPECT_EQ(memo->MacroBuffer, recorded)
                                              << "allocation " << at << " failed";
                                          return memo->MacroBuffer == recorded;
                                        });
  recorded += Encode({mcUndo});
  EXPECT_EQ(memo->MacroBuffer, recorded);
  // A stop that fails keeps the recording on; one that runs through keeps the macro.
  failing_allocator::UntilItRunsThrough(
      [&] { memo->ExecuteCommand(mcRecordMacro); },
      [&](long at) {
        const bool kept = memo->MacroRecording ? memo->MacroBuffer == recorded : memo->LastMacro == recorded;
        EXPECT_TRUE(kept) << "allocation " << at << " failed";
        return kept;
      });
  EXPECT_FALSE(memo->MacroRecording);
  EXPECT_EQ(memo->LastMacro, recorded);
}

// The room held back for the memory limit, once given back, stays the user's for undo,
// caret moves and copying; a change of the text takes it back first.
TEST_F(ExecuteTest, AChangeOfTheTextTakesTheMemoryLimitsRoomBackUndoMovesAndCopyLeaveIt) {
  memo->SetText("abc");
  memo->PlaceCaret(3, 0);
  memo->ExecuteCommand('x');
  ASSERT_TRUE(MemoryReserveHeld());
  ReleaseMemoryReserve();
  for (TEditCommand command : {mcLeft, mcSelectAll, mcCopy, mcEditorBottom, mcUndo}) {
    memo->ExecuteCommand(command);
    EXPECT_FALSE(MemoryReserveHeld()) << "after command " << command;
  }
  memo->ExecuteCommand('y');
  EXPECT_TRUE(MemoryReserveHeld());
}

TEST_F(ExecuteTest, AFailedEditPutsTheWholeStateBack) {
  memo->SetWordWrap(false);
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(200, 'a' + i % 26) + "\r\n";
  memo->SetText(text);
  memo->ExecuteCommand(mcRecordMacro);
  memo->ExecuteCommand(mcRight);
  memo->ExecuteCommand(mcDown);
  const std::string recorded = memo->MacroBuffer;
  memo->PlaceCaret(2, 1);
  memo->SelectTo(2, 1);
  memo->SelectTo(5, 1);
  const Sel selection = SelectionOf(*memo);
  const auto bookmarksOf = [this] {
    std::vector<int> marks;
    for (const TBookmark& b : memo->Bookmarks) marks.insert(marks.end(), {b.X, b.Y, b.Valid});
    return marks;
  };
  const std::vector<int> bookmarks = bookmarksOf();
  int topLine = -1, leftCol = -1;
  EXPECT_THROW(memo->Edit([&] {
    memo->ExecuteCommand('x');
    memo->ExecuteCommand(mcSetBookmark0 + 3);
    memo->SetInsertMode(false);
    memo->ScrollTo(30, 40);
    topLine = memo->TopLine, leftCol = memo->LeftCol;
    memo->PlaceCaret(7, 50);
    memo->BeginCompound();
    memo->ExecuteCommand(mcRecordMacro);  // stops the recording: a last macro is kept
    throw std::runtime_error("failed");
  }),
               std::runtime_error);
  EXPECT_EQ(topLine, 40) << "the edit moved the view";
  EXPECT_EQ(leftCol, 30);
  EXPECT_EQ(memo->Text(), text);
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->CaretY, 1);
  EXPECT_EQ(SelectionOf(*memo), selection);
  EXPECT_EQ(memo->HasSelection, true);
  EXPECT_EQ(bookmarksOf(), bookmarks);
  EXPECT_EQ(memo->CompoundDepth, 0);
  EXPECT_EQ(memo->MacroBuffer, recorded);
  EXPECT_TRUE(memo->MacroRecording);
  EXPECT_EQ(memo->LastMacro, "");
  EXPECT_TRUE(memo->InsertMode());
  EXPECT_EQ(memo->TopLine, 0);
  EXPECT_EQ(memo->LeftCol, 0);
  EXPECT_EQ(memo->LastVisibleLine, memo->VisibleLineCount - 1);
  EXPECT_EQ(memo->VertScrollBar->Position, 0) << "the bars stand where the view does";
  EXPECT_EQ(memo->HorzScrollBar->Position, 0);
}

TEST_F(ExecuteTest, ReplaceLeavesTheCaretWhereTheReplacementPutIt) {
  memo->SetText("abcdef");
  memo->PlaceCaret(1, 0);
  memo->SelectTo(1, 0);
  // Columns 1 up to but not including 4 are selected, so "bcd" gives way to "XY".
  memo->SelectTo(4, 0);
  memo->ExecuteCommand(605);
  EXPECT_EQ(memo->Lines().Get(0), "aXYef");
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "abcdef") << "one step";
}

TEST_F(ExecuteTest, UnlistedNumbersLeaveTheCaretAndTheText) {
  memo->SetText("abc\r\ndef");
  memo->PlaceCaret(2, 1);
  // Taken after the text and caret are set up, so that records from the setup do not count against
  // the commands below.
  const int records = memo->UndoBuffer().Count();
  for (TEditCommand c : {256, 261, 264, 291, 356, 365, 366, 406, 407, 475, 1000, 65534}) {
    memo->ExecuteCommand(c);
    EXPECT_EQ(memo->CaretX, 2) << c;
    EXPECT_EQ(memo->CaretY, 1) << c;
  }
  // The text was set without a final line break; Text() ends the last line with one as well.
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\n");
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
}

}  // namespace

// ---- read-only: the frame skips every command that changes the text, and only those

// Every command number on the same editor, once read-only and once editable, from two
// starting points: a selection of whole lines, and a caret inside a line. Every event is
// set, there is an edit to undo, a macro that types, a clipboard text and completion words,
// so that each text-changing command has something to change.
class ReadOnlyCommandTest : public EditorFixture {
 protected:
  struct TSeen {
    std::string Text;
    int CaretX = 0, CaretY = 0;
    bool Selected = false;
    int SelBegX = 0, SelBegY = 0, SelEndX = 0, SelEndY = 0;
    bool ListShown = false;
    bool operator==(const TSeen&) const = default;
  };
  TSeen Seen() {
    return {memo->Text(),       memo->CaretX,  memo->CaretY,
            memo->HasSelection, memo->SelBegX, memo->SelBegY,
            memo->SelEndX,      memo->SelEndY, memo->Completion().ListShown()};
  }
  void Prepare(bool selected, bool readOnly) {
    memo->SetReadOnly(false);
    // No recording runs, and the last macro types: recorded as a user records one.
    if (memo->MacroRecording) memo->ExecuteCommand(mcRecordMacro);
    if (memo->LastMacro != std::string("#\0", 2)) {
      memo->ExecuteCommand(mcRecordMacro);
      memo->ExecuteCommand('#');
      memo->ExecuteCommand(mcRecordMacro);
    }
    memo->Completion().CloseList(false);
    memo->SetText("        Alpha beta\r\n        gamma delta\r\nlast line\r\n");
    memo->PlaceCaret(18, 0);
    memo->ExecuteCommand('!');  // something to undo
    memo->ClearSelection();
    if (selected) {
      memo->PlaceCaret(0, 0);
      memo->SelectTo(0, 0);
      memo->SelectTo(0, 2);
      memo->PlaceCaret(0, 2);
    } else {
      memo->PlaceCaret(10, 1);
    }
    memo->SetReadOnly(readOnly);
    Pump();
  }
  // The command and what it posted; true when it raised an error.
  bool Run(TEditCommand command) {
    bool failed = false;
    try {
      memo->ExecuteCommand(command);
    } catch (const std::exception&) {
      failed = true;
    }
    Application->OnException = [&](TObject*, const std::exception&) { failed = true; };
    Pump();
    Application->OnException = nullptr;
    return failed;
  }
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetFocus();
    memo->Completion().Identifers().SetTextStr("alpha=alpha\r\nalpine=alpine\r\n");
    memo->Completion().Templates().SetTextStr("for=loop=for (;;)\r\n");
    memo->OnInsertBlock = [this](TObject*, std::string& text) {
      ++events;
      text = "block";
      return true;
    };
    memo->OnInsertMacro = [this](TObject*, int) {
      ++events;
      return std::string("macro");
    };
    memo->OnBlockOperation = [this](TObject*, int, const std::string&) {
      ++events;
      return std::string("operated");
    };
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 6);
      std::memcpy(GlobalLock(memory), "clip!", 6);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
      CloseClipboard();
    }
  }
  int events = 0;
};

TEST_F(ReadOnlyCommandTest, TextChangingCommandsAreSkippedAndTheOthersLeaveTheText) {
  for (int number = 0; number <= 480; ++number) {
    SCOPED_TRACE(number);
    const auto command = static_cast<TEditCommand>(number);
    const bool changes = CommandTraits(command).ChangesText;
    bool editableDidSomething = false;
    for (bool selected : {false, true}) {
      Prepare(selected, true);
      const TSeen before = Seen();
      events = 0;
      const bool failed = Run(command);
      const TSeen after = Seen();
      EXPECT_EQ(after.Text, before.Text) << (selected ? "over a selection" : "at a caret");
      if (changes) {
        // Skipped: the frame leaves everything as it was, and no event is asked.
        EXPECT_TRUE(after == before) << (selected ? "over a selection" : "at a caret");
        EXPECT_FALSE(failed);
        EXPECT_EQ(events, 0);
      }
      memo->SetReadOnly(false);
      memo->Completion().CloseList(false);
      if (!changes || number < 32) continue;
      // The same command on the editable editor does change something: the table is right
      // to skip it.
      Prepare(selected, false);
      const TSeen editable = Seen();
      const bool editableFailed = Run(command);
      editableDidSomething |= editableFailed || !(Seen() == editable);
      memo->Completion().CloseList(false);
    }
    if (changes && number >= 32) {
      EXPECT_TRUE(editableDidSomething);
    }
  }
}

// Read-only leaves the moves, selection, copy, the insert mode, bookmarks, macros and the
// block handed to the host working.
TEST_F(ReadOnlyCommandTest, CommandsThatLeaveTheTextStillWork) {
  std::string saved;
  memo->OnSaveBlock = [&](TObject*, const std::string& text) { saved = text; };
  Prepare(false, true);
  memo->ExecuteCommand(mcRight);
  EXPECT_EQ(memo->CaretX, 11);
  memo->ExecuteCommand(mcSelWordRight);
  memo->ExecuteCommand(mcSaveBlock);
  EXPECT_EQ(saved, "ma ");
  const bool insert = memo->InsertMode();
  memo->ExecuteCommand(mcToggleInsert);
  EXPECT_NE(memo->InsertMode(), insert);
  memo->ExecuteCommand(mcSetBookmark0 + 4);
  EXPECT_TRUE(memo->Bookmarks[4].Valid);
  memo->ExecuteCommand(mcRecordMacro);
  EXPECT_TRUE(memo->MacroRecording);
  memo->ExecuteCommand(mcRecordMacro);
  EXPECT_FALSE(memo->MacroRecording);
  memo->ExecuteCommand(mcSelectAll);
  EXPECT_EQ(memo->SelectedText(), memo->Text().substr(0, memo->Text().size() - 2));
}
