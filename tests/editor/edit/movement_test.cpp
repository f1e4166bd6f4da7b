// Caret movement and selection commands on a real editor window.
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/selection.h"

namespace {

class MovementTest : public EditorFixture {
 protected:
  void Run(std::initializer_list<TEditCommand> commands) {
    for (TEditCommand c : commands) memo->ExecuteCommand(c);
  }
  // Selection as {begin x, begin y, end x, end y}, or empty without one.
  std::vector<int> Selection() const {
    if (!memo->HasSelection) return {};
    const Sel s = SelectionOf(*memo);
    return {s.begX, s.begY, s.endX, s.endY};
  }
  std::vector<int> Caret() const { return {memo->CaretX, memo->CaretY}; }
};

// One row of the movement table: the text, the two options, the starting caret, the commands to
// run in turn and the caret expected after the last of them. Positions in between are not checked.
struct MoveCase {
  const char* name;
  const char* text;
  bool beyondEOL;
  bool beyondEOF;
  int x, y;
  std::vector<TEditCommand> commands;
  int expectX, expectY;
};

TEST_F(MovementTest, CaretMovesFollowTheLineEndRules) {
  // The line lengths, which the expected columns depend on, are 9, 8, 8, 3, 16 and 4. Going up
  // twice from (10, 4) thus cuts the column to 3 on "abc", and it stays 3 on the longer line
  // above.
  const char* lines = "line zero\r\nline one\r\nline two\r\nabc\r\nfourth line here\r\nlast";
  const MoveCase cases[] = {
      {"left at the text start stays", lines, false, false, 0, 0, {mcLeft}, 0, 0},
      {"left at a line start wraps to the line above's end", lines, false, false, 0, 4, {mcLeft}, 3, 3},
      {"right at a line end wraps to the next line", lines, false, false, 3, 3, {mcRight}, 0, 4},
      {"right at the last line's end stays", lines, false, false, 4, 5, {mcRight}, 4, 5},
      {"right goes beyond the end with room there", lines, true, false, 3, 3, {mcRight}, 4, 3},
      {"left at column 0 stays with room beyond the end", lines, true, false, 0, 4, {mcLeft}, 0, 4},
      {"down on the last line stays", lines, false, false, 2, 5, {mcDown}, 2, 5},
      {"down on the last line goes below the text when allowed", lines, false, true, 2, 5, {mcDown}, 2, 6},
      {"up on the first line stays", lines, true, false, 5, 0, {mcUp}, 5, 0},
      {"a short line shortens the column for good", lines, false, false, 10, 4, {mcUp, mcUp}, 3, 2},
      {"the column survives a short line with room beyond ends",
       lines,
       true,
       false,
       10,
       4,
       {mcUp, mcUp},
       10,
       2},
      {"line end and start", lines, false, false, 2, 4, {mcLineEnd}, 16, 4},
      {"line start", lines, false, false, 7, 4, {mcLineStart}, 0, 4},
      {"text end and top", lines, false, false, 2, 1, {mcEditorBottom}, 4, 5},
      {"text top", lines, false, false, 2, 4, {mcEditorTop}, 0, 0},
      {"window bottom is cut to the text", lines, false, false, 2, 0, {mcWindowBottom}, 2, 5},
      {"window top", lines, false, false, 2, 3, {mcWindowTop}, 2, 0},
      {"window bottom keeps the column inside the line", lines, false, false, 8, 0, {mcWindowBottom}, 4, 5},
  };
  for (const MoveCase& c : cases) {
    // One editor serves all the rows, so the text and both options are set again each time;
    // otherwise a row would inherit the options of the one before. They are set before the caret
    // is placed.
    memo->SetText(c.text);
    memo->CursorBeyondEOL = c.beyondEOL;
    memo->CursorBeyondEOF = c.beyondEOF;
    memo->PlaceCaret(c.x, c.y);
    for (TEditCommand command : c.commands) memo->ExecuteCommand(command);
    EXPECT_EQ(Caret(), (std::vector<int>{c.expectX, c.expectY})) << c.name;
  }
}

TEST_F(MovementTest, WordMovesStopAtWordStartsAndLineEnds) {
  // In the first line the words start at 0, 5 and 9 and the text ends at 13. The third line has
  // its "x" at column 3 and ends at 4.
  memo->SetText("foo  bar(baz)\r\n\r\n   x\r\n  ;; y\r\nlast");
  std::vector<std::vector<int>> seen;
  for (int i = 0; i < 6; ++i) {
    memo->ExecuteCommand(mcWordRight);
    seen.push_back(Caret());
  }
  // 5 (bar), 9 (baz), 13 (the end: no word after the bracket), the empty line, on past
  // the blanks to the "x", then the end of that line.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{5, 0}, {9, 0}, {13, 0}, {0, 1}, {3, 2}, {4, 2}}));

  // Going left from the end passes over the closing bracket and stops at the word starts 9, 5 and
  // 0; column 13 is a stop only on the way right.
  memo->PlaceCaret(13, 0);
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    memo->ExecuteCommand(mcWordLeft);
    seen.push_back(Caret());
  }
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{9, 0}, {5, 0}, {0, 0}}));

  // Only delimiters before the caret: on to the end of the line above.
  memo->PlaceCaret(4, 3);
  memo->ExecuteCommand(mcWordLeft);
  EXPECT_EQ(Caret(), (std::vector<int>{4, 2}));
  // A caret beyond the end of a one-word line goes to that line's end.
  memo->PlaceCaret(12, 4);
  memo->ExecuteCommand(mcWordLeft);
  EXPECT_EQ(Caret(), (std::vector<int>{4, 4}));
}

