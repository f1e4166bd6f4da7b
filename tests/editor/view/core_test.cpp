// The control core: font, metrics, caret, update lock, bookmarks, window messages.
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "editor/view/editor_client.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/undo_kinds.h"

namespace {

using CoreTest = EditorFixture;

TEST_F(CoreTest, OwnFontIsFixedPitchAndMeasuresTheCells) {
  // The expected font depends on the machine: Consolas at size 9 where it is installed, otherwise
  // Courier New at size 10.
  const bool consolas = Screen().Fonts().IndexOf("Consolas") >= 0;
  EXPECT_EQ(memo->Font().Name(), consolas ? "Consolas" : "Courier New");
  EXPECT_EQ(memo->Font().Size(), consolas ? 9 : 10);
  EXPECT_EQ(memo->Font().Pitch(), TFontPitch::fpFixed);
  // The text really is drawn in a fixed-pitch face: narrow and wide letters take one cell.
  TCanvas& canvas = memo->Canvas();
  // The canvas measures with its own font, so it is given the editor's first. Equal widths for
  // narrow and wide letters show that no proportional face was substituted.
  canvas.Font().Assign(memo->Font());
  EXPECT_EQ(canvas.TextWidth("iiii"), canvas.TextWidth("WWWW"));
  EXPECT_EQ(canvas.TextWidth("W"), memo->CellWidth);
  EXPECT_GT(memo->CellHeight, 1);
}

TEST_F(CoreTest, VisibleCountsAreWholeCellsOfTheTextArea) {
  // Cells 7 pixels wide, from a font as a host would set one; the client area as high as
  // 22 whole cells and a part of one.
  ASSERT_TRUE(UseCellsOfWidth(7));
  MakePlain(491, 22 * memo->CellHeight + memo->CellHeight / 2);
  // The text area is 2 pixels narrower than the client area. 489 / 7 is 69 whole columns with 6
  // pixels left over, and the half row at the bottom is not counted. The view starts at 0, so the
  // last visible column and line are the counts less one.
  EXPECT_EQ(memo->Client->TextWidth(), 489);
  EXPECT_EQ(memo->VisibleColCount, 69);
  EXPECT_EQ(memo->VisibleLineCount, 22);
  EXPECT_EQ(memo->LastVisibleCol, 68);
  EXPECT_EQ(memo->LastVisibleLine, 21);
}

TEST_F(CoreTest, PlaceCaretClampsToTheText) {
  memo->SetText("one\r\ntwo\r\nthree");
  struct Case {
    bool beyondEOF;
    int x, y, wantX, wantY;
  };
  // Without CursorBeyondEOF the line stops at the last one, 2. The column is bound by the column
  // capacity and not by the length of the line, so 600 on the line "two" ends at the capacity.
  const Case cases[] = {
      {false, 2, 10, 2, 2},
      {true, 2, 10, 2, 10},
      {false, -3, -1, 0, 0},
      {false, 600, 1, memo->ColumnCapacity, 1},
  };
  for (const Case& c : cases) {
    memo->CursorBeyondEOF = c.beyondEOF;
    // Starts each case from a place that none of them expects, so a call that did nothing would be
    // noticed.
    memo->PlaceCaret(1, 1);
    memo->PlaceCaret(c.x, c.y);
    EXPECT_EQ(memo->CaretX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(memo->CaretY, c.wantY) << c.x << "," << c.y;
  }
}

TEST_F(CoreTest, CaretMovesNotifyOnceAndOnlyWhenTheyMove) {
  memo->SetText("one\r\ntwo");
  std::vector<std::string> events;
  memo->OnSetCaretPos = [&](TObject*, int x, int y) {
    events.push_back("pos " + std::to_string(x) + "," + std::to_string(y));
  };
  memo->OnChangeStatus = [&](TObject*) { events.push_back("status"); };
  // The caret is at 0,0 already after the text is set, so placing it there must fire neither
  // event.
  memo->PlaceCaret(0, 0);
  EXPECT_TRUE(events.empty());
  memo->PlaceCaret(2, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"pos 2,1", "status"}));

  const int records = memo->UndoBuffer().Count();
  // MoveCaret leaves an undo record for a real move, and none when the caret is there already.
  memo->MoveCaret(2, 1);
  EXPECT_EQ(memo->UndoBuffer().Count(), records) << "no record for a move to the caret itself";
  memo->MoveCaret(1, 0);
  EXPECT_EQ(memo->UndoBuffer().Count(), records + 1);
}

