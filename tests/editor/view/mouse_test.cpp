// The mouse with real input: clicks, shift-clicks, drags and their scrolling, double
// clicks, the wheel, the word under the mouse and the context menu.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/undo_buffer.h"
#include "editor/view/editor_client.h"
#include "platform/menus.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/key_input.h"
#include "tests/support/selection.h"

// Caret positions compared and printed in the expectations.
bool operator==(const TCaretPos& a, const TCaretPos& b) { return a.X == b.X && a.Y == b.Y; }
// gtest prints a failed comparison with this operator. It finds it by argument-dependent lookup,
// which does not look into the unnamed namespace below, so both operators stand outside it.
std::ostream& operator<<(std::ostream& out, const TCaretPos& p) { return out << p.X << "," << p.Y; }

namespace {

class MouseTest : public EditorFixture {
 protected:
  // The base class has to run first because it creates memo. Wrapping is turned off so that a line
  // of text is one visual line and RowY can be given a line of the text. The focus makes real key
  // and wheel input go to the editor.
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetWordWrap(false);
    memo->SetFocus();
    Pump();
  }
  void TearDown() override {
    // No button stays down for the next test; the editor (and its handlers, which may
    // refer to the test's locals) is gone before the release arrives.
    EditorFixture::TearDown();
    Button(MOUSEEVENTF_LEFTUP);
  }
  // Client pixels: in the left half of the character at column col (the boundary before
  // it is the nearest), in its right half (the boundary after it), and mid-row of a line.
  int LeftHalf(int col) { return memo->Client->TextLeft() + (col - memo->LeftCol) * memo->CellWidth + 1; }
  // LeftHalf is the second pixel of the cell and this is its last one. With 7-pixel cells and
  // LeftCol 0, column 3 covers pixels 21 to 27 of the text area: LeftHalf gives 22 and RightHalf
  // gives 27.
  int RightHalf(int col) { return LeftHalf(col) + memo->CellWidth - 2; }
  // Counted from TopLine, so the result is right for the current scroll position only. It has to
  // be computed again after a scroll.
  int RowY(int line) { return (line - memo->TopLine) * memo->CellHeight + memo->CellHeight / 2; }

  // The pointer to a client pixel of the editor; the system sends the move.
  void MoveTo(int x, int y) {
    POINT p{x, y};
    // SetCursorPos takes screen coordinates, while the tests think in the editor's client pixels.
    ClientToScreen(memo->Handle(), &p);
    SetCursorPos(p.x, p.y);
    Pump();
  }
  // Puts the input into the system's queue and returns without running the message loop, so a
  // caller can queue several events before one Pump. It is static and touches no editor, which
  // lets TearDown use it after memo is gone.
  static void Button(DWORD flags, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof input);
  }
  void Down(int x, int y) {
    // A button event happens wherever the pointer is, so the move comes first.
    MoveTo(x, y);
    Button(MOUSEEVENTF_LEFTDOWN);
    Pump();
  }
  void Up() {
    Button(MOUSEEVENTF_LEFTUP);
    Pump();
  }
  // Clicks at distinct places, so that no two make a double click.
  void Click(int x, int y, bool shift = false) {
    // Shift is a real key press that is queued before the button and released after Up has pumped,
    // so it is held through the whole click.
    if (shift) KeyInput().Down(VK_SHIFT).Send();
    Down(x, y);
    Up();
    if (shift) KeyInput().Up(VK_SHIFT).Send();
    Pump();
  }
  void DoubleClick(int x, int y) {
    MoveTo(x, y);
    // Both pairs are queued without a Pump between them, so they fall within the system's
    // double-click time at one place, and the second press arrives as a double click.
    for (int i = 0; i < 2; ++i) Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP);
    Pump();
  }
  // Calls the timer's handler directly, for exactly one tick without waiting. This works even when
  // the timer is not enabled.
  void Tick() { memo->ScrollTimer->OnTimer(memo->ScrollTimer.get()); }

  Sel Selection() const { return SelectionOf(*memo); }
  TCaretPos Caret() const { return {memo->CaretX, memo->CaretY}; }
  // Lines(3, 10) is a row of ten a's, one of ten b's and one of ten c's, each closed by CR LF. The
  // letters start over after 26 rows.
  static std::string Lines(int count, int width) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text.append(std::string(static_cast<size_t>(width), 'a' + i % 26)).append("\r\n");
    return text;
  }
};

TEST_F(MouseTest, PixelToCellRoundsToTheNearestBoundaryWithHalvesToTheEvenOne) {
  // Cells 8 pixels wide (a pixel then lies exactly half-way), from a font as a host sets one.
  ASSERT_TRUE(UseCellsOfWidth(8));
  const int left = memo->Client->TextLeft(), h = memo->CellHeight;
  struct Case {
    int x, y, col, row;
  };
  const Case cases[] = {
      {left + 3, 0, 0, 0},           // left half of column 0
      {left + 4, 0, 0, 0},           // exactly half: 0 is even
      {left + 5, h - 1, 1, 0},       // right half: the column after it
      {left + 12, h, 2, 1},          // 1.5: to 2
      {left + 20, 2 * h - 1, 2, 1},  // 2.5: to 2
      {left - 4, -h / 2, 0, 0},      // -0.5 to 0; the row truncates toward zero
      {left - 12, -h, -2, -1},       // -1.5 to -2
  };
  for (const Case& c : cases) {
    const POINT cell = memo->PixelToCell(c.x, c.y);
    EXPECT_EQ(cell.x, c.col) << c.x;
    EXPECT_EQ(cell.y, c.row) << c.y;
  }
}

