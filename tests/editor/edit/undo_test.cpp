// The undo buffer's walk: one step reverts a run of one kind or a whole compound group.
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "platform/clipboard.h"
#include "tests/editor/edit/command_fixture.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/undo_kinds.h"

namespace {

// Drives the editor's undo buffer and checks which records one step reverts, what the text, caret
// and selection are afterwards, and which notifications fire. The earlier tests mostly add records
// by hand and watch Count, Position and Current; the later ones edit with keys and undo with
// Ctrl+Z after the right margin has changed. Position is the index of the newest record still to
// be undone, -1 when none is left. MoveCaret leaves a caret record while PlaceCaret leaves none,
// and the expected counts and step boundaries rest on that difference.
class UndoTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->OnChange = [this](TObject*) { ++changes; };
    memo->OnChangeStatus = [this](TObject*) { ++statuses; };
  }
  TUndoBuffer& buffer() { return memo->UndoBuffer(); }
  // Types text at the end of line 0 the way typing records it: one insert record each (of
  // class Record, made with the Kind given, if any).
  template <class Record = TInsertUndo, class... Kind>
  void Type(const std::string& chars, Kind... kind) {
    for (char c : chars) {
      // The column is read before the character goes in, so each record holds where its character
      // starts. Typing "cde" after "ab" gives records at 2, 3 and 4 and leaves the caret at 5.
      const int x = static_cast<int>(memo->Lines().GetLineText(0).size());
      memo->Lines().PutLineTextQuiet(0, memo->Lines().GetLineText(0) + c);
      AddUndo<Record>(memo.get(), std::string(1, c), x, 0, kind...);
      // PlaceCaret, since MoveCaret would put a caret record between the characters and split the
      // run into several steps.
      memo->PlaceCaret(x + 1, 0);
    }
  }
  int changes = 0, statuses = 0;
};

TEST_F(UndoTest, UndoOnAnEmptyBufferDoesNothing) {
  memo->SetText("abc");
  // Zeroed after SetText, so that only what Undo itself fires is counted.
  changes = statuses = 0;
  buffer().Undo();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(statuses, 0);
}

TEST_F(UndoTest, CaretMovesAreOneStepBackToTheFirstPosition) {
  memo->SetText("line one\r\nline two\r\nline three");
  memo->PlaceCaret(1, 0);
  // Visits (2,1), (3,2), (4,0), (5,1) and (6,2), one record each. The start at (1,0) was set
  // without a record, so it can come back only from the oldest of the five.
  for (int i = 1; i <= 5; ++i) memo->MoveCaret(i + 1, i % 3);
  ASSERT_EQ(buffer().Count(), 5);
  buffer().Undo();
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 0);
  EXPECT_EQ(buffer().Position, -1);
  EXPECT_EQ(buffer().Count(), 5) << "undone records stay until the next record";
}

TEST_F(UndoTest, TypedRunIsUndoneAtOnceAndARunOfAnotherKindIsTheNextStep) {
  memo->SetText("ab");
  memo->MoveCaret(2, 0);
  Type("cde");
  ASSERT_EQ(memo->Lines().Get(0), "abcde");
  changes = 0;
  // The undo may change the text several times, once per record; the update bracket lets them be
  // reported as the single change expected below.
  memo->BeginUpdate();  // as the undo command runs it
  buffer().Undo();
  memo->EndUpdate();
  EXPECT_EQ(memo->Lines().Get(0), "ab");
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(changes, 1) << "one change notification for the step";
  EXPECT_EQ(buffer().Position, 0) << "the caret record before the run is the next step";
}

TEST_F(UndoTest, NestedCompoundGroupsAreOneStep) {
  memo->SetText("ab");
  memo->MoveCaret(2, 0);
  memo->BeginCompound();
  Type("x");
  memo->MoveCaret(0, 0);
  // The records are now caret, begin, x, caret, and from here begin, caret, y, end, end. Walking
  // back, the step has to pair each end with its own begin: stopping at the inner begin would
  // leave the x in the text.
  memo->BeginCompound();
  memo->MoveCaret(1, 0);
  Type("y");
  memo->EndCompound();
  memo->EndCompound();
  EXPECT_EQ(memo->CompoundDepth, 0);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "ab");
  EXPECT_EQ(memo->CaretX, 2);
  ASSERT_EQ(buffer().Position, 0);
  EXPECT_EQ(buffer().Current()->Kind, TUndoKind::TCaretUndo) << "the move before the group is left";
}