TEST_F(CoreTest, PlaceCaretScrollsTheCaretIntoView) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(200, 'x') + "\r\n";
  memo->SetWordWrap(false);
  memo->SetText(text);
  memo->PlaceCaret(0, 50);
  // The view scrolls only as far as it must: going down, the line becomes the last whole one;
  // going up, it becomes the first.
  EXPECT_EQ(memo->LastVisibleLine, 50) << "the caret ends on the last whole visible line";
  memo->PlaceCaret(0, 10);
  EXPECT_EQ(memo->TopLine, 10);
  memo->PlaceCaret(150, 10);
  // The last whole column is then 149. The caret stands on the left edge of column 150, which is
  // the right edge of that column, so it is still in view.
  EXPECT_EQ(memo->LeftCol, 150 - memo->VisibleColCount);
}

// A jump centres each coordinate that lies outside the window and keeps the other one.
TEST_F(CoreTest, JumpToCentresOnlyWhatLiesOutsideTheWindow) {
  // The text area loses 2 pixels of the width, and the one pixel more is too little for another
  // column: 40 columns by 20 lines.
  MakePlain(2 + 40 * memo->CellWidth + 1, 20 * memo->CellHeight);
  ASSERT_EQ(memo->VisibleColCount, 40);
  ASSERT_EQ(memo->VisibleLineCount, 20);
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::string(300, 'x') + "\r\n";
  memo->SetWordWrap(false);
  memo->SetText(text);
  struct Case {
    int fromLeft, fromTop, x, y, wantLeft, wantTop;
  };
  const Case cases[] = {
      {0, 0, 5, 10, 0, 0},        // inside: nothing scrolls
      {0, 0, 5, 100, 0, 90},      // below: the line is centred, the columns stay
      {0, 50, 200, 60, 180, 50},  // right: the column is centred, the lines stay
      {100, 100, 3, 2, 0, 0},     // above and left: centring stops at the start
      {0, 0, 39, 19, 0, 0},       // the last whole column and line are inside
  };
  for (const Case& c : cases) {
    memo->ScrollTo(c.fromLeft, c.fromTop);
    memo->JumpTo(c.x, c.y);
    EXPECT_EQ(memo->LeftCol, c.wantLeft) << c.x << "," << c.y;
    EXPECT_EQ(memo->TopLine, c.wantTop) << c.x << "," << c.y;
    EXPECT_EQ(memo->CaretX, c.x);
    EXPECT_EQ(memo->CaretY, c.y);
  }
}

TEST_F(CoreTest, UpdateLockNotifiesOnlyAtTheOutermostEnd) {
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  // The lock count must not fall below 0 here, or the next BeginUpdate would only bring it back to
  // 0 and lock nothing.
  memo->EndUpdate();
  EXPECT_EQ(memo->UpdateCount(), 0);
  EXPECT_EQ(changes, 0) << "EndUpdate without BeginUpdate does nothing";
  memo->BeginUpdate();
  memo->BeginUpdate();
  memo->EndUpdate();
  EXPECT_EQ(changes, 0);
  // The inner EndUpdate stayed silent. The outer one brings the count to 0 and reports a single
  // change, however many calls were nested, and asks for a full repaint.
  memo->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(memo->FullRepaint);
}

TEST_F(CoreTest, BookmarksAreSetMovedClearedAndJumpedTo) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\r\n";
  memo->SetText(text);
  memo->PlaceCaret(3, 5);
  // With true the bookmark is set at the caret, or cleared if it is on the caret's line already;
  // with false the caret goes to it.
  memo->BookmarkAction(1, true);
  EXPECT_TRUE(memo->Bookmarks[1].Valid);
  EXPECT_EQ(memo->Bookmarks[1].X, 3);
  EXPECT_EQ(memo->Bookmarks[1].Y, 5);

  memo->PlaceCaret(0, 150);
  memo->BookmarkAction(1, false);
  EXPECT_EQ(memo->CaretX, 3);
  EXPECT_EQ(memo->CaretY, 5);
  EXPECT_LE(memo->TopLine, 5);
  EXPECT_GE(memo->LastVisibleLine, 5);

  memo->PlaceCaret(1, 7);
  memo->BookmarkAction(1, true);
  EXPECT_EQ(memo->Bookmarks[1].Y, 7) << "set on another line: moved";
  memo->PlaceCaret(0, 7);
  memo->BookmarkAction(1, true);
  EXPECT_FALSE(memo->Bookmarks[1].Valid) << "set again on the same line: cleared";

  memo->BookmarkAction(1, false);
  EXPECT_EQ(memo->CaretX, 0);
  EXPECT_EQ(memo->CaretY, 7) << "going to an unset bookmark does nothing";
}