// Below the text (CursorBeyondEOF) there is no line: it counts as an empty one, so word
// moves go up a line (left) or stay (right) instead of failing.
TEST_F(MovementTest, WordMovesBelowTheTextTakeItsLinesAsEmpty) {
  memo->SetText("one two\r\nthree");
  memo->CursorBeyondEOF = true;
  memo->PlaceCaret(3, 3);
  Run({mcWordRight});
  EXPECT_EQ(Caret(), (std::vector<int>{3, 3}));
  Run({mcWordLeft});
  EXPECT_EQ(Caret(), (std::vector<int>{0, 2}));
  Run({mcSelWordLeft, mcWordLeft});
  EXPECT_EQ(Caret(), (std::vector<int>{0, 1}));
}

TEST_F(MovementTest, WordLeftAtALineStartKeepsTheSelection) {
  memo->SetText("one two\r\nthree four");
  memo->PlaceCaret(5, 1);
  // Selecting back to the line start leaves the caret at (0, 1), the selection's begin. From there
  // the first word move only steps to the end of the line above, at 7; the second moves within
  // that line, to 4, and drops the selection.
  Run({mcSelLineStart});
  ASSERT_EQ(Selection(), (std::vector<int>{0, 1, 5, 1}));
  Run({mcWordLeft});
  EXPECT_EQ(Caret(), (std::vector<int>{7, 0}));
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 5, 1})) << "neither extended nor removed";
  Run({mcWordLeft});
  EXPECT_EQ(Caret(), (std::vector<int>{4, 0}));
  EXPECT_TRUE(Selection().empty()) << "a plain word move removes the selection";
}