TEST_F(UndoTest, ReLineRecordsNeverEndAStep) {
  memo->SetWordWrap(false);
  memo->SetText("ab");
  memo->MoveCaret(2, 0);
  Type("cd");
  // The caret three lines below the text and five columns right: three line-break records
  // and one blank record.
  memo->CursorBeyondEOF = true;
  // Leaves no record, so the filler follows the typed run directly and the count below comes to 7.
  memo->PlaceCaret(5, 3);
  memo->ExtendToCaret();
  ASSERT_EQ(memo->Lines().Text(), "abcd\r\n\r\n\r\n     \r\n");
  ASSERT_EQ(buffer().Current()->Kind, TUndoKind::TReLineUndo);
  // One caret move, two typed characters, four filler records. Undo starts at index 6, passes the
  // filler down to 3, takes the insert run at 2 and 1, and stops at the caret record at 0.
  ASSERT_EQ(buffer().Count(), 1 + 2 + 4);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Text(), "ab\r\n") << "the filler and the typed run before it";
  EXPECT_EQ(buffer().Position, 0);
}

TEST_F(UndoTest, AStepStartingAtReLineEndsWhenItIsTheOldestRecord) {
  memo->SetWordWrap(false);
  memo->CursorBeyondEOF = true;
  memo->SetText("ab");
  // No caret record is made here, so the filler is the only record and the walk meets the start of
  // the list before it finds any other kind to go on with.
  memo->PlaceCaret(4, 0);
  memo->ExtendToCaret();
  ASSERT_EQ(buffer().Count(), 1);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Text(), "ab\r\n");
  EXPECT_EQ(memo->CaretX, 2) << "where the blanks were added";
  EXPECT_EQ(buffer().Position, -1);
}

TEST_F(UndoTest, ReLineBelowAWrappedTextPointsAtTheEndOfTheText) {
  memo->CursorBeyondEOF = true;
  memo->SetText(std::string(100, 'a'));
  ASSERT_EQ(memo->Lines().VisualLineCount(), 2);
  memo->PlaceCaret(0, 3);
  memo->ExtendToCaret();
  ASSERT_EQ(memo->Lines().Count(), 3);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Text(), std::string(100, 'a') + "\r\n");
}

TEST_F(UndoTest, ForwardDeletionsComeBackInTheirOrderWithTheCaretBeforeThem) {
  memo->SetText("abcdef");
  memo->MoveCaret(1, 0);
  // Each pass erases the character now at column 1, so the three records share that column.
  // Putting them back newest first gives "adef", "acdef", "abcdef"; oldest first would give
  // "adcbef".
  for (char c : std::string("bcd")) {
    std::string text = memo->Lines().Get(0);
    text.erase(1, 1);
    memo->Lines().PutQuiet(0, text);
    AddUndo<TDeleteUndo>(memo.get(), std::string(1, c), 1, 0);
  }
  ASSERT_EQ(memo->Lines().Get(0), "aef");
  // Moves the caret off column 1, so that the final check can pass only if the undo sets it.
  memo->PlaceCaret(0, 0);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "abcdef");
  EXPECT_EQ(memo->CaretX, 1);
}

TEST_F(UndoTest, UndoneStepsAreDroppedByTheNextRecord) {
  memo->SetText("ab\r\ncd");
  memo->MoveCaret(1, 0);
  memo->MoveCaret(2, 0);
  Type("x");
  Type("y");  // one run with the x
  memo->BeginCompound();
  memo->EndCompound();
  // Two caret moves, two typed characters, and the begin and end of the empty group, which are
  // records too.
  ASSERT_EQ(buffer().Count(), 6);
  buffer().Undo();  // the empty group
  buffer().Undo();  // the typed run
  EXPECT_EQ(buffer().Position, 1);
  // Position is 1 here, so the records at 2 to 5 go before the new one is added at index 2.
  memo->MoveCaret(0, 1);
  EXPECT_EQ(buffer().Count(), 3) << "two caret records and the new one";
  EXPECT_EQ(buffer().Position, 2);
}