TEST_F(CoreTest, WordWrapToggleKeepsTheTextLineAndEmptiesTheUndoBuffer) {
  memo->SetText(std::string(100, 'a') + "\r\n" + std::string(100, 'b'));
  ASSERT_EQ(memo->Lines().VisualLineCount(), 4);  // 81 + 19 each
  // Leaves a record, so that the buffer has something to lose when wrapping is switched.
  memo->MoveCaret(10, 3);                         // inside the second paragraph's second piece
  ASSERT_GT(memo->UndoBuffer().Count(), 0);
  memo->SetWordWrap(false);
  EXPECT_EQ(memo->Lines().VisualLineCount(), 2);
  EXPECT_EQ(memo->CaretY, 1);
  EXPECT_EQ(memo->CaretX, 0);
  // The old records are gone; only the move to column 0 left its own caret record.
  ASSERT_EQ(memo->UndoBuffer().Count(), 1);
  EXPECT_EQ(memo->UndoBuffer().Items(0)->Kind, TUndoKind::TCaretUndo);
}

// Records the commands that reach the executor.
class TRecordingMemo : public TMemoEx {
 public:
  using TMemoEx::TMemoEx;
  std::vector<TEditCommand> Commands;

 protected:
  void PerformCommand(TEditCommand command, TCommandState& state) override {
    // Recording is switched the editor's own way, unlogged.
    if (command == mcRecordMacro) return TMemoEx::PerformCommand(command, state);
    Commands.push_back(command);
    // A command changes the state it is handed and not the caret; the frame that called it places
    // the caret from the state afterwards. Any command not named here is just noted.
    if (command == 500) state.X = 3;                              // moves the caret with a record
    if (command == 501) state.X = 2, state.UseCaretUndo = false;  // places it, no record
    if (command == 502) throw EComplete();                        // aborts: the frame leaves the caret
  }
};

class MessageTest : public EditorFixture {
 protected:
  // The fixture gets its editor from here, which is what makes the cast in recorder() valid.
  std::unique_ptr<TMemoEx> MakeEditor() override { return std::make_unique<TRecordingMemo>(form.get()); }
  TRecordingMemo& recorder() { return static_cast<TRecordingMemo&>(*memo); }
};

TEST_F(MessageTest, DialogCodeAsksForArrowsCharsAndTabsWhenWanted) {
  // 0x83 is DLGC_WANTARROWS (1), DLGC_WANTTAB (2) and DLGC_WANTCHARS (0x80) together. Without
  // WantTabs the 2 drops out, and the dialog keeps the Tab key for moving the focus.
  EXPECT_EQ(SendMessageA(memo->Handle(), WM_GETDLGCODE, 0, 0), 0x83);
  memo->WantTabs = false;
  EXPECT_EQ(SendMessageA(memo->Handle(), WM_GETDLGCODE, 0, 0), 0x81);
}

