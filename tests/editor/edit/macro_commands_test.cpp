// Undo, redo, grouping, bookmarks, completion, macro recording and playback, and the host
// event commands with their arguments, driven by real key input where the commands have keys.
#include <string>
#include <utility>
#include <vector>

#include "editor/completion/completion.h"
#include "platform/scope_guard.h"
#include "tests/editor/edit/command_fixture.h"

namespace {

class MacroCommandsTest : public CommandFixture {
 protected:
  // Ctrl+Shift+digit, Ctrl+digit, and the chords Ctrl+K digit, Ctrl+Q digit.
  void SetBookmark(int n, bool chord = false) {
    // The digit key is computed as '0' + n, so n must stay within 0 to 9; 10 would give the code
    // after '9', which is no digit. GotoBookmark depends on the same range.
    KeyInput k;
    if (chord)
      k.Press('K', true).Tap(static_cast<WORD>('0' + n));
    else
      k.Press(static_cast<WORD>('0' + n), true, false, true);
    Send(k);
  }
  void GotoBookmark(int n, bool chord = false) {
    KeyInput k;
    if (chord)
      k.Press('Q', true).Tap(static_cast<WORD>('0' + n));
    else
      k.Press(static_cast<WORD>('0' + n), true);
    Send(k);
  }
};

TEST_F(MacroCommandsTest, BookmarksZeroAndNineSetGoToAndClear) {
  memo->SetText("zero\r\none\r\ntwo\r\nthree");
  for (int n : {0, 9}) {
    for (bool chord : {false, true}) {
      const std::string how = std::to_string(n) + (chord ? " by chord" : " by Ctrl+digit");
      ASSERT_FALSE(memo->Bookmarks[static_cast<size_t>(n)].Valid) << how;
      Caret(2, 1);
      SetBookmark(n, chord);
      EXPECT_TRUE(memo->Bookmarks[static_cast<size_t>(n)].Valid) << how;
      Caret(0, 3);
      GotoBookmark(n, chord);
      EXPECT_EQ(memo->CaretX, 2) << how;
      EXPECT_EQ(memo->CaretY, 1) << how;
      // A second set on the same line, whatever the column, clears it.
      Caret(4, 1);
      SetBookmark(n, chord);
      EXPECT_FALSE(memo->Bookmarks[static_cast<size_t>(n)].Valid) << how;
      Caret(0, 3);
      GotoBookmark(n, chord);
      EXPECT_EQ(memo->CaretY, 3) << how << ": an unset bookmark leaves the caret";
    }
  }
  // Setting on another line moves it; bookmarks work read-only.
  memo->SetReadOnly(true);
  Caret(1, 0);
  SetBookmark(9);
  Caret(3, 2);
  SetBookmark(9);
  EXPECT_TRUE(memo->Bookmarks[9].Valid);
  EXPECT_EQ(memo->Bookmarks[9].Y, 2);
  EXPECT_FALSE(memo->Bookmarks[8].Valid);
}

TEST_F(MacroCommandsTest, GoingToABookmarkIsUndoneLikeACaretMove) {
  memo->SetText("zero\r\none\r\ntwo");
  Caret(3, 2);
  SetBookmark(5);
  Caret(1, 0);
  GotoBookmark(5);
  ASSERT_EQ(memo->CaretY, 2);
  // One Ctrl+Z takes the caret from the bookmark at (3, 2) back to (1, 0), where it stood before
  // the jump.
  Keys('Z', 1, true);
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(MacroCommandsTest, RecordedMacroReplaysAtAnotherPlaceAsOneUndoStep) {
  memo->SmartTab = false;
  memo->TabStops = "4";
  memo->SetText("  alpha\r\nbeta\r\ngamma");
  int status = 0;
  memo->OnChangeStatus = [&](TObject*) { ++status; };
  Caret(0, 0);
  Keys('R', 1, true, true);  // start
  EXPECT_TRUE(memo->MacroRecording);
  EXPECT_GT(status, 0);
  Keys(VK_END);
  Keys(VK_RETURN);
  Keys(VK_TAB);
  Keys('R', 1, true, true);  // stop
  EXPECT_FALSE(memo->MacroRecording);
  EXPECT_EQ(memo->LastMacro.size(), 6u) << "three commands of two bytes; the record key itself is not kept";
  EXPECT_EQ(Paragraphs(), (Lines{"  alpha", "    ", "beta", "gamma"}));

  Caret(0, 2);
  Keys('P', 1, true);
  EXPECT_EQ(Paragraphs(), (Lines{"  alpha", "    ", "beta", "    ", "gamma"}));
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);
  Keys('Z', 1, true);
  EXPECT_EQ(Paragraphs(), (Lines{"  alpha", "    ", "beta", "gamma"})) << "the whole playback is one step";
  EXPECT_EQ(memo->CaretY, 2);

  // A new recording keeps the last macro until it is stopped.
  Keys('R', 1, true, true);
  Keys(VK_DOWN);
  EXPECT_EQ(memo->LastMacro.size(), 6u);
  Keys('R', 1, true, true);
  EXPECT_EQ(memo->LastMacro.size(), 2u);
}

// A played Ctrl+Z undoes only what the playback itself did: the macro stays one undo step
// however it starts, and the history before it stays as it was.
TEST_F(MacroCommandsTest, AnUndoInAMacroStaysInsideItsPlayback) {
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, bool>> recorded;  // keys (with Ctrl) after a first "q"
    const char* played;                           // the text after Ctrl+P at the end of the line
  };
  const Case cases[] = {
      {"Ctrl+Z first", {{'Z', true}, {'X', false}}, "qx"},
      {"Ctrl+Z after a letter", {{'X', false}, {'Z', true}, {'Y', false}}, "qy"},
      {"Ctrl+Z twice", {{'Z', true}, {'Z', true}, {'X', false}}, "qx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->SetText("");
    Keys('Q');
    // Recorded where the history holds only the first letter's step.
    Keys('R', 1, true, true);
    for (const auto& [key, ctrl] : c.recorded) Keys(key, 1, ctrl);
    Keys('R', 1, true, true);
    memo->SetText("");
    Keys('Q');
    Keys('P', 1, true);
    EXPECT_EQ(memo->Lines().Get(0), c.played);
    EXPECT_EQ(memo->CompoundDepth, 0);
    Keys('Z', 1, true);
    EXPECT_EQ(memo->Lines().Get(0), "q") << "one Ctrl+Z takes back the playback, and only it";
    Keys('Z', 1, true);
    EXPECT_EQ(memo->Lines().Get(0), "") << "the step before the playback is still there";
  }
}

TEST_F(MacroCommandsTest, PlayingBeforeAnyRecordingAddsOneEmptyGroupAndAMacroCannotPlayItself) {
  memo->SetText("abc");
  const int records = memo->UndoBuffer().Count();
  Keys('P', 1, true);
  EXPECT_EQ(memo->Text(), "abc\r\n");
  // The empty playback leaves the text alone but still adds two undo records, the begin and the
  // end of a group with nothing between them.
  EXPECT_EQ(memo->UndoBuffer().Count(), records + 2);

  // A recording that holds its own playback ends instead of running without end.
  Caret(0, 0);
  // The recording holds Right and then the playback command. Replayed from column 0, Right moves
  // the caret to 1; if the nested playback ran too, Right would repeat and carry the caret
  // further.
  Keys('R', 1, true, true);
  Keys(VK_RIGHT);
  Keys('P', 1, true);
  Keys('R', 1, true, true);
  Caret(0, 0);
  Keys('P', 1, true);
  EXPECT_EQ(memo->CaretX, 1) << "the playback inside the playback is cut off";
}

TEST_F(MacroCommandsTest, RedoFailsWithItsMessageAtTheWindowBoundaryAndTheEditorGoesOn) {
  memo->SetText("abc");
  try {
    memo->ExecuteCommand(mcRedo);
    ADD_FAILURE() << "no error";
  } catch (const EMemoExError& e) {
    EXPECT_STREQ(e.what(), "Redo not yet implemented");
  }
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  // The handler captures the local errors list by reference while Application outlives the test.
  // The guard is declared after the list, so it is destroyed first and removes the handler while
  // the list still exists, even on an early return.
  auto restore = Finally([] { Application->OnException = nullptr; });
  // Called directly, the command throws to its caller. Posted, it runs inside the message loop,
  // where the exception reaches OnException instead. PostMessageA only queues it, so Pump has to
  // run before the check.
  PostMessageA(memo->Handle(), EM_EXECUTECOMMAND, mcRedo, 0);
  Pump();
  EXPECT_EQ(errors, (std::vector<std::string>{"Redo not yet implemented"}));
  Caret(1, 0);
  Keys(VK_DELETE);
  EXPECT_EQ(memo->Text(), "ac\r\n") << "the editor goes on";

  // Read-only: neither undo nor redo does anything.
  memo->SetReadOnly(true);
  EXPECT_NO_THROW(memo->ExecuteCommand(mcRedo));
  Keys('Z', 1, true);
  EXPECT_EQ(memo->Text(), "ac\r\n");
}

TEST_F(MacroCommandsTest, GroupingCommandsNestAndWorkReadOnly) {
  memo->SetText("abc");
  memo->SetReadOnly(true);
  Caret(2, 0);
  const int records = memo->UndoBuffer().Count();
  for (TEditCommand c : {mcBeginCompound, mcBeginUpdate}) Command(c);
  EXPECT_EQ(memo->CompoundDepth, 1);
  EXPECT_EQ(memo->UpdateCount(), 1);
  const int changesBefore = changes;
  for (TEditCommand c : {mcEndUpdate, mcEndCompound}) Command(c);
  EXPECT_EQ(memo->CompoundDepth, 0);
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(changes, changesBefore + 1) << "the outermost end of the update notifies";
  EXPECT_EQ(memo->UndoBuffer().Count(), records + 2);
  EXPECT_EQ(memo->CaretX, 2);
}

TEST_F(MacroCommandsTest, HostEventsGetTheirArgumentsAndIdsAtBothEndsOfTheirRanges) {
  std::vector<int> ids;
  std::vector<std::string> texts;
  memo->OnInsertMacro = [&](TObject* sender, int MacroID) {
    EXPECT_EQ(sender, memo.get());
    ids.push_back(MacroID);
    return MacroID == 35 ? std::string() : "<" + std::to_string(MacroID) + ">\nx";
  };
  memo->SetText("abc");
  Caret(1, 0);
  Command(mcInsertMacro + 0);
  EXPECT_EQ(Paragraphs(), (Lines{"a<0>", "xbc"})) << "a lone line feed becomes CR LF";
  Command(mcInsertMacro + 35);
  EXPECT_EQ(ids, (std::vector<int>{0, 35}));
  EXPECT_EQ(Paragraphs(), (Lines{"a<0>", "xbc"})) << "an empty text inserts nothing";
  Command(mcInsertMacro - 1);   // mcInsertBlock, not a macro
  Command(mcInsertMacro + 36);  // mcBlockOperation + 0, no selection
  EXPECT_EQ(ids.size(), 2u);

  memo->OnBlockOperation = [&](TObject*, int MacroID, const std::string& Text) {
    ids.push_back(MacroID);
    texts.push_back(Text);
    return "[" + Text + "]";
  };
  ids.clear();
  memo->SetText("one two");
  Command(mcBlockOperation + 0);
  EXPECT_TRUE(ids.empty()) << "no selection: no call";
  Select(4, 0, 7, 0);
  Caret(4, 0);
  Command(mcBlockOperation + 0);
  Command(mcBlockOperation + 25);
  EXPECT_EQ(ids, (std::vector<int>{0, 25}));
  EXPECT_EQ(texts, (std::vector<std::string>{"two", "[two]"})) << "the new text stays selected";
  EXPECT_EQ(memo->Lines().Get(0), "one [[two]]");
  EXPECT_EQ(memo->CaretX, 4) << "the caret goes back where it stood";
  Keys('Z', 1, true);
  EXPECT_EQ(memo->CaretX, 11) << "first the caret's move back";
  Keys('Z', 1, true);
  EXPECT_EQ(memo->Lines().Get(0), "one [two]") << "then the replacement, one step";

  std::vector<std::string> saved;
  memo->OnSaveBlock = [&](TObject*, const std::string& Text) { saved.push_back(Text); };
  memo->SetText("line one\r\nline two");
  Command(mcSaveBlock);
  Select(5, 0, 4, 1);
  memo->SetReadOnly(true);
  KeyInput k;
  k.Down(VK_CONTROL).Tap('K').Tap('W').Up(VK_CONTROL);
  Send(k);
  EXPECT_EQ(saved, (std::vector<std::string>{"one\r\nline"})) << "read-only too, only with a selection";
  EXPECT_EQ(memo->Text(), "line one\r\nline two\r\n");

  int asked = 0;
  memo->OnInsertBlock = [&](TObject*, std::string& Text) {
    ++asked;
    EXPECT_EQ(Text, "");
    Text = "new\r\n";
    return asked == 1;
  };
  KeyInput r;
  r.Down(VK_CONTROL).Tap('K').Tap('R').Up(VK_CONTROL);
  Send(r);
  EXPECT_EQ(asked, 0) << "not read-only";
  memo->SetReadOnly(false);
  TSelection unselected = memo->Selection();
  unselected.Active = false;
  memo->PutSelection(unselected);
  Caret(0, 1);
  Send(r.Down(VK_CONTROL).Tap('K').Tap('R').Up(VK_CONTROL));
  Send(r.Down(VK_CONTROL).Tap('K').Tap('R').Up(VK_CONTROL));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Paragraphs(), (Lines{"line one", "new", "line two"})) << "only when the event says so";
}

TEST_F(MacroCommandsTest, CompletionCommandsOpenTheListUnlessReadOnly) {
  // Both entries begin with the "al" that stands before the caret, so the list has something to
  // offer. The read-only attempt comes first, while no list is open that could hide a wrong
  // result.
  memo->Completion().Identifers().SetTextStr("alpha=alpha\r\nalpine=alpine\r\n");
  memo->SetText("al");
  Caret(2, 0);
  memo->SetReadOnly(true);
  Keys(VK_SPACE, 1, true);
  EXPECT_FALSE(memo->Completion().ListShown());
  memo->SetReadOnly(false);
  Keys(VK_SPACE, 1, true);
  EXPECT_TRUE(memo->Completion().ListShown());
  EXPECT_EQ(memo->Completion().Mode(), cmIdentifiers);
  memo->Completion().CloseList(false);
}

}  // namespace