TEST_F(UndoTest, RedoAlwaysFailsAndChangesNothing) {
  memo->SetText("ab");
  memo->MoveCaret(1, 0);
  memo->MoveCaret(2, 0);
  // The first pass has both records still to undo, with Position 1. The second undoes the run of
  // two moves, so Position is -1 while the records remain in the list and Items(0) is still valid.
  for (int undone : {0, 1}) {
    if (undone) buffer().Undo();
    const int position = buffer().Position;
    // A try block rather than EXPECT_THROW, because the message is checked as well.
    try {
      buffer().Redo();
      FAIL() << "Redo must raise";
    } catch (const EMemoExError& e) {
      EXPECT_STREQ(e.what(), "Redo not yet implemented");
    }
    EXPECT_EQ(buffer().Position, position);
    EXPECT_THROW(buffer().Items(0)->Redo(), EMemoExError);
  }
  memo->MoveCaret(1, 0);
  memo->MoveCaret(2, 0);
  buffer().Undo();
  EXPECT_EQ(memo->CaretX, 0) << "a following Undo behaves as if Redo had not been called";
}

TEST_F(UndoTest, ClearEmptiesAndNotifiesAndWhatUndoCausesIsNotRecorded) {
  memo->SetText("ab");
  memo->MoveCaret(2, 0);
  Type("c");
  buffer().Undo();
  EXPECT_EQ(buffer().Count(), 2) << "the caret and text changes of the undo left no records";
  statuses = 0;
  memo->ClearUndo();
  EXPECT_EQ(buffer().Count(), 0);
  EXPECT_EQ(buffer().Current(), nullptr);
  EXPECT_EQ(statuses, 1);
}

TEST_F(UndoTest, SelectionRecordsRestoreSelectionAndCaret) {
  memo->SetText("abcdef\r\nghi");
  memo->PlaceCaret(1, 0);
  AddUndo<TSelectUndo>(memo.get(), 1, 0,
                       TSelection{.BegX = 1, .BegY = 0, .EndX = 4, .EndY = 1, .Block = true});
  TSelection unselected = memo->Selection();
  unselected.Active = false;
  // Drops the selection and then moves the caret, so that everything checked after the undo has to
  // come from the record.
  memo->PutSelection(unselected);
  memo->PlaceCaret(0, 1);
  int selectionChanges = 0;
  // Set only after the selection was dropped, so the one change counted is the undo's.
  memo->OnSelectionChange = [&](TObject*) { ++selectionChanges; };
  buffer().Undo();
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_EQ(memo->SelBegX, 1);
  EXPECT_EQ(memo->SelEndX, 4);
  EXPECT_EQ(memo->SelEndY, 1);
  EXPECT_TRUE(memo->SelBlock) << "the block flag comes back unchanged";
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 0);
}

}  // namespace

namespace {
// A record whose undo fails.
class TFailingUndo : public TUndo {
 public:
  explicit TFailingUndo(TCustomMemoEx* editor) : TUndo(editor, TUndoKind::TReplaceUndo) {}
  void Undo() override { throw std::runtime_error("undo failed"); }
  void Redo() override {}
};
}  // namespace