// A word move that goes on from the next line's start (a line that starts with a blank) or
// from its own line's start (only delimiters before the caret) runs again from there; its
// undo still gives back the caret, and the selection, of before the key: in one step, or
// in two (the caret first) where the move also changed the selection before going on.
TEST_F(MovementTest, WordMovesThatGoOnFromALineStartUndoToWhereTheyStarted) {
  struct Case {
    const char* name;
    int x, y;
    bool selectFirst;  // select from the line start up to the caret first
    TEditCommand command;
    std::vector<int> caret, selection;  // after the move
    int steps;
  };
  const Case cases[] = {
      {"right, on past the blanks", 2, 0, false, mcWordRight, {3, 1}, {}, 1},
      {"right, selecting from nothing", 2, 0, false, mcSelWordRight, {3, 1}, {0, 1, 3, 1}, 1},
      {"right, extending a selection", 2, 0, true, mcSelWordRight, {3, 1}, {0, 0, 3, 1}, 1},
      {"right, dropping a selection", 2, 0, true, mcWordRight, {3, 1}, {}, 2},
      {"left, over delimiters only", 4, 2, false, mcWordLeft, {4, 1}, {}, 1},
      {"left, selecting over delimiters only", 4, 2, false, mcSelWordLeft, {4, 1}, {0, 2, 4, 2}, 2},
  };
  for (const Case& c : cases) {
    memo->SetText("ab\r\n   x\r\n  ;; y");
    memo->PlaceCaret(c.x, c.y);
    // This ends with the caret at the line's end, so a row with selectFirst must start there, as
    // column 2 of "ab" does; otherwise the caret checks after undo would fail.
    if (c.selectFirst) Run({mcLineStart, mcSelLineEnd});
    const std::vector<int> selectionBefore = Selection();
    // The setup's own undo records are dropped, so that a Position of -1 at the end means exactly
    // the tested move was undone.
    memo->ClearUndo();
    Run({c.command});
    EXPECT_EQ(Caret(), c.caret) << c.name;
    EXPECT_EQ(Selection(), c.selection) << c.name;
    for (int i = 0; i < c.steps; ++i) {
      if (i == 1) {
        EXPECT_EQ(Caret(), (std::vector<int>{c.x, c.y})) << c.name << ": the caret first";
      }
      memo->BeginUpdate();
      memo->UndoBuffer().Undo();
      memo->EndUpdate();
    }
    EXPECT_EQ(Caret(), (std::vector<int>{c.x, c.y})) << c.name;
    EXPECT_EQ(Selection(), selectionBefore) << c.name;
    EXPECT_EQ(memo->UndoBuffer().Position, -1) << c.name << ": no step left";
  }
}

TEST_F(MovementTest, SelectingCommandsAnchorAtTheCaretAndExtend) {
  memo->SetText("alpha beta\r\ngamma delta\r\nomega");
  memo->PlaceCaret(2, 0);
  Run({mcSelRight, mcSelRight, mcSelRight});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 5, 0}));
  Run({mcSelDown});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 5, 1}));
  // From (5, 1) the caret goes to (4, 1), up to (4, 0) and then left to column 0. It has passed
  // the anchor at 2, so the anchor becomes the selection's end. Later commands still extend from
  // 2.
  Run({mcSelLeft, mcSelUp, mcSelLeft, mcSelLeft, mcSelLeft, mcSelLeft});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 0, 2, 0})) << "the free end passed the anchor";
  Run({mcSelWordRight});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 6, 0}));
  Run({mcSelLineEnd});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 10, 0}));
  Run({mcSelEditorBottom});
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 5, 2}));
  Run({mcSelEditorTop});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 0, 2, 0}));
  Run({mcRight});
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(Caret(), (std::vector<int>{1, 0}));
}

TEST_F(MovementTest, SelectWordSelectsTheWordAtOrJustBeforeTheCaret) {
  memo->SetText("say hello world");
  memo->PlaceCaret(6, 0);
  Run({mcSelectWord});
  EXPECT_EQ(Selection(), (std::vector<int>{4, 0, 9, 0}));
  EXPECT_EQ(Caret(), (std::vector<int>{9, 0}));
  // PlaceCaret does not drop the selection, so mcSelectWord finds one and leaves it alone.
  // mcLineEnd in the next run drops it first, which is why the same command then selects "world".
  memo->PlaceCaret(13, 0);
  Run({mcSelectWord});
  EXPECT_EQ(Selection(), (std::vector<int>{4, 0, 9, 0})) << "nothing happens with a selection";
  Run({mcLineEnd, mcSelectWord});
  EXPECT_EQ(Selection(), (std::vector<int>{10, 0, 15, 0})) << "just behind the last word";
}