TEST_F(MouseTest, PixelToCaretStaysInsideTheVisibleColumnsAndTheText) {
  memo->SetText(Lines(3, 10));
  EXPECT_EQ(memo->PixelToCaret(-50, -50), (TCaretPos{0, 0}));
  // The column is limited by the window, not by the ten characters of the line, while the line is
  // limited by the text, whose last index is 2.
  EXPECT_EQ(memo->PixelToCaret(10000, 10000), (TCaretPos{memo->LastVisibleCol, 2}));
  memo->SetText("");
  // The last line index is the line count less one, which is -1 when there are no lines. Code that
  // uses the result as an index has to allow for it.
  EXPECT_EQ(memo->PixelToCaret(LeftHalf(1), RowY(0)).Y, -1) << "no line in an empty text";
}

TEST_F(MouseTest, ClickPlacesTheCaretAndRemovesTheSelection) {
  memo->SetText("short\r\na longer line here\r\nlast");
  struct Case {
    bool beyondEOL;
    int x, y;
    TCaretPos want;
    const char* what;
  };
  // The three lines have 5, 18 and 4 characters. The same kind of click right of "short" gives
  // column 12 when the caret may stand beyond the line's end, and column 5 when it may not.
  const Case cases[] = {
      {true, LeftHalf(3), RowY(1), {3, 1}, "left half of a character: before it"},
      {true, RightHalf(5), RowY(1), {6, 1}, "right half: after it"},
      {true, LeftHalf(12), RowY(0), {12, 0}, "right of the line's end, beyond EOL allowed"},
      {false, LeftHalf(14), RowY(0), {5, 0}, "right of the line's end: at its end"},
      {true, LeftHalf(2), RowY(9), {2, 2}, "below the last line: on the last line"},
  };
  for (const Case& c : cases) {
    memo->CursorBeyondEOL = c.beyondEOL;
    // Builds a selection up to 3,2 anew for each case, so the click has something to remove.
    memo->SelectTo(0, 0);
    memo->SelectTo(3, 2);
    Click(c.x, c.y);
    EXPECT_EQ(Caret(), c.want) << c.what;
    EXPECT_FALSE(memo->HasSelection) << c.what;
    EXPECT_FALSE(memo->MouseButtonDown);
  }
}

TEST_F(MouseTest, ClickInTheGutterPlacesTheCaretAtTheFirstVisibleColumn) {
  memo->SetText(Lines(5, 200));
  memo->SetGutterWidth(30);
  // The text is 200 columns wide, so the view can scroll sideways. With LeftCol at 7, "the first
  // visible column" and "column 0" give different carets.
  memo->ScrollTo(7, 0);
  ASSERT_EQ(memo->LeftCol, 7);
  // Pixel 10 lies inside the gutter of 30 pixels.
  Click(10, RowY(3));
  EXPECT_EQ(Caret(), (TCaretPos{7, 3}));
  EXPECT_EQ(memo->Cursor(), crArrow) << "the arrow over the gutter";
  MoveTo(LeftHalf(10), RowY(3));
  EXPECT_EQ(memo->Cursor(), crIBeam) << "and the I-beam again over the text";
}

TEST_F(MouseTest, ShiftClickExtendsFromTheOldCaretAndKeepsTheAnchor) {
  memo->SetText("first line\r\nsecond line\r\nthird line");
  Click(LeftHalf(2), RowY(0));
  Click(LeftHalf(6), RowY(1), true);
  EXPECT_EQ(Selection(), (Sel{2, 0, 6, 1}));
  EXPECT_EQ(Caret(), (TCaretPos{6, 1}));
  // Now the mouse is before the anchor at 2,0, so the selection runs from the mouse to the anchor.
  // The end at 6,1 was the free one and is gone.
  Click(LeftHalf(1), RowY(0), true);
  EXPECT_EQ(Selection(), (Sel{1, 0, 2, 0})) << "the anchor stays at the first caret";
  EXPECT_EQ(Caret(), (TCaretPos{1, 0}));
  Click(LeftHalf(4), RowY(2));
  EXPECT_FALSE(memo->HasSelection) << "a plain click removes it";
}

TEST_F(MouseTest, DragFromRightToLeftSwapsTheEndsOverTheAnchor) {
  memo->SetText("first line\r\nsecond line\r\nthird line");
  std::vector<std::string> clicks;
  memo->OnWordClick = [&](TObject*, const TWordUnderCursor& w) { clicks.push_back(w.Text); };
  // Gives all characters a word style, so that a plain click here could count as a word click.
  // Without it the empty list at the end would prove nothing.
  memo->OnGetLineAttr = [](TObject*, const std::string&, int, const TSelAttrs&, TLineAttrs& attrs) {
    for (TCharAttr& a : attrs) a.WordStyle = 1;
  };
  // Presses at 8,1, which stays one end of the selection through all the moves below.
  Down(LeftHalf(8), RowY(1));
  MoveTo(LeftHalf(3), RowY(1));
  EXPECT_EQ(Selection(), (Sel{3, 1, 8, 1})) << "begin: the mouse, end: the anchor";
  EXPECT_EQ(Caret(), (TCaretPos{3, 1}));
  MoveTo(LeftHalf(5), RowY(2));
  // Ends are ordered by line and then by column: 8,1 comes before 5,2 although its column is
  // larger.
  EXPECT_EQ(Selection(), (Sel{8, 1, 5, 2})) << "past the anchor: swapped";
  MoveTo(LeftHalf(2), RowY(0));
  EXPECT_EQ(Selection(), (Sel{2, 0, 8, 1}));
  EXPECT_TRUE(memo->MouseDragged);
  // The pointer never left the window, so there was nothing to scroll.
  EXPECT_FALSE(memo->ScrollTimer->Enabled());
  Up();
  EXPECT_FALSE(memo->MouseButtonDown);
  EXPECT_EQ(Selection(), (Sel{2, 0, 8, 1}));
  EXPECT_TRUE(clicks.empty()) << "a drag is no word click";
}