TEST_F(UndoTest, StatusFiresBeforeTheRecordIsKeptAndAFailingUndoEndsTheStep) {
  memo->SetText("ab");
  std::vector<int> countsSeen;
  // Takes the place of the handler from SetUp and notes how many records the list holds at the
  // moment of each notification.
  memo->OnChangeStatus = [&](TObject*) { countsSeen.push_back(buffer().Count()); };
  AddUndo<TCaretUndo>(memo.get(), 0, 0);
  AddUndo<TFailingUndo>(memo.get());
  EXPECT_EQ(countsSeen, (std::vector<int>{0, 1})) << "each record is announced before it is in the list";

  changes = 0;
  countsSeen.clear();
  EXPECT_THROW(buffer().Undo(), std::runtime_error);
  // The flag must be down even when a record throws; the move at the end of the test then shows
  // that recording works again.
  EXPECT_FALSE(buffer().Undoing);
  EXPECT_EQ(changes, 0) << "no change notification after a failed step";
  // Position still names the failing record, so the next record goes after it and none is dropped:
  // 2 + 1 = 3.
  EXPECT_EQ(buffer().Position, 1) << "the walk ended at the failing record";
  // Records are kept again once the failed step is over.
  memo->MoveCaret(2, 0);
  EXPECT_EQ(buffer().Count(), 3);
}

namespace {
// A record that only notes its undo: the walk alone decides which records one step reverts.
class TProbeUndo : public TUndo {
 public:
  // Holds a reference to the caller's list, which must therefore live as long as the record can
  // still be undone. The index is the record's place in the case, oldest being 0.
  TProbeUndo(TCustomMemoEx* editor, TUndoKind kind, std::vector<int>& undone, int index)
      : TUndo(editor, kind), FUndone(undone), FIndex(index) {}
  void Undo() override { FUndone.push_back(FIndex); }
  void Redo() override {}

 private:
  std::vector<int>& FUndone;
  int FIndex;
};

// Derived from the insert record only to reuse its code (here: to count its undos).
class TCountedInsertUndo : public TInsertUndo {
 public:
  using TInsertUndo::TInsertUndo;
  // Shared by all records of the class and kept between tests, so a test sets it to 0 before
  // counting.
  static inline int Undos = 0;
  void Undo() override {
    ++Undos;
    TInsertUndo::Undo();
  }
};
}  // namespace

// Records given oldest first; each step lists the records it reverted, newest first.
TEST_F(UndoTest, AStepGroupsRecordsByTheirKind) {
  using K = TUndoKind;
  struct TCase {
    const char* Name;
    std::vector<K> Kinds;
    // The numbers are indices into Kinds. Insert, tab, filler, insert gives {3, 2}, {1}, {0}: the
    // walk takes 3, passes the filler at 2 and stops at the tab, which is of another kind.
    std::vector<std::vector<int>> Steps;
  };
  // A step that starts at filler takes its kind from the first record before it that is not
  // filler: in insert, caret, filler it reverts 2 and 1 and stops at the insert. In nested groups
  // the depth goes 1, 2, 1, 0 from index 3 down to 0, and only 0 closes the step.
  const TCase cases[] = {
      {"a run of one kind", {K::TInsertUndo, K::TInsertUndo, K::TInsertUndo}, {{2, 1, 0}}},
      {"kinds of one class are runs of their own",
       {K::TInsertUndo, K::TInsertTabUndo, K::TReLineUndo, K::TInsertUndo},
       {{3, 2}, {1}, {0}}},
      {"deletions and backspaces", {K::TDeleteUndo, K::TBackspaceUndo, K::TBackspaceUndo}, {{2, 1}, {0}}},
      {"selecting and unselecting", {K::TSelectUndo, K::TUnselectUndo, K::TSelectUndo}, {{2}, {1}, {0}}},
      {"caret moves and overwrites", {K::TCaretUndo, K::TCaretUndo, K::TOverwriteUndo}, {{2}, {1, 0}}},
      {"replacements and deleted selections",
       {K::TReplaceUndo, K::TReplaceUndo, K::TDeleteSelectedUndo},
       {{2}, {1, 0}}},
      {"filler inside a run passes",
       {K::TCaretUndo, K::TInsertUndo, K::TReLineUndo, K::TInsertUndo},
       {{3, 2, 1}, {0}}},
      {"a step from filler goes on with the kind before it",
       {K::TInsertUndo, K::TCaretUndo, K::TReLineUndo},
       {{2, 1}, {0}}},
      {"trailing blanks pass like filler",
       {K::TInsertUndo, K::TCaretUndo, K::TDeleteTrailUndo},
       {{2, 1}, {0}}},
      {"filler as the oldest record", {K::TReLineUndo}, {{0}}},
      {"a group is one step whatever its kinds",
       {K::TCaretUndo, K::TBeginCompoundUndo, K::TInsertUndo, K::TCaretUndo, K::TEndCompoundUndo},
       {{4, 3, 2, 1}, {0}}},
      {"nested groups",
       {K::TBeginCompoundUndo, K::TBeginCompoundUndo, K::TEndCompoundUndo, K::TEndCompoundUndo},
       {{3, 2, 1, 0}}},
      {"filler before a group goes with it",
       {K::TCaretUndo, K::TReLineUndo, K::TBeginCompoundUndo, K::TEndCompoundUndo},
       {{3, 2, 1}, {0}}},
  };
  for (const TCase& c : cases) {
    memo->ClearUndo();
    std::vector<int> undone;
    for (size_t i = 0; i < c.Kinds.size(); ++i)
      AddUndo<TProbeUndo>(memo.get(), c.Kinds[i], undone, static_cast<int>(i));
    std::vector<std::vector<int>> steps;
    // Undone records stay in the list, so the loop ends on Current being null, not on Count. It
    // also leaves nothing that could still write to this case's list.
    while (buffer().Current()) {
      // Emptied before each step, so that the copy kept holds that step's records alone.
      undone.clear();
      buffer().Undo();
      steps.push_back(undone);
    }
    EXPECT_EQ(steps, c.Steps) << c.Name;
  }
}

