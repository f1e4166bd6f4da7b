// Tabs and indentation with real key input: fixed stops, the smart tab over the lines
// above, back tab, block indent and unindent with their undo, and the unindent column.
#include <string>
#include <vector>

#include "editor/edit/edit_undo.h"
#include "tests/editor/edit/command_fixture.h"
#include "tests/support/undo_kinds.h"

namespace {

class TabsTest : public CommandFixture {};

TEST_F(TabsTest, SmartTabStopsAtWordStartsOfTheLineAboveThenAtItsEndThenAtFixedStops) {
  memo->SetText("if xx then yy\r\n\r\n");
  Caret(0, 1);
  for (int expected : {3, 6, 11, 13, 16}) {
    Keys(VK_TAB);
    EXPECT_EQ(memo->CaretX, expected);
    EXPECT_EQ(memo->Lines().Get(1), std::string(static_cast<size_t>(expected), ' ')) << "blanks only";
  }
  // Tab blanks are one run of their own: one undo removes them all.
  Keys('Z', 1, true);
  EXPECT_EQ(memo->Lines().Get(1), "");
  EXPECT_EQ(memo->CaretX, 0);

  // A last word of one character is no stop: the column of a line's last character is marked.
  memo->SetText("a b c\r\n\r\n");
  Caret(0, 1);
  Keys(VK_TAB, 2);
  EXPECT_EQ(memo->CaretX, 5) << "2, then just after the end of the line above";
}

TEST_F(TabsTest, SmartTabLooksFurtherUpOnlyBeyondTheNearerLines) {
  memo->SetText("alpha beta gamma delta\r\nab cd\r\n\r\n");
  Caret(0, 2);
  // 5: just after the end of the nearer line; beyond it the words of the line above that.
  for (int expected : {3, 5, 6, 11, 17, 22, 24}) {
    Keys(VK_TAB);
    EXPECT_EQ(memo->CaretX, expected);
  }
}

struct StopCase {
  const char* tabStops;
  int from;
  int inserted;
};

TEST_F(TabsTest, FixedStopsComeFromTheFirstNumberOfTabStops) {
  memo->SmartTab = false;
  const StopCase cases[] = {
      {"4", 5, 3}, {"4", 8, 4}, {"4 12 20", 0, 4}, {" 4", 0, 8},  {"abc", 3, 5},
      {"", 0, 8},  {"0", 5, 0}, {"-4", 5, 3},      {"  6", 0, 8}, {"6\t", 7, 5},
  };
  for (const StopCase& c : cases) {
    memo->TabStops = c.tabStops;
    memo->SetText("0123456789");
    Caret(c.from, 0);
    const int records = memo->UndoBuffer().Count();
    Keys(VK_TAB);
    EXPECT_EQ(memo->Lines().Get(0).size(), 10u + static_cast<size_t>(c.inserted)) << '"' << c.tabStops << '"';
    EXPECT_EQ(memo->CaretX, c.from + c.inserted) << '"' << c.tabStops << '"';
    if (c.inserted == 0) {
      EXPECT_EQ(memo->UndoBuffer().Count(), records) << "no empty tab step";
    }
  }
}

TEST_F(TabsTest, OverwriteModeBackTabAndReadOnlyOnlyMoveTheCaret) {
  memo->SetText("if xx then yy\r\nsome text here");
  Caret(0, 1);
  memo->SetInsertMode(false);
  Keys(VK_TAB, 2);
  EXPECT_EQ(memo->CaretX, 6);
  EXPECT_EQ(memo->Lines().Get(1), "some text here") << "overwrite mode inserts nothing";

  // Back tab goes the same stops back, then the fixed stops, without touching the text.
  memo->SetInsertMode(true);
  Caret(14, 1);
  for (int expected : {13, 11, 6, 3, 0}) {
    Keys(VK_TAB, 1, false, true);
    EXPECT_EQ(memo->CaretX, expected);
  }
  memo->SmartTab = false;
  memo->TabStops = "4";
  Caret(10, 1);
  for (int expected : {8, 4, 0, 0}) {
    Keys(VK_TAB, 1, false, true);
    EXPECT_EQ(memo->CaretX, expected);
  }
  EXPECT_EQ(memo->Lines().Get(1), "some text here");

  memo->SetReadOnly(true);
  Caret(1, 1);
  Keys(VK_TAB);
  EXPECT_EQ(memo->Lines().Get(1), "some text here");
  EXPECT_EQ(memo->CaretX, 1);
}

TEST_F(TabsTest, TabInAContinuationLineInsertsThereAndTheCaretFollowsTheRewrap) {
  memo->SetRightMargin(10);
  memo->SmartTab = false;
  memo->TabStops = "4";
  memo->SetText("aaaa bbbb cccc dddd");
  ASSERT_EQ(VisualLines(), (Lines{"aaaa bbbb ", "cccc dddd"}));
  Caret(5, 1);  // before "dddd"
  const int changesBefore = changes;
  Keys(VK_TAB);
  EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbb cccc    dddd");
  EXPECT_EQ(changes, changesBefore + 1) << "one change notification";
  const TCaretPos expected = memo->Lines().ParagraphPosToCaret(0, 18);  // before "dddd"
  EXPECT_EQ(memo->CaretX, expected.X);
  EXPECT_EQ(memo->CaretY, expected.Y);
  EXPECT_EQ(memo->UndoBuffer().Current()->Kind, TUndoKind::TInsertTabUndo);
}

TEST_F(TabsTest, TabAndShiftTabIndentAndUnindentASelectedBlockAsOneUndoStepEach) {
  const std::string original = "one\r\n  two\r\nthree\r\nfour\r\n";
  const Lines original0{"one", "  two", "three", "four"};
  memo->SetText(original);
  KeyInput select;
  select.Press(VK_DOWN, false, false, true)
      .Press(VK_DOWN, false, false, true)
      .Press(VK_DOWN, false, false, true);
  Send(select);
  ASSERT_TRUE(memo->HasSelection);
  Keys(VK_TAB);
  EXPECT_EQ(Paragraphs(), (Lines{"        one", "          two", "        three", "four"}));
  EXPECT_TRUE(memo->HasSelection) << "the block stays selected, so Tab can be pressed again";
  EXPECT_EQ(memo->SelBegY, 0);
  EXPECT_EQ(memo->SelEndY, 3);
  EXPECT_EQ(memo->SelEndX, 0);
  Keys(VK_TAB);
  EXPECT_EQ(Paragraphs(),
            (Lines{"                one", "                  two", "                three", "four"}));

  // Unindenting takes one tab width off every line that has it, also when the caret's line
  // is indented deeper than one stop.
  Keys(VK_TAB, 1, false, true);
  EXPECT_EQ(Paragraphs(), (Lines{"        one", "          two", "        three", "four"}));
  Keys(VK_TAB, 1, false, true);
  EXPECT_EQ(Paragraphs(), original0);
  const int records = memo->UndoBuffer().Count();
  Keys(VK_TAB, 1, false, true);
  EXPECT_EQ(Paragraphs(), original0) << "a line with fewer blanks than a tab keeps them";
  EXPECT_EQ(memo->UndoBuffer().Count(), records) << "no step that changes nothing";

  // Each block command is one undo step, and the block comes back selected.
  const Lines once{"        one", "          two", "        three", "four"};
  const Lines twice{"                one", "                  two", "                three", "four"};
  for (const Lines& expected : {once, twice, once, original0}) {
    Keys('Z', 1, true);
    EXPECT_EQ(Paragraphs(), expected);
    EXPECT_TRUE(memo->HasSelection);
    EXPECT_EQ(memo->SelBegY, 0);
    EXPECT_EQ(memo->SelEndY, 3);
  }
  EXPECT_EQ(memo->Text(), original);
}

TEST_F(TabsTest, BlockCommandsRefuseWhatIsNotWholeLines) {
  memo->SetText("one\r\ntwo\r\nthree");
  struct Sel {
    int bx, by, ex, ey;
  };
  for (const Sel& s : {Sel{0, 0, 3, 0}, Sel{1, 0, 0, 2}, Sel{0, 0, 2, 1}}) {
    Select(s.bx, s.by, s.ex, s.ey);
    const int records = memo->UndoBuffer().Count();
    Command(mcIndentBlock);
    Command(mcUnindentBlock);
    Keys(VK_TAB);
    EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(memo->UndoBuffer().Count(), records);
  }
  // Nothing to unindent: no step that changes nothing.
  Select(0, 0, 0, 2);
  const int records = memo->UndoBuffer().Count();
  Command(mcUnindentBlock);
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
  memo->SetReadOnly(true);
  Command(mcIndentBlock);
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(TabsTest, BlockIndentWithWordWrapIndentsTheParagraphsThatStartInTheBlock) {
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbb cccc dddd\r\nnext\r\nlast");
  ASSERT_EQ(VisualLines(), (Lines{"aaaa bbbb ", "cccc dddd", "next", "last"}));
  // From the continuation line of the first paragraph to the start of the last.
  Select(0, 1, 0, 3);
  Command(mcIndentBlock);
  EXPECT_EQ(Paragraphs(), (Lines{"aaaa bbbb cccc dddd", "        next", "last"}));
  Command(mcUndo);
  Select(0, 0, 0, 3);
  Command(mcIndentBlock);
  EXPECT_EQ(Paragraphs(), (Lines{"        aaaa bbbb cccc dddd", "        next", "last"}));
}

struct UnindentCase {
  const char* text;
  int x, y;
  int expected;
};

TEST_F(TabsTest, UnindentColumnFindsTheIndentationOfTheLinesAboveIndentedLess) {
  const UnindentCase cases[] = {
      {"foo\r\n  bar\r\n      baz", 6, 2, 2},
      {"foo\r\n  bar\r\n  baz", 2, 2, 0},
      {"ab", 2, 0, 1},                                // text before the caret: one column
      {"    x", 2, 0, 1},                             // blanks go on under the caret
      {"foo\r\n   bar\r\n    baz", 4, 2, 0},          // the line above is only one column less
      {"  a\r\n        b\r\n          c", 10, 2, 8},  // the nearest less indented line
      {"    \r\n        ", 8, 1, 0},                  // a line of blanks has no indentation
  };
  for (const UnindentCase& c : cases) {
    memo->SetText(c.text);
    EXPECT_EQ(memo->UnindentColumn(c.x, c.y), c.expected) << c.text << " at " << c.x;
  }
}

TEST_F(TabsTest, AutoIndentColumnIsTheIndentationOfTheParagraphBefore) {
  memo->SetText("    foo\r\n\r\n");
  EXPECT_EQ(memo->SmartTabColumn(0, 1, true, 1), 4);
  EXPECT_EQ(memo->SmartTabColumn(2, 1, true, 1), 4);
  memo->SetText("foo\r\n");
  EXPECT_EQ(memo->SmartTabColumn(0, 1, true, 1), 0);
  memo->SmartTab = false;
  memo->SetText("    foo\r\n\r\n");
  EXPECT_EQ(memo->SmartTabColumn(0, 1, true, 0), 8) << "the tab mode does not look at the paragraph";
}

}  // namespace