TEST_F(MouseTest, DragSelectsFromWhereTheButtonWentDown) {
  memo->SetText("first line\r\nsecond line");
  // The pointer then jumps five columns and a line in a single move. An anchor taken from that
  // first move, and not from the press, would lose the whole stretch.
  Down(LeftHalf(2), RowY(0));
  MoveTo(LeftHalf(7), RowY(1));  // the first move is already far away
  EXPECT_EQ(Selection(), (Sel{2, 0, 7, 1}));
  Up();
}

TEST_F(MouseTest, DragOutsideScrollsALinePerTickOrAWindowWhenFar) {
  memo->SetText(Lines(200, 20));
  const int height = memo->ClientHeight(), page = memo->VisibleLineCount;
  Down(LeftHalf(4), RowY(2));
  MoveTo(LeftHalf(4), RowY(3));
  // Leaves room on both sides: the steps go down by two lines and two pages and then back up by as
  // much, without meeting either end of the 200 lines.
  memo->ScrollTo(0, 60);
  struct Step {
    int y;        // pointer position, client pixels
    int perTick;  // lines per tick (0: the timer is off)
  };
  // Five pixels outside the window scroll by one line per tick and 25 pixels by a whole page, with
  // the sign giving the direction. The last step is back inside and must stop the timer.
  const Step steps[] = {{height + 5, 1}, {height + 25, page}, {-5, -1}, {-25, -page}, {height / 2, 0}};
  for (const Step& s : steps) {
    MoveTo(LeftHalf(4), s.y);
    EXPECT_EQ(memo->ScrollTimer->Enabled(), s.perTick != 0) << s.y;
    if (!s.perTick) continue;
    for (int tick = 0; tick < 2; ++tick) {
      // Read after the pointer has moved, so the difference is the work of the tick alone.
      const int before = memo->MouseLine;
      Tick();
      EXPECT_EQ(memo->MouseLine, before + s.perTick) << "y " << s.y << " tick " << tick;
      EXPECT_EQ(memo->CaretY, memo->MouseLine) << "the caret follows";
      EXPECT_EQ(memo->SelEndY, memo->CaretY) << "and so does the selection's free end";
      EXPECT_TRUE(memo->CaretY >= memo->TopLine && memo->CaretY <= memo->LastVisibleLine)
          << "the view follows the caret";
    }
  }
  EXPECT_EQ(memo->SelAnchorY, 2) << "the anchor never moved";
  Up();
  EXPECT_FALSE(memo->ScrollTimer->Enabled());
}

TEST_F(MouseTest, DragScrollTimerTicksOnTheMessageLoopAndStopsAtTheTextEnd) {
  memo->SetText(Lines(40, 20));
  Down(LeftHalf(3), RowY(1));
  MoveTo(LeftHalf(3), memo->ClientHeight() + 40);
  ASSERT_TRUE(memo->ScrollTimer->Enabled());
  // The real timer: wait for its ticks to carry the caret to the last line.
  for (int i = 0; i < 100 && memo->CaretY < 39; ++i) {
    Sleep(30);
    Pump();
  }
  EXPECT_EQ(memo->CaretY, 39);
  // More ticks after the end is reached must not carry the selection past the last line.
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Selection(), (Sel{3, 1, 3, 39})) << "the free end stays on the last line";
  Up();
}

TEST_F(MouseTest, LosingTheFocusEndsTheDragAndKeepsTheSelection) {
  memo->SetText(Lines(100, 20));
  Down(LeftHalf(3), RowY(1));
  MoveTo(LeftHalf(3), RowY(4));
  // The first move made a selection. This one goes outside the window, so both the timer and the
  // mouse capture are active when the focus goes away.
  MoveTo(LeftHalf(3), memo->ClientHeight() + 5);
  ASSERT_TRUE(memo->ScrollTimer->Enabled());
  ASSERT_EQ(GetCapture(), memo->Handle());
  const Sel selection = Selection();
  // The left button is still down at this point, so the drag has to end without a button release.
  // TearDown sends the release later.
  SetFocus(form->Handle());
  Pump();
  EXPECT_FALSE(memo->ScrollTimer->Enabled());
  EXPECT_FALSE(memo->MouseButtonDown);
  EXPECT_NE(GetCapture(), memo->Handle());
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(Selection(), selection);
}