TEST_F(UndoTest, ARecordClassDerivedToReuseCodeKeepsItsBasesKind) {
  memo->SetText("ab");
  memo->MoveCaret(2, 0);
  Type("cd");
  Type<TCountedInsertUndo>("e");
  ASSERT_EQ(buffer().Current()->Kind, TUndoKind::TInsertUndo);
  TCountedInsertUndo::Undos = 0;
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "ab") << "one run with the base's records";
  EXPECT_EQ(TCountedInsertUndo::Undos, 1);
  EXPECT_EQ(buffer().Position, 0);

  // Declaring a kind of its own makes a run of its own.
  memo->ClearUndo();
  memo->MoveCaret(0, 0);
  memo->MoveCaret(2, 0);
  Type("cd");
  // The extra argument goes through Type and AddUndo to the inherited constructor, so the same
  // class now records another kind and "e" is undone apart from "cd".
  Type<TCountedInsertUndo>("e", TUndoKind::TInsertTabUndo);
  ASSERT_EQ(buffer().Current()->Kind, TUndoKind::TInsertTabUndo);
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "abcd");
  buffer().Undo();
  EXPECT_EQ(memo->Lines().Get(0), "ab");
}

// ---- undo after the text was cut anew (a new right margin)

namespace {

// Edits made with real keys at margin 80, each one undo step, then new margins, then
// Ctrl+Z back to the start: every step must find the text its edit made, whatever the
// visual lines are now.
class UndoAfterRewrapTest : public CommandFixture {
 protected:
  struct TState {
    std::string Text;
    // An offset into the whole text, because the caret's column and row change with the margin
    // even when its place in the text does not.
    int CaretOffset;
    bool HasSelection;
  };
  TState State() {
    return {memo->Text(), memo->CaretToOffset(memo->CaretX, memo->CaretY), memo->HasSelection};
  }
  // Returns the text between the selection's two ends, read as one stretch and not as a block. The
  // beginning must not lie after the end, or the length would wrap round to a huge unsigned
  // number.
  std::string Selected() {
    const int beg = memo->CaretToOffset(memo->SelBegX, memo->SelBegY);
    const int end = memo->CaretToOffset(memo->SelEndX, memo->SelEndY);
    return memo->Text().substr(static_cast<size_t>(beg), static_cast<size_t>(end - beg));
  }
  // The caret moved to column X of paragraph P, with its record: the edit that follows is
  // an undo step of its own (consecutive edits of one kind would be one step).
  void At(int paragraph, int x) {
    // The conversion uses the visual lines of the moment, so it has to be made anew for each edit
    // and not kept across a change of margin.
    const TCaretPos caret = memo->Lines().ParagraphPosToCaret(paragraph, x);
    memo->MoveCaret(caret.X, caret.Y);
  }
  void Type(const std::wstring& text) {
    KeyInput keys;
    for (wchar_t c : text) keys.Char(c);
    Send(keys);
  }
  static void PutClipboardText(const std::string& text) {
    // CF_TEXT data ends with a null character, hence the extra byte, and the clipboard takes
    // movable memory.
    TGlobalMemory memory(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(TGlobalLock(memory.Handle()).Data(), text.c_str(), text.size() + 1);
    TClipboardSession clipboard(nullptr);
    ASSERT_TRUE(clipboard.IsOpen());
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the memory, so the wrapper must let go of it.
    // On failure the wrapper keeps it.
    if (SetClipboardData(CF_TEXT, memory.Handle())) memory.Release();
  }
  static std::string Words(const char* first, int count) {
    std::string text = first;
    const char* words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    // The remainder keeps the index within the eight words. An empty first word gives text that
    // starts with a blank, which SetUp uses to go on after "indented".
    for (int i = 0; i < count; ++i) text.append(" ").append(words[i % 8]);
    return text;
  }
  void SetUp() override {
    CommandFixture::SetUp();
    memo->SetText(Words("hello world", 55) + "\r\n" + Words("second", 30) + "\r\nthe third paragraph\r\n" +
                  "    indented" + Words("", 20) + "\r\n" + Words("last", 25));
  }
};

}  // namespace

TEST_F(UndoAfterRewrapTest, TypingUndoneAfterANewMarginTakesItsOwnCharactersBack) {
  // Paragraph 2 stands on visual line 8 at margin 80; at 20 that is inside paragraph 0.
  ASSERT_EQ(memo->Lines().LocateLine(8).Paragraph, 2);
  const std::string original = memo->Text();
  memo->PlaceCaret(4, 8);
  Type(L"XYZ");
  ASSERT_EQ(memo->Lines().Get(2), "the XYZthird paragraph");
  memo->SetRightMargin(20);
  ASSERT_NE(memo->Lines().LocateLine(8).Paragraph, 2);
  Keys('Z', 1, true);
  EXPECT_EQ(memo->Text(), original);
  EXPECT_EQ(memo->Lines().CaretToParagraphPos(memo->CaretX, memo->CaretY).Paragraph, 2);
  EXPECT_EQ(memo->Lines().CaretToParagraphPos(memo->CaretX, memo->CaretY).X, 4);
}

TEST_F(UndoAfterRewrapTest, EveryEditComesBackStepByStepWhateverTheMarginsSince) {
  struct TEdit {
    const char* Name;
    std::function<void()> Place;  // the caret (or selection) before it
    std::function<void()> Make;   // the edit itself, one undo step
  };
  // The edits build on one another, so paragraph numbers are those left by the edits before. Enter
  // splits paragraph 0 in two, which makes the paragraph starting with "second" number 2;
  // Backspace at its start then joins it to the split-off tail.
  const TEdit edits[] = {
      {"typing", [this] { At(2, 4); }, [this] { Type(L"XYZ"); }},
      {"Enter", [this] { At(0, 130); }, [this] { Keys(VK_RETURN); }},
      {"Backspace joining two paragraphs", [this] { At(2, 0); }, [this] { Keys(VK_BACK); }},
      {"deleting a selection over two paragraphs",
       [this] {
         const TCaretPos beg = memo->Lines().ParagraphPosToCaret(1, 100);
         const TCaretPos end = memo->Lines().ParagraphPosToCaret(2, 30);
         memo->MoveCaret(end.X, end.Y);
         SetSelection(*memo, beg.X, beg.Y, end.X, end.Y);
       },
       [this] { Keys(VK_DELETE); }},
      {"Tab", [this] { At(3, 0); }, [this] { Keys(VK_TAB); }},
      {"paste of two lines",
       [this] {
         PutClipboardText("pasted words\r\nand a second pasted line");
         At(4, 11);
       },
       [this] { Keys('V', 1, true); }},
      {"typing at the end of a wrapped paragraph", [this] { At(0, memo->Lines().ParagraphLength(0)); },
       [this] { Type(L" tail"); }},
  };
  // The margins set after the edits; the first plan sets none: its undo steps are the
  // reference that every other plan must give step by step (text and caret).
  const std::vector<std::vector<int>> plans = {{}, {20}, {20, 80}, {33, 7}, {200}, {1, 45}};
  const std::string start = memo->Text();
  std::vector<TState> reference;
  for (const std::vector<int>& plan : plans) {
    std::string name = "margins";
    for (int margin : plan) name.append(" ").append(std::to_string(margin));
    SCOPED_TRACE(name);
    memo->SetText(start);
    memo->SetRightMargin(80);
    std::vector<TState> before;
    for (const TEdit& edit : edits) {
      edit.Place();
      // Taken after Place, so it holds the caret and selection the edit starts from, which is what
      // undoing that edit should restore.
      before.push_back(State());
      edit.Make();
      // An edit without effect would leave no step of its own, and each Ctrl+Z below would then be
      // matched with the wrong edit.
      ASSERT_NE(memo->Text(), before.back().Text) << edit.Name << " changed nothing";
    }
    for (int margin : plan) memo->SetRightMargin(margin);
    // Each edit, then the caret's move before it (which puts the caret back where the edit
    // before it left it).
    std::vector<TState> steps;
    // Tests the unsigned index before lowering it, so the body runs from 6 down to 0 and ends
    // without wrapping.
    for (size_t i = std::size(edits); i-- > 0;) {
      Keys('Z', 1, true);
      steps.push_back(State());
      EXPECT_EQ(steps.back().Text, before[i].Text) << "after undoing " << edits[i].Name;
      if (before[i].HasSelection) {
        EXPECT_TRUE(steps.back().HasSelection) << "after undoing " << edits[i].Name;
      }
      // After a wrong text the later steps would only repeat the error. Stopping leaves fewer
      // steps than the reference has, which the size check reports.
      if (steps.back().Text != before[i].Text) break;
      Keys('Z', 1, true);
      steps.push_back(State());
    }
    EXPECT_EQ(memo->Text(), start);
    if (plan.empty()) reference = steps;
    ASSERT_EQ(steps.size(), reference.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].CaretOffset, reference[i].CaretOffset) << "the caret after undo step " << i + 1;
      EXPECT_EQ(steps[i].HasSelection, reference[i].HasSelection)
          << "the selection after undo step " << i + 1;
    }
  }
}