TEST_F(MessageTest, ClipboardMessagesPostTheirCommandsUnlessReadOnly) {
  for (bool readOnly : {false, true}) {
    recorder().Commands.clear();
    memo->SetReadOnly(readOnly);
    // The messages are answered with 1 in either mode. The commands run only when Pump handles the
    // posted messages, and read-only then leaves just the copy.
    EXPECT_EQ(SendMessageA(memo->Handle(), WM_CUT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(memo->Handle(), WM_COPY, 0, 0), 1);
    EXPECT_EQ(SendMessageA(memo->Handle(), WM_PASTE, 0, 0), 1);
    EXPECT_TRUE(recorder().Commands.empty()) << "posted, not run at once";
    Pump();
    const std::vector<TEditCommand> expected =
        readOnly ? std::vector<TEditCommand>{mcCopy} : std::vector<TEditCommand>{mcCut, mcCopy, mcPaste};
    EXPECT_EQ(recorder().Commands, expected) << "read-only " << readOnly;
  }
}

TEST_F(CoreTest, DestroyedViewerLeavesTheClipboardChainEvenAsItsLastWindow) {
  // The editor joins first (whatever viewer came before is its next), a second editor
  // after it; when the first goes, the second's next becomes what the first's was.
  memo->Loaded();
  const HWND before = memo->NextClipboardViewer;
  auto second = std::make_unique<TMemoEx>(form.get());
  second->SetParent(form.get());
  second->HandleNeeded();
  second->Loaded();
  // A window joins the chain at its head, so the viewer that joined before it is its next.
  ASSERT_EQ(second->NextClipboardViewer, memo->Handle());
  // The second editor is still in the chain and has to take over the next viewer of the one that
  // goes, or it would keep the handle of a destroyed window.
  memo.reset();
  EXPECT_EQ(second->NextClipboardViewer, before);
  second.reset();
  EXPECT_EQ(GetClipboardViewer(), before);
}

TEST_F(MessageTest, ExecuteCommandFramePlacesTheCaretAndRecordsMacros) {
  memo->SetText("abcdef");
  memo->ExecuteCommand(mcRecordMacro);
  // The low word carries the command, so the executor sees 500.
  EXPECT_EQ(SendMessageA(memo->Handle(), EM_EXECUTECOMMAND, 0x10000 | 500, 0), 1);
  EXPECT_EQ(recorder().Commands, std::vector<TEditCommand>{500});
  EXPECT_EQ(memo->CaretX, 3);
  // Each command is recorded as two bytes, the low one first: 500 is 0x01F4, stored as F4 01. The
  // length is given so that the string is taken by count and not up to a zero byte.
  EXPECT_EQ(memo->MacroBuffer, std::string("\xF4\x01", 2));
  const int records = memo->UndoBuffer().Count();
  memo->ExecuteCommand(501);
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->UndoBuffer().Count(), records) << "placed without a record";
  // The exception ends the command without reaching the caller, and the caret stays at the 2 of
  // the command before.
  memo->ExecuteCommand(502);
  EXPECT_EQ(memo->CaretX, 2);
  memo->BeginCompound();
  memo->ExecuteCommand(503);
  memo->EndCompound();
  // 500, 501 and the aborted 502 take two bytes each, which makes 6; 503 ran inside the group and
  // adds none.
  EXPECT_EQ(memo->MacroBuffer.size(), 6u) << "nothing recorded inside a compound group";
}

TEST_F(CoreTest, EraseIsAnsweredWithoutErasingAndStylesFollowTheProperties) {
  EXPECT_EQ(SendMessageA(memo->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(memo->Handle())), 0),
            0);
  const LONG style = GetWindowLongA(memo->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_HSCROLL);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_BORDER);
  EXPECT_TRUE(GetWindowLongA(memo->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  EXPECT_FALSE(GetWindowLongA(memo->Handle(), GWL_STYLE) & WS_HSCROLL);
  EXPECT_TRUE(GetWindowLongA(memo->Handle(), GWL_STYLE) & WS_VSCROLL);
  // With Ctl3D on, the border is the client edge of the extended style and WS_BORDER is not set.
  // Without it the single border is the plain WS_BORDER.
  memo->SetCtl3D(false);
  memo->SetBorderStyle(TBorderStyle::bsNone);
  memo->SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_TRUE(GetWindowLongA(memo->Handle(), GWL_STYLE) & WS_BORDER);
}

TEST_F(CoreTest, FocusCreatesTheCaretAndFiresEnterAndExit) {
  // The shown form has handed the editor the focus already: start from no focus.
  SetFocus(nullptr);
  Pump();
  std::vector<std::string> events;
  memo->OnEnter = [&](TObject*) { events.push_back("enter"); };
  memo->OnExit = [&](TObject*) { events.push_back("exit"); };
  memo->SetFocus();
  Pump();
  EXPECT_TRUE(memo->Focused());
  POINT caret{};
  EXPECT_TRUE(GetCaretPos(&caret));
  memo->SetText("abc");
  memo->PlaceCaret(2, 0);
  GetCaretPos(&caret);
  // The caret is drawn one pixel left of its cell and one pixel below the top of the client area.
  EXPECT_EQ(caret.x, memo->CellRect(2, 0).left - 1);
  EXPECT_EQ(caret.y, 1);
  SetFocus(nullptr);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
}

TEST(MemoExModule, RegistersItsClipboardFormatOnce) {
  const UINT format = MemoExClipboardFormat();
  EXPECT_NE(format, 0u);
  EXPECT_EQ(MemoExClipboardFormat(), format);
  // Windows returns the same number for a name that is registered already, so registering it here
  // by name shows which format the function uses. 0 would mean that the registration failed.
  EXPECT_EQ(RegisterClipboardFormatA("CF_MEMOEX"), format);
}

}  // namespace