TEST_F(MouseTest, ClickOrLeavingTheEditorClosesTheCompletionList) {
  memo->SetText("al\r\nsecond line");
  memo->PlaceCaret(2, 0);
  // Both words begin with the "al" in front of the caret, so the list has entries to offer.
  memo->Completion().Identifers().Add("alpha");
  memo->Completion().Identifers().Add("alpine");
  memo->Completion().ShowList(cmIdentifiers, true);
  ASSERT_TRUE(memo->Completion().ListShown());
  Click(LeftHalf(20), RowY(0));  // the list drops down below the caret's line
  EXPECT_FALSE(memo->Completion().ListShown());
  // Accepting an entry would have turned "al" into "alpha" or "alpine".
  EXPECT_EQ(memo->Text(), "al\r\nsecond line\r\n") << "closed without completing";

  memo->PlaceCaret(2, 0);
  // Opens the list once more, to see it closed by the loss of focus and not by a click.
  memo->Completion().ShowList(cmIdentifiers, true);
  ASSERT_TRUE(memo->Completion().ListShown());
  SetFocus(form->Handle());
  Pump();
  EXPECT_FALSE(memo->Completion().ListShown());
}

TEST_F(MouseTest, DoubleClickSelectsTheWordAndDropsItsButtonDown) {
  memo->SetText("say hello world\r\nlast word");
  std::vector<std::string> events;
  memo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
  memo->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  memo->OnDblClick = [&](TObject*) { events.push_back("dblclick"); };
  DoubleClick(LeftHalf(6), RowY(0));  // inside "hello"
  // "hello" covers columns 4 to 8. The end of a selection is the boundary after the last
  // character, hence 9.
  EXPECT_EQ(Selection(), (Sel{4, 0, 9, 0}));
  EXPECT_EQ(Caret(), (TCaretPos{9, 0})) << "after the word";
  // The second press reports the double click in place of a second "down", while both releases are
  // reported.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "dblclick", "up"}));
  // The flag that suppresses that press must be used up by now, or the next real click would lose
  // its "down".
  EXPECT_FALSE(memo->SkipNextMouseDown);

  // The last character of the last line: the blank added for the lookup ends the word.
  for (int x : {LeftHalf(8), RightHalf(8)}) {
    // A single click in another line clears the previous selection, so the result below belongs to
    // the new double click.
    Click(LeftHalf(1), RowY(0));
    DoubleClick(x, RowY(1));
    // "word" covers columns 5 to 8. The right half of column 8 already rounds to boundary 9, past
    // the last character, and still has to find the word.
    EXPECT_EQ(Selection(), (Sel{5, 1, 9, 1})) << x;
    EXPECT_EQ(Caret(), (TCaretPos{9, 1})) << x;
  }
}

TEST_F(MouseTest, DoubleClickLineSelectsTheWholeLine) {
  memo->SetText("one\r\ntwo two\r\nlast line");
  memo->DoubleClickLine = true;
  DoubleClick(LeftHalf(2), RowY(1));
  // The selection ends at column 0 of the next line, which takes in the CR LF. The last line has
  // no next line, so there it ends at column 9, the line's length.
  EXPECT_EQ(Selection(), (Sel{0, 1, 0, 2})) << "with its line end";
  EXPECT_EQ(Caret(), (TCaretPos{0, 2}));
  DoubleClick(LeftHalf(4), RowY(2));
  EXPECT_EQ(Selection(), (Sel{0, 2, 9, 2})) << "the last line has no line end";
  EXPECT_EQ(Caret(), (TCaretPos{9, 2}));
}

TEST_F(MouseTest, WheelScrollsBySystemLinesPerNotchWithoutMovingTheCaret) {
  memo->SetText(Lines(100, 10));
  UINT saved = 3;
  // The wheel setting belongs to the whole system, not to this process. It is read here and put
  // back near the end, and the EXPECT checks in between do not leave the function when they fail.
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
  std::vector<std::string> events;
  memo->OnMouseWheelDown = [&](TObject*) { events.push_back("down"); };
  memo->OnMouseWheelUp = [&](TObject*) { events.push_back("up"); };
  memo->PlaceCaret(2, 1);
  // Depending on the system's settings, wheel input goes to the focused window or to the one under
  // the pointer. The editor is both.
  MoveTo(LeftHalf(5), RowY(5));
  for (UINT lines : {3u, 5u}) {
    // The last argument 0 changes the setting without writing it to the user's profile or
    // announcing it to other windows.
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
    memo->ScrollTo(0, 0);
    // A negative delta turns the wheel toward the user, which scrolls down. The field is unsigned,
    // so the value is passed as its two's complement.
    Button(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA));
    Pump();
    EXPECT_EQ(memo->TopLine, static_cast<int>(lines));
    Button(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA));
    Pump();
    EXPECT_EQ(memo->TopLine, 2 * static_cast<int>(lines));
    Button(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    Pump();
    EXPECT_EQ(memo->TopLine, static_cast<int>(lines));
    EXPECT_EQ(Caret(), (TCaretPos{2, 1})) << "the caret stays, even out of view";
  }
  memo->ScrollTo(0, 0);
  Button(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
  Pump();
  EXPECT_EQ(memo->TopLine, 0) << "the scroll bar keeps the position in its range";
  // "One screen at a time": a page of the view per notch.
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  Button(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA));
  Pump();
  EXPECT_EQ(memo->TopLine, memo->VisibleLineCount);
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
  EXPECT_EQ(events.front(), "down");
  // Two rounds of down, down, up make six, and the notch at the top and the page scroll add one
  // each. The handler is called even when the view cannot move.
  EXPECT_EQ(events.size(), 8u);
}