TEST_F(UndoAfterRewrapTest, SelectionsAndCaretMovesComeBackWhereTheyWereInTheText) {
  // A selection made with Shift+Right over a cut, caret moves, a selection dropped: undone
  // step by step with no new margin, and again after new margins, to the same places.
  const std::string start = memo->Text();
  std::vector<std::pair<int, std::string>> reference;
  for (const std::vector<int>& plan : std::vector<std::vector<int>>{{}, {13}, {13, 120}}) {
    SCOPED_TRACE(plan.empty() ? 0 : plan[0]);
    memo->SetText(start);
    memo->SetRightMargin(80);
    // Ten steps right from column 75 go past margin 80, so the selection spans two visual lines.
    At(0, 75);
    Keys(VK_RIGHT, 10, false, true);
    ASSERT_TRUE(memo->HasSelection);
    Keys(VK_DOWN, 3);
    Keys(VK_END);
    Keys(VK_RIGHT, 12, false, true);
    Keys(VK_LEFT);
    for (int margin : plan) memo->SetRightMargin(margin);
    std::vector<std::pair<int, std::string>> steps;
    for (int i = 0; i < 6; ++i) {
      Keys('Z', 1, true);
      // The selected text is compared rather than its corners, whose columns and rows differ from
      // one margin to another.
      steps.emplace_back(memo->CaretToOffset(memo->CaretX, memo->CaretY),
                         memo->HasSelection ? Selected() : std::string("(none)"));
    }
    // The keys above only move and select, so no undo step may touch the text.
    EXPECT_EQ(memo->Text(), start);
    if (plan.empty()) reference = steps;
    EXPECT_EQ(steps, reference);
  }
}
