// The command frame: what a macro records, macro playback, posted commands, errors.
#include <stdexcept>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"

namespace {

// Logs every command that reaches the executor; a few test numbers run, post or raise.
class TNestingMemo : public TMemoEx {
 public:
  using TMemoEx::TMemoEx;
  std::vector<TEditCommand> Commands;
  std::vector<TEditCommand> Finished;

  void ExecuteCommand(TEditCommand command) override {
    Commands.push_back(command);
    TMemoEx::ExecuteCommand(command);
    Finished.push_back(command);
  }

 protected:
  void PerformCommand(TEditCommand command, TCommandState& state) override {
    switch (command) {
      case 600: state.X += 1; return;  // one column right
      case 601:                        // runs 600 twice itself
        ExecuteCommand(600);
        ExecuteCommand(600);
        Complete();
      case 602: PostCommand(600); return;  // leaves 600 for later
      case 603: throw std::runtime_error("failed");
      case 605: Replace(state, "XY"); return;  // the selection replaced
      case 604: PlayMacro(LastMacro); Complete();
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
};

TEST_F(ExecuteTest, MacroKeepsOnlyTheCommandsAskedForNotThoseTheyRunOrPost) {
  memo->SetText("abcdefghij");
  memo->MacroRecording = true;
  memo->MacroBuffer.clear();
  memo->ExecuteCommand(601);
  memo->ExecuteCommand(602);
  Pump();  // the posted 600 runs now
  EXPECT_EQ(memo->CaretX, 3);
  EXPECT_EQ(memo->MacroBuffer, Encode({601, 602}));

  // Playback gives the same caret as the original commands did.
  memo->LastMacro = memo->MacroBuffer;
  memo->MacroRecording = false;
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
  memo->MacroRecording = true;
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
  EXPECT_EQ(typeid(*memo->UndoBuffer().Items(before)), typeid(TBeginCompoundUndo));
  EXPECT_EQ(typeid(*memo->UndoBuffer().Items(memo->UndoBuffer().Count() - 1)), typeid(TEndCompoundUndo));
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->CaretX, 0) << "the whole playback is one step";

  // A macro that plays itself is cut off instead of running without end.
  memo->LastMacro = Encode({600, 604});
  memo->PlayMacro(memo->LastMacro);
  EXPECT_EQ(memo->CaretX, 1);
}

TEST_F(ExecuteTest, ErrorLeavesTheFrameAndGroupsAndTheEditorGoesOn) {
  memo->SetText("abc");
  EXPECT_THROW(memo->ExecuteCommand(603), std::runtime_error);
  EXPECT_THROW(memo->PlayMacro(Encode({600, 603, 600})), std::runtime_error);
  EXPECT_EQ(memo->CaretX, 1) << "playback stops at the failing command";
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  memo->ExecuteCommand(600);
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->Lines().Get(0), "abc");
}

TEST_F(ExecuteTest, ReplaceLeavesTheCaretWhereTheReplacementPutIt) {
  memo->SetText("abcdef");
  memo->PlaceCaret(1, 0);
  memo->SelectTo(1, 0);
  memo->SelectTo(4, 0);
  memo->ExecuteCommand(605);
  EXPECT_EQ(memo->Lines().Get(0), "aXYef");
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "abcdef") << "one step";
}

TEST_F(ExecuteTest, UnlistedNumbersLeaveTheCaretAndTheText) {
  memo->SetText("abc\r\ndef");
  memo->PlaceCaret(2, 1);
  const int records = memo->UndoBuffer().Count();
  for (TEditCommand c : {256, 261, 264, 291, 356, 365, 366, 406, 407, 475, 1000, 65534}) {
    memo->ExecuteCommand(c);
    EXPECT_EQ(memo->CaretX, 2) << c;
    EXPECT_EQ(memo->CaretY, 1) << c;
  }
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\n");
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
}

}  // namespace