// A host marking the word "link" in every paragraph with word style 7.
class WordMouseTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    // An attribute belongs to the character with the same index in the paragraph. The search goes
    // on one character after each hit, so a paragraph may hold several links.
    memo->OnGetLineAttr = [](TObject*, const std::string& line, int, const TSelAttrs&, TLineAttrs& attrs) {
      for (size_t at = line.find("link"); at != std::string::npos; at = line.find("link", at + 1))
        for (size_t i = at; i < at + 4; ++i) attrs[i].WordStyle = 7;
    };
    // Keeps a copy of each report, as the tests look at it after the click is over.
    memo->OnWordClick = [this](TObject*, const TWordUnderCursor& w) { clicked.push_back(w); };
  }
  std::vector<TWordUnderCursor> clicked;
};

TEST_F(WordMouseTest, WordClickReportsTheStyledWordUnderTheMouse) {
  memo->SetText("first\r\nsee link here");
  const int paragraphOffset = 7;  // "first" and its CR LF
  struct Case {
    int x, y;
    std::string text;  // empty: no word click
  };
  // The word is looked up by the character left of the nearest boundary. "link" covers columns 4
  // to 7: the right half of 7 rounds to boundary 8 and finds the "k", while the left half of 4
  // finds the blank in column 3.
  const Case cases[] = {
      {LeftHalf(6), RowY(1), "link"},   // inside
      {RightHalf(7), RowY(1), "link"},  // right half of its last character
      {LeftHalf(4), RowY(1), ""},       // left half of its first character: the blank's style
      {LeftHalf(13), RowY(1), ""},      // right of the line's end
  };
  for (const Case& c : cases) {
    // Empties the list, so a report from the case before cannot pass for this one.
    clicked.clear();
    Click(c.x, c.y);
    if (c.text.empty()) {
      EXPECT_TRUE(clicked.empty()) << c.x;
      continue;
    }
    ASSERT_EQ(clicked.size(), 1u) << c.x;
    const TWordUnderCursor& w = clicked[0];
    EXPECT_EQ(w.Text, c.text);
    EXPECT_EQ(w.WordStyle, 7);
    EXPECT_EQ(w.Y, 1);
    EXPECT_EQ(w.Paragraph, 1);
    EXPECT_EQ(w.LineStart, 0);
    // The offset counts through the whole text: 7 for the first paragraph, 4 for "see " and 1
    // because it starts at one, which makes 12.
    EXPECT_EQ(w.Offset, paragraphOffset + 4 + 1) << "1-based offset of the word's first character";
  }
  // The shift state of the click comes with it.
  clicked.clear();
  Click(LeftHalf(6), RowY(1), true);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_TRUE(clicked[0].Shift & ssShift);
}

TEST_F(WordMouseTest, WordClickDoesNotReachIntoTheNextPieceOfAWrappedParagraph) {
  memo->SetWordWrap(true);
  // At margin 20 the last usable blank has index 19, so the first piece has 20 characters and the
  // second starts with "link".
  memo->SetRightMargin(20);
  memo->SetText("aaaa bbbb cccc dddd link eeee");
  ASSERT_GE(memo->Lines().VisualLineCount(), 2);
  const int firstLength = static_cast<int>(memo->Lines().GetLineText(0).size());
  ASSERT_EQ(memo->Lines().GetLineText(1).substr(0, 4), "link");
  // Column 22 on the first line. Taken as an offset into the paragraph it would fall inside
  // "link", which covers 20 to 23, so the lookup has to stop at the end of the piece.
  Click(LeftHalf(firstLength + 2), RowY(0));
  EXPECT_TRUE(clicked.empty()) << "empty space right of the first piece";
  Click(LeftHalf(2), RowY(1));
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0].Text, "link");
  // LineStart is where the clicked piece begins inside its paragraph, here 20.
  EXPECT_EQ(clicked[0].LineStart, firstLength);
}

// A real hand moves the mouse a pixel while pressing: the first press then counts as a drag
// and leaves an empty selection at the press point. The double click still selects the
// whole word (or line), and its release reports the word clicked.
TEST_F(WordMouseTest, DoubleClickWhoseFirstPressMovedAPixelSelectsTheWholeWordOrLine) {
  memo->SetText("one\r\nsee link here\r\nlast");
  struct Case {
    bool line;  // DoubleClickLine
    Sel selection;
    TCaretPos caret;
  };
  const Case cases[] = {{false, {4, 1, 8, 1}, {8, 1}}, {true, {0, 1, 0, 2}, {0, 2}}};
  for (const Case& c : cases) {
    memo->DoubleClickLine = c.line;
    Click(LeftHalf(1), RowY(2));  // away from the word, so the next press makes no double click
    clicked.clear();
    const int x = LeftHalf(6), y = RowY(1);  // inside "link", away from a column boundary
    Down(x, y);
    MoveTo(x + 1, y);
    Button(MOUSEEVENTF_LEFTUP);
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    Pump();
    EXPECT_EQ(Selection(), c.selection) << c.line;
    EXPECT_EQ(Caret(), c.caret) << c.line;
    ASSERT_EQ(clicked.size(), 1u) << "the first press dragged; the double click's release reports";
    EXPECT_EQ(clicked[0].Text, "link");
  }
}