TEST_F(MovementTest, SelectAllCoversTheTextAndIsEmptyOnAnEmptyText) {
  memo->SetText("one\r\ntwo\r\nthree");
  memo->PlaceCaret(1, 1);
  Run({mcSelRight});
  Run({mcSelectAll});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 0, 5, 2}));
  EXPECT_EQ(Caret(), (std::vector<int>{5, 2}));
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(memo->CompoundDepth, 0);

  memo->SetText("");
  Run({mcSelectAll});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Caret(), (std::vector<int>{0, 0}));
}

// Gives the page tests a text of 100 lines, 0 to 99. The page height is read from the real window,
// so the expected values follow its size instead of assuming one.
class PageTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo->SetText(text);
    page = memo->VisibleLineCount;
    ASSERT_GT(page, 5);
  }
  int page = 0;
};

TEST_F(PageTest, PageMovesScrollTheViewAndTheCaretByTheWindowHeight) {
  memo->PlaceCaret(3, 2);
  Run({mcPageDown});
  EXPECT_EQ(memo->TopLine, page);
  EXPECT_EQ(Caret(), (std::vector<int>{3, 2 + page})) << "the column stays beyond a shorter line";
  Run({mcPageUp});
  EXPECT_EQ(memo->TopLine, 0);
  EXPECT_EQ(Caret(), (std::vector<int>{3, 2}));

  // At the bottom the view stays and the caret still moves, down to the last line.
  Run({mcEditorBottom});
  const int top = memo->TopLine;
  memo->PlaceCaret(0, 99 - 3);
  Run({mcPageDown});
  EXPECT_EQ(memo->TopLine, top);
  EXPECT_EQ(Caret(), (std::vector<int>{0, 99}));

  memo->PlaceCaret(0, 1);
  // The view is brought back to the top so that the page down can move by a full page. Paging up
  // again returns to the anchor and leaves a selection of zero length.
  memo->ScrollTo(0, 0);
  Run({mcSelPageDown});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 0, 1 + page}));
  Run({mcSelPageUp});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 0, 1})) << "back at the anchor";
}

TEST_F(PageTest, ScrollCommandsMoveTheViewAndKeepTheCaretInIt) {
  memo->PlaceCaret(2, 0);
  Run({mcSelRight});
  Run({mcScrollDown});
  EXPECT_EQ(memo->TopLine, 1);
  EXPECT_EQ(Caret(), (std::vector<int>{3, 1})) << "the caret moves down with the text";
  EXPECT_EQ(Selection(), (std::vector<int>{2, 0, 3, 0})) << "the selection stays";
  Run({mcScrollPageDown});
  EXPECT_EQ(memo->TopLine, 1 + page);
  EXPECT_EQ(memo->CaretY, 1 + page);
  // With the caret on the last visible line, scrolling up by one pushes that line out of view, and
  // the caret has to move up with the edge. LastVisibleLine is read again afterwards because the
  // scroll changes it.
  memo->PlaceCaret(0, memo->LastVisibleLine);
  Run({mcScrollUp});
  EXPECT_EQ(memo->TopLine, page);
  EXPECT_EQ(memo->CaretY, memo->LastVisibleLine);
  Run({mcScrollPageUp, mcScrollPageUp});
  EXPECT_EQ(memo->TopLine, 0);
  EXPECT_EQ(memo->CaretY, page - 1);
  Run({mcScrollUp});
  EXPECT_EQ(memo->TopLine, 0);
}

TEST_F(MovementTest, ReadOnlyEditorStillMovesAndSelectsAndPostedMovesRunLater) {
  memo->SetText("alpha beta");
  memo->SetReadOnly(true);
  PostMessageA(memo->Handle(), EM_EXECUTECOMMAND, mcSelWordRight, 0);
  PostMessageA(memo->Handle(), EM_EXECUTECOMMAND, mcLineEnd, 0);
  // Posted commands are only queued, so the caret has not moved yet. Pump then runs both in order,
  // and the final column 10 comes from mcLineEnd.
  EXPECT_EQ(Caret(), (std::vector<int>{0, 0}));
  Pump();
  EXPECT_EQ(Caret(), (std::vector<int>{10, 0}));
  Run({mcSelectAll});
  EXPECT_EQ(Selection(), (std::vector<int>{0, 0, 10, 0}));
}

}  // namespace