TEST_F(WordMouseTest, MouseOverAsksTheHostForTheCursorOfTheStyleLeftOfTheBoundary) {
  memo->SetText("link and more");
  std::vector<int> styles;
  // The handler may replace the cursor through its reference. For style 0 it leaves it alone, and
  // the I-beam stays.
  memo->OnMouseOver = [&](TObject*, uint16_t style, TCursor& cursor) {
    styles.push_back(style);
    if (style == 7) cursor = crArrow;
  };
  MoveTo(LeftHalf(2), RowY(0));
  EXPECT_EQ(styles, std::vector<int>{7});
  EXPECT_EQ(memo->Cursor(), crArrow);
  // Boundary 7 has the "n" of "and" on its left, which carries no word style.
  MoveTo(LeftHalf(7), RowY(0));
  EXPECT_EQ(styles, (std::vector<int>{7, 0}));
  EXPECT_EQ(memo->Cursor(), crIBeam);
  // Sets the arrow by hand, so the I-beam at the end can come only from the move that follows.
  memo->SetCursor(crArrow);
  MoveTo(LeftHalf(0), RowY(0));
  EXPECT_EQ(styles.size(), 2u) << "left of the first character: no character, no handler";
  EXPECT_EQ(memo->Cursor(), crIBeam);
}

TEST_F(WordMouseTest, MouseOverRightOfAParagraphsEndReportsThePositionAfterItButNotRightOfAWrappedLine) {
  // The position after each paragraph's last character has a style of its own.
  memo->OnGetLineAttr = [](TObject*, const std::string& line, int, const TSelAttrs&, TLineAttrs& attrs) {
    attrs[line.size()].WordStyle = 9;
  };
  std::vector<int> styles;
  memo->OnMouseOver = [&](TObject*, uint16_t style, TCursor& cursor) {
    styles.push_back(style);
    cursor = crArrow;
  };
  struct Case {
    const char* name;
    int margin;  // 0: no word wrap
    int line, col;
    std::vector<int> styles;  // what the handler hears
  };
  const char* text = "short\r\naaaa bbbb cccc dddd";  // at margin 10: "aaaa bbbb " and "cccc dddd"
  const Case cases[] = {
      {"one column right of a line's end", 0, 0, 6, {9}},
      {"two columns right of a line's end", 0, 0, 7, {}},
      {"one column right of a wrapped line's end", 10, 1, 11, {}},
      {"one column right of a paragraph's last line", 10, 2, 10, {9}},
  };
  for (const Case& c : cases) {
    memo->SetWordWrap(c.margin != 0);
    memo->SetRightMargin(c.margin == 0 ? 80 : c.margin);
    memo->SetText(text);
    MoveTo(LeftHalf(c.col), RowY(c.line) + 1);
    styles.clear();
    memo->SetCursor(crDefault);
    MoveTo(LeftHalf(c.col), RowY(c.line));
    EXPECT_EQ(styles, c.styles) << c.name;
    EXPECT_EQ(memo->Cursor(), c.styles.empty() ? crIBeam : crArrow) << c.name;
  }
}

TEST_F(WordMouseTest, HiddenCharactersAreSkippedWhenReadOnlyAndStripInvisible) {
  // "xx" is drawn invisible (its colour on its own background) and takes no columns.
  memo->SetText("xxsee link");
  // Replaces the handler from SetUp. Here the first two characters get the same colour for text
  // and background, which is what makes them count as hidden.
  memo->OnGetLineAttr = [](TObject*, const std::string& line, int, const TSelAttrs&, TLineAttrs& attrs) {
    attrs[0].ForeColor = attrs[0].BackColor;
    attrs[1].ForeColor = attrs[1].BackColor;
    for (size_t i = line.find("link"); i < line.size(); ++i) attrs[i].WordStyle = 7;
  };
  TLineAttrs attrs;
  // Fetches the attributes of all 10 characters directly, so CountHiddenChars can be checked
  // without a mouse.
  memo->GetLineAttrs(0, 0, 0, 10, 0, 10, memo->Lines().Strings(0), attrs);
  EXPECT_EQ(memo->CountHiddenChars(0, 5, attrs), 0) << "only when ReadOnly and StripInvisible";
  memo->SetReadOnly(true);
  memo->SetStripInvisible(true);
  EXPECT_EQ(memo->CountHiddenChars(0, 5, attrs), 2);
  // Starting at 2, past both hidden characters, there is nothing left to count.
  EXPECT_EQ(memo->CountHiddenChars(2, 5, attrs), 0);
  Click(LeftHalf(5), RowY(0));  // visible column 5: the "i" of "link"
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0].Text, "link");
  // "link" starts at index 6 of the paragraph, so at 7 when counted from one. Less the two hidden
  // characters the offset is 5.
  EXPECT_EQ(clicked[0].Offset, 6 + 1 - 2) << "counted without the hidden characters";
}

// Records where the menu was asked to pop up.
class TRecordingMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  std::vector<POINT> Shown;
  // Only notes the place. A real popup menu would run its own loop and hold up the test until
  // someone closed it.
  void Popup(int X, int Y) override { Shown.push_back(POINT{X, Y}); }
};

TEST_F(WordMouseTest, ContextMenuOpensAtTheCaretFromTheKeyboardAndAtTheMouseOtherwise) {
  memo->SetText("one\r\nsee link");
  TRecordingMenu menu(nullptr);
  memo->SetPopupMenu(&menu);
  memo->PlaceCaret(5, 1);
  SendMessageA(memo->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo->Handle()), MAKELPARAM(-1, -1));
  ASSERT_EQ(menu.Shown.size(), 1u);
  POINT cell{memo->CellRect(5, 1).left, memo->CellRect(5, 1).top};
  ClientToScreen(memo->Handle(), &cell);
  EXPECT_EQ(menu.Shown[0].x, cell.x);
  EXPECT_EQ(menu.Shown[0].y, cell.y);
  EXPECT_EQ(menu.PopupComponent, memo.get());

  // From the mouse: the word under it is taken first, the menu opens at the mouse.
  POINT at{LeftHalf(6), RowY(1)};
  ClientToScreen(memo->Handle(), &at);
  SendMessageA(memo->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo->Handle()),
               MAKELPARAM(at.x, at.y));
  ASSERT_EQ(menu.Shown.size(), 2u);
  EXPECT_EQ(menu.Shown[1].x, at.x);
  EXPECT_EQ(memo->WordUnderCursor.Text, "link");
  EXPECT_EQ(memo->WordUnderCursor.Shift, 0);

  // A real right click: the system asks for the menu when the button comes up. A click
  // where there is no word empties the word found first.
  Click(LeftHalf(1), RowY(0));
  ASSERT_EQ(memo->WordUnderCursor.Text, "");
  memo->PlaceCaret(5, 1);
  MoveTo(LeftHalf(7), RowY(1));
  Button(MOUSEEVENTF_RIGHTDOWN);
  Button(MOUSEEVENTF_RIGHTUP);
  Pump();
  ASSERT_EQ(menu.Shown.size(), 3u);
  POINT mouse{LeftHalf(7), RowY(1)};
  ClientToScreen(memo->Handle(), &mouse);
  EXPECT_EQ(menu.Shown[2].x, mouse.x);
  EXPECT_EQ(menu.Shown[2].y, mouse.y);
  EXPECT_EQ(memo->WordUnderCursor.Text, "link");
  EXPECT_EQ(Caret(), (TCaretPos{5, 1})) << "the right button leaves the caret";

  menu.AutoPopup = false;
  SendMessageA(memo->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(memo->Handle()), MAKELPARAM(-1, -1));
  EXPECT_EQ(menu.Shown.size(), 3u) << "no automatic popup";
  memo->SetPopupMenu(nullptr);
}

// ---- at the memory limit: each gesture is all or nothing

// What a gesture may change: the text, the caret, the whole selection value, the view, the
// undo history and the mouse state.
struct TGestureState {
  std::string Text;
  std::vector<int> Values;
  bool operator==(const TGestureState&) const = default;
  static TGestureState Of(const TMemoEx& m) {
    const TSelection& s = m.Selection();
    const TMouseState& mouse = m.Mouse();
    return {m.Text(),
            {m.CaretX,
             m.CaretY,
             s.Active,
             s.BegX,
             s.BegY,
             s.EndX,
             s.EndY,
             s.AnchorX,
             s.AnchorY,
             s.PrevBegX,
             s.PrevEndX,
             s.RepaintFromLine,
             s.RepaintToLine,
             m.TopLine,
             m.LeftCol,
             const_cast<TMemoEx&>(m).UndoBuffer().Count(),
             const_cast<TMemoEx&>(m).UndoBuffer().Position,
             mouse.ButtonDown,
             mouse.Dragged,
             mouse.SkipNextDown,
             mouse.LastY,
             mouse.Col,
             mouse.Line}};
  }
  std::string Describe() const {
    static const char* const names[] = {
        "caret x",  "caret y",     "selected",   "beg x",     "beg y",   "end x",     "end y",     "anchor x",
        "anchor y", "prev beg x",  "prev end x", "from line", "to line", "top line",  "left col",  "records",
        "position", "button down", "dragged",    "skip down", "last y",  "mouse col", "mouse line"};
    std::string out = "[" + Text + "]";
    for (size_t i = 0; i < Values.size(); ++i)
      out += std::string(" ") + names[i] + " " + std::to_string(Values[i]);
    return out;
  }
};

class MouseAtTheLimitTest : public MouseTest {
 protected:
  // A mouse message as the system sends it (the keys in WParam); the window procedure hands
  // an error to the application object, and a failed allocation is thrown on from here.
  void Send(UINT message, WPARAM keys, int x, int y) {
    bool failed = false;
    {
      failing_allocator::TPause pause;
      Application->OnException = [&failed](TObject*, const std::exception& e) {
        failed = dynamic_cast<const EOutOfMemory*>(&e) != nullptr;
        if (!failed) ADD_FAILURE() << e.what();
      };
    }
    SendMessageA(memo->Handle(), message, keys, MAKELPARAM(x, y));
    failing_allocator::TPause pause;
    Application->OnException = nullptr;
    if (failed) throw std::bad_alloc();
  }
  void LeftDown(int x, int y, WPARAM keys = 0) { Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, x, y); }
  void Drag(int x, int y) { Send(WM_MOUSEMOVE, MK_LBUTTON, x, y); }

  struct TGesture {
    const char* Name;
    std::function<void()> Setup;  // the state the gesture starts from, the same each time
    std::function<void()> Run;    // the gesture
    std::function<void()> Check;  // what it did, when nothing failed
  };
  // Runs the gesture after its setup with its 1st, 2nd, 3rd ... allocation failing, until it
  // no longer reaches the one that fails. Each failure leaves the whole state as the setup
  // left it; where a step does without the memory, the gesture ends as it does when nothing
  // fails. The button is released after each run.
  void EachFailureChangesNothing(const TGesture& g) {
    SCOPED_TRACE(g.Name);
    g.Setup();
    g.Run();
    g.Check();
    const TGestureState done = TGestureState::Of(*memo);
    Send(WM_LBUTTONUP, 0, 0, 0);
    for (long n = 1;; ++n) {
      g.Setup();
      const TGestureState before = TGestureState::Of(*memo);
      failing_allocator::FailAt(n);
      bool threw = false;
      try {
        g.Run();
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      const bool reached = failing_allocator::Failed();
      failing_allocator::Disarm();
      const TGestureState now = TGestureState::Of(*memo), &want = threw ? before : done;
      EXPECT_TRUE(now == want) << "allocation " << n << " failed and left " << now.Describe() << "\n  not "
                               << want.Describe();
      Send(WM_LBUTTONUP, 0, 0, 0);
      if (!reached || !(now == want)) {
        EXPECT_GT(n, 1) << "the gesture allocates";
        return;
      }
    }
  }
  const std::string text = "one two three\r\nfour five six\r\nseven eight";
};

TEST_F(MouseAtTheLimitTest, ClicksAndShiftClicks) {
  const TGesture gestures[] = {
      {"a click with a selection",
       [&] {
         memo->SetText(text);
         memo->PlaceCaret(3, 0);
         memo->SelectTo(3, 0);
         memo->SelectTo(7, 0);
       },
       [&] { LeftDown(LeftHalf(2), RowY(1)); },
       [&] {
         EXPECT_EQ(Caret(), (TCaretPos{2, 1}));
         EXPECT_FALSE(memo->HasSelection);
       }},
      {"a shift+click",
       [&] {
         memo->SetText(text);
         memo->PlaceCaret(2, 1);
       },
       [&] { LeftDown(LeftHalf(6), RowY(2), MK_SHIFT); },
       [&] {
         EXPECT_EQ(Selection(), (Sel{2, 1, 6, 2})) << "from the old caret";
         EXPECT_EQ(Caret(), (TCaretPos{6, 2}));
       }},
      {"a shift+click with a selection",
       [&] {
         memo->SetText(text);
         memo->PlaceCaret(2, 1);
         memo->SelectTo(2, 1);
         memo->SelectTo(6, 2);
         memo->PlaceCaret(6, 2);
       },
       [&] { LeftDown(LeftHalf(1), RowY(0), MK_SHIFT); },
       [&] {
         EXPECT_EQ(Selection(), (Sel{1, 0, 2, 1})) << "the anchor kept";
         EXPECT_EQ(Caret(), (TCaretPos{1, 0}));
       }},
  };
  for (const TGesture& g : gestures) EachFailureChangesNothing(g);
}

TEST_F(MouseAtTheLimitTest, DoubleClicksOnAWordAndOnALine) {
  for (bool line : {false, true}) {
    memo->DoubleClickLine = line;
    EachFailureChangesNothing({line ? "a double click on a line" : "a double click on a word",
                               [&] {
                                 // The first click of the two has placed the caret.
                                 memo->SetText(text);
                                 LeftDown(LeftHalf(5), RowY(1));
                                 Send(WM_LBUTTONUP, 0, LeftHalf(5), RowY(1));
                               },
                               [&] { Send(WM_LBUTTONDBLCLK, MK_LBUTTON, LeftHalf(5), RowY(1)); },
                               [&] {
                                 EXPECT_EQ(Selection(), line ? (Sel{0, 1, 0, 2}) : (Sel{5, 1, 9, 1}));
                                 EXPECT_EQ(Caret(), line ? (TCaretPos{0, 2}) : (TCaretPos{9, 1}));
                                 EXPECT_FALSE(memo->SkipNextMouseDown)
                                     << "the button-down that came with it was dropped";
                               }});
  }
}

TEST_F(MouseAtTheLimitTest, DragsAndTheirScrolling) {
  const auto pressed = [&] {
    memo->SetText(Lines(200, 20));
    LeftDown(LeftHalf(3), RowY(0));
  };
  int target = 0;
  const TGesture gestures[] = {
      {"the first move of a drag", pressed, [&] { Drag(LeftHalf(6), RowY(1)); },
       [&] {
         EXPECT_EQ(Selection(), (Sel{3, 0, 6, 1})) << "anchored at the button-down";
       }},
      {"a move back over the anchor",
       [&] {
         pressed();
         Drag(LeftHalf(6), RowY(1));
       },
       [&] { Drag(LeftHalf(1), RowY(0)); },
       [&] {
         EXPECT_EQ(Selection(), (Sel{1, 0, 3, 0}));
       }},
      {"a tick of the drag below the window",
       [&] {
         pressed();
         Drag(LeftHalf(6), RowY(1));
         Drag(LeftHalf(4), memo->ClientHeight() + 5);
         ASSERT_TRUE(memo->ScrollTimer->Enabled());
         target = memo->MouseLine + 1;
       },
       [&] { Tick(); },
       [&] {
         EXPECT_EQ(Caret(), (TCaretPos{4, target}));
         EXPECT_EQ(memo->LastVisibleLine, target) << "scrolled a line";
         EXPECT_EQ(Selection(), (Sel{3, 0, 4, target}));
       }},
  };
  for (const TGesture& g : gestures) EachFailureChangesNothing(g);
  EXPECT_FALSE(memo->ScrollTimer->Enabled()) << "the release stops it";
}

}  // namespace
