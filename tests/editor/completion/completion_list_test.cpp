// The completion drop-down list on a real desktop: a top-level tool window placed under
// or above the caret, its rows drawn in columns, chosen from with the mouse.
#include "editor/completion/completion_list.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "editor/completion/completion.h"
#include "editor/edit/undo_buffer.h"
#include "platform/forms.h"
#include "tests/editor/editor_fixture.h"

namespace {
class CompletionListTest : public EditorFixture {
 protected:
  // The editor gets the focus first, so that tests can check it is still there while the list is
  // open.
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetFocus();
    Pump();
  }
  TCompletion& completion() { return memo->Completion(); }
  TMemoExCompletionList& list() { return completion().List(); }
  // Identifier lines "idN=Item N" for N = 0 .. count-1.
  void SetIdentifiers(int count) {
    TStringList lines;
    for (int i = 0; i < count; ++i) lines.Add("id" + std::to_string(i) + "=Item " + std::to_string(i));
    completion().SetIdentifers(lines);
  }
  // The ASSERT ends this helper, not the test that called it; a test goes on after a list that
  // failed to open.
  void Open(TCompletionMode mode = cmIdentifiers) {
    completion().DoCompletion(mode);
    Pump();
    ASSERT_TRUE(completion().ListShown());
  }
  // In screen coordinates and with the border, while ClientRectOf starts at 0, 0 and leaves the
  // border out.
  RECT WindowRect() {
    RECT rect;
    GetWindowRect(list().Handle(), &rect);
    return rect;
  }
  RECT ClientRectOf() {
    RECT rect;
    GetClientRect(list().Handle(), &rect);
    return rect;
  }
  // Paints the list now and reads one of its client pixels.
  COLORREF ListPixel(int x, int y) {
    // GetDC and GetPixel draw nothing themselves, so call PaintList first; the pixel read is
    // whatever the window shows at that moment.
    HDC dc = GetDC(list().Handle());
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(list().Handle(), dc);
    return color;
  }
  void PaintList() {
    // RDW_UPDATENOW has the window painted before the call returns; Pump then handles what was
    // posted meanwhile.
    RedrawWindow(list().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Pump();
  }
  // The message goes straight to the list's window procedure, in client coordinates. Neither the
  // real pointer nor the key state changes. Negative positions survive as signed 16-bit halves,
  // which the tests above the list's top rely on.
  LRESULT Mouse(UINT msg, int x, int y, WPARAM keys = 0) {
    return SendMessageA(list().Handle(), msg, keys, MAKELPARAM(x, y));
  }
  int RowMiddle(int row) {
    const RECT r = list().ItemRect(row);
    return (r.top + r.bottom) / 2;
  }
};
}  // namespace

TEST_F(CompletionListTest, ATopLevelToolWindowUnderTheCaret) {
  SetIdentifiers(20);
  memo->SetText("first\r\n  id");
  memo->PlaceCaret(4, 1);
  Open();
  HWND window = list().Handle();
  // The desktop as parent means the list isn't clipped to the form and may reach past its edges.
  EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
  EXPECT_FALSE(IsChild(memo->Handle(), window));
  EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetClassLongA(window, GCL_STYLE) & CS_SAVEBITS);
  // Brought to the top: above the form in the window order.
  bool formBelow = false;
  // GW_HWNDNEXT walks down the window order, so meeting the form on the way proves the list is
  // above it.
  for (HWND w = GetWindow(window, GW_HWNDNEXT); w && !formBelow; w = GetWindow(w, GW_HWNDNEXT))
    formBelow = w == form->Handle();
  EXPECT_TRUE(formBelow);
  EXPECT_FALSE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetFocus(), memo->Handle());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_EQ(SendMessageA(window, CM_HINTSHOW, 0, 0), 1);

  // 20 candidates: 6 rows of 13 pixels and the border, 300 wide, its top at the cell
  // under the caret, two borders to the left of the caret's column.
  const RECT cell = memo->CellRect(4 - memo->LeftCol, 2 - memo->TopLine);
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  const RECT rect = WindowRect();
  EXPECT_EQ(rect.right - rect.left, 300);
  // 6 rows of 13 make 78, the client height checked below, and one pixel of border at top and
  // bottom makes 80.
  EXPECT_EQ(rect.bottom - rect.top, 80);
  EXPECT_EQ(rect.left, cell.left + origin.x - 2 * bx);
  EXPECT_EQ(rect.top, cell.top + origin.y - by);
  EXPECT_EQ(ClientRectOf().bottom, 78);
}

TEST_F(CompletionListTest, SizeFollowsTheSettings) {
  // The height is the smaller of candidates and dropDownCount, times the row height, plus two for
  // the border: 2 * 13 + 2 = 28, 10 * 13 + 2 = 132, 3 * 20 + 2 = 62. A width of 0 in the expected
  // column stands for one worked out from the editor.
  struct Case {
    const char* what;
    int candidates, dropDownCount, dropDownWidth, itemHeight;
    int width, height;
  } cases[] = {
      {"fewer candidates than rows", 2, 6, 300, 13, 300, 28},
      {"more rows allowed", 20, 10, 250, 13, 250, 132},
      {"taller rows", 3, 6, 300, 20, 300, 62},
      {"width 0: the editor's and two borders", 3, 6, 0, 13, 0, 41},
  };
  for (const Case& c : cases) {
    SetIdentifiers(c.candidates);
    // The settings are changed between showings, so each Open must size the existing list anew.
    completion().DropDownCount = c.dropDownCount;
    completion().DropDownWidth = c.dropDownWidth;
    completion().ItemHeight = c.itemHeight;
    memo->SetText("id");
    memo->PlaceCaret(2, 0);
    Open();
    const RECT rect = WindowRect();
    const int width = c.width != 0 ? c.width : memo->Width() + 2 * GetSystemMetrics(SM_CXBORDER);
    EXPECT_EQ(rect.right - rect.left, width) << c.what;
    EXPECT_EQ(rect.bottom - rect.top, c.height) << c.what;
    EXPECT_EQ(list().ItemHeight(), c.itemHeight) << c.what;
    completion().CloseList(false);
    // Closing hides the window but keeps it; its handle is still asked about here.
    EXPECT_FALSE(IsWindowVisible(list().Handle())) << c.what;
  }
}

TEST_F(CompletionListTest, AboveTheCaretNearTheBottomOfTheScreen) {
  SetIdentifiers(20);
  memo->SetText("id\r\nid\r\nid");
  const int screenHeight = Screen().Height();
  // The editor's second line about 40 pixels above the bottom of the screen.
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  const int lineTop = memo->CellRect(0, 1).top;
  form->SetTop(form->Top() + (screenHeight - 40) - (origin.y + lineTop));
  Pump();
  // The form has moved, so the editor's origin must be taken again before positions are worked out
  // from it.
  origin = POINT{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  memo->PlaceCaret(2, 1);
  Open();
  const RECT rect = WindowRect();
  const int caretLineTop = origin.y + memo->CellRect(0, 1).top;
  EXPECT_EQ(rect.bottom - rect.top, 80);
  EXPECT_EQ(rect.bottom, caretLineTop) << "the list ends where the caret line starts";
  EXPECT_EQ(GetFocus(), memo->Handle());
  completion().CloseList(false);

  // With no room above either (a list of 100 rows), it opens below and runs off.
  completion().DropDownCount = 100;
  // 100 rows of 13 and the border come to 1302 pixels, and the position must fall back to the one
  // under the caret line.
  SetIdentifiers(100);
  Open();
  EXPECT_EQ(WindowRect().top, origin.y + memo->CellRect(0, 2).top - GetSystemMetrics(SM_CYBORDER));
  EXPECT_GT(WindowRect().bottom, screenHeight);
}

TEST_F(CompletionListTest, RowsOfItemHeightTheChosenOneHighlighted) {
  SetIdentifiers(3);
  completion().ItemHeight = 17;
  memo->SetText("id1");
  memo->PlaceCaret(3, 0);
  Open();
  PaintList();
  // The text "id1" matches the second candidate in full, so that row is the chosen one as the list
  // opens.
  ASSERT_EQ(list().ItemIndex(), 1);
  const COLORREF highlight = ColorToRGB(clHighlight), window = ColorToRGB(clWindow);
  const int x = ClientRectOf().right - 2;  // right of any text
  for (int y = 0; y < 3 * 17; ++y) {
    // With rows of 17 the second one covers y from 17 to 33. The row edges are checked pixel by
    // pixel, so a highlight one pixel off fails.
    const bool chosen = y >= 17 && y < 34;
    EXPECT_EQ(ListPixel(x, y), chosen ? highlight : window) << "y " << y;
  }
  // Three candidates are fewer than the rows allowed, so the list ends right after the last one,
  // at 51.
  EXPECT_EQ(ClientRectOf().bottom, 3 * 17);
}

// The expected picture of a row: description at the left, and in templates the name in
// bold at the right, on the row's background.
class RowPicture {
 public:
  // The bitmap has to exist before canvas() is used, and its background is filled first because
  // the texts are drawn over it. It takes the list's own font, so the glyphs can match exactly.
  RowPicture(TFont& font, int width, int height) : bitmap(std::make_unique<TBitmap>()) {
    bitmap->SetSize(width, height);
    canvas().Font().Assign(font);
    canvas().Brush().SetColor(clWindow);
    canvas().FillRect(RECT{0, 0, width, height});
  }
  TCanvas& canvas() { return bitmap->Canvas(); }
  COLORREF Pixel(int x, int y) { return GetPixel(canvas().Handle(), x, y); }
  std::unique_ptr<TBitmap> bitmap;
};

TEST_F(CompletionListTest, DefaultDrawingInColumns) {
  TStringList templates;
  // A template line holds the name, the description and the text to insert, parted by "=". The row
  // shows the description at the left and the name at the right.
  templates.Add("begin=a block=begin/n|/nend");
  templates.Add("while=a loop=while | do");
  completion().SetTemplates(templates);
  TStringList ids;
  ids.Add("alpha=Alpha shown");
  ids.Add("plain");
  ids.Add("beta=\xC1\xE5\xF2\xE0");  // "Бета" in the editor's code page, 1251
  completion().SetIdentifers(ids);
  // No candidate starts with "x", so no row is chosen and all are drawn on the plain background
  // that RowPicture uses.
  memo->SetText("x");
  memo->PlaceCaret(1, 0);

  struct Case {
    TCompletionMode mode;
    int row;
    const wchar_t* left;  // the characters shown, whatever the system's code page
    const char* boldRight;
  } cases[] = {
      {cmTemplates, 0, L"a block", "begin"},
      {cmTemplates, 1, L"a loop", "while"},
      {cmIdentifiers, 0, L"Alpha shown", nullptr},
      {cmIdentifiers, 1, L"", nullptr},  // a line without separator is drawn empty
      {cmIdentifiers, 2, L"\u0411\u0435\u0442\u0430", nullptr},
  };
  for (const Case& c : cases) {
    Open(c.mode);
    ASSERT_EQ(list().ItemIndex(), -1);  // no row highlighted
    PaintList();
    const RECT row = list().ItemRect(c.row);
    const int width = row.right - row.left, height = row.bottom - row.top;
    RowPicture expected(list().Font(), width, height);
    expected.canvas().TextOut(3, 0, "");  // the canvas's font and colours, then the characters
    TextOutW(expected.canvas().Handle(), 3, 0, c.left, static_cast<int>(std::wcslen(c.left)));
    // Two blank pictures would also be equal, so a row with text must show at least one pixel that
    // isn't background. A row expected to be empty is excused from the start.
    bool sawInk = *c.left == 0;
    if (c.boldRight) {
      TCanvas& canvas = expected.canvas();
      // The bold name must look different from the plain one, or this proves nothing.
      const int plainWidth = canvas.TextWidth(c.boldRight);
      canvas.Font().SetStyle(fsBold);
      EXPECT_NE(canvas.TextWidth(c.boldRight), plainWidth) << c.boldRight;
      // The name ends 6 pixels before the right edge. Its width is measured after the style is
      // set, since the bold name is wider or narrower than the plain one.
      canvas.TextOut(width - 6 - canvas.TextWidth(c.boldRight), 0, c.boldRight);
    }
    int differences = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF got = ListPixel(row.left + x, row.top + y);
        // Differences are counted and reported once, instead of one failure for each pixel.
        if (got != expected.Pixel(x, y)) ++differences;
        if (got != ColorToRGB(clWindow)) sawInk = true;
      }
    EXPECT_EQ(differences, 0) << "row " << c.row << " of mode " << int(c.mode);
    EXPECT_TRUE(sawInk);
    completion().CloseList(false);
  }
}

TEST_F(CompletionListTest, TheHostsDrawingReplacesTheDefault) {
  SetIdentifiers(3);
  std::vector<int> drawn;
  memo->OnCompletionDrawItem = [&](TWinControl* control, int index, const RECT& rect, TOwnerDrawState) {
    // This check also backs the casts below, which take the control for a list box.
    EXPECT_EQ(control, &list());
    drawn.push_back(index);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is the RGB(255, 0, 0) read back at the
    // end.
    static_cast<TListBox*>(control)->Canvas().Brush().SetColor(0x0000FF);
    static_cast<TListBox*>(control)->Canvas().FillRect(rect);
  };
  memo->SetText("x");
  memo->PlaceCaret(1, 0);
  Open();
  PaintList();
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(ListPixel(1, 1), RGB(255, 0, 0));
}

TEST_F(CompletionListTest, RowsOfTheHostsHeightsInTheVariableStyle) {
  SetIdentifiers(3);
  memo->SetText("x");
  memo->PlaceCaret(1, 0);
  Open();  // the window exists in the fixed style
  completion().CloseList(false);
  completion().ListBoxStyle = TListBoxStyle::lbOwnerDrawVariable;
  // Heights of 10, 15 and 20 tell the rows apart. The handler must be set before the next Open,
  // because a list box of this style asks for a row's height when the row is added.
  memo->OnCompletionMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + 5 * index; };
  // The window made again for the new style already measures with the host's handler.
  for (int round = 0; round < 2; ++round) {
    Open();
    EXPECT_EQ(list().Style(), TListBoxStyle::lbOwnerDrawVariable);
    for (int i = 0; i < 3; ++i) {
      const RECT r = list().ItemRect(i);
      EXPECT_EQ(r.bottom - r.top, 10 + 5 * i) << "row " << i << ", showing " << round;
    }
    // The window made again must still be top-level, not a child of the form.
    EXPECT_EQ(GetAncestor(list().Handle(), GA_PARENT), GetDesktopWindow());
    completion().CloseList(false);
  }
}

TEST_F(CompletionListTest, MouseChoosesOnRelease) {
  // A left release completes with the row when it comes on the list. A release outside, or of the
  // right button, closes the list and leaves "i" as typed.
  struct Case {
    const char* what;
    UINT down, up;
    bool inside;
    const char* text;
  } cases[] = {
      {"left, released on the row", WM_LBUTTONDOWN, WM_LBUTTONUP, true, "id2\r\n"},
      {"left, released outside", WM_LBUTTONDOWN, WM_LBUTTONUP, false, "i\r\n"},
      {"right button", WM_RBUTTONDOWN, WM_RBUTTONUP, true, "i\r\n"},
  };
  SetIdentifiers(5);
  for (const Case& c : cases) {
    memo->SetText("i");
    memo->PlaceCaret(1, 0);
    Open();
    const int y = RowMiddle(2);
    // The press already chooses the row and takes the capture, so that a release outside still
    // reaches the list; the focus stays in the editor.
    Mouse(c.down, 10, y);
    EXPECT_EQ(list().ItemIndex(), 2) << c.what;
    EXPECT_EQ(GetCapture(), list().Handle()) << c.what;
    EXPECT_EQ(GetFocus(), memo->Handle()) << c.what;
    // 30 pixels below the client area is outside any row.
    Mouse(c.up, 10, c.inside ? y : ClientRectOf().bottom + 30);
    EXPECT_FALSE(completion().ListShown()) << c.what;
    EXPECT_FALSE(IsWindowVisible(list().Handle())) << c.what;
    EXPECT_NE(GetCapture(), list().Handle()) << c.what;
    EXPECT_EQ(memo->Text(), c.text) << c.what;
  }
}

TEST_F(CompletionListTest, CancelModeClosesWithoutCompleting) {
  SetIdentifiers(5);
  memo->SetText("id");
  memo->PlaceCaret(2, 0);
  Open();
  // Windows sends this message to make a window drop modes such as a mouse capture; the list must
  // treat it as giving up, not as a choice.
  SendMessageA(list().Handle(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(completion().ListShown());
  EXPECT_FALSE(IsWindowVisible(list().Handle()));
  EXPECT_EQ(memo->Text(), "id\r\n");
}

TEST_F(CompletionListTest, DraggingOutsideScrolls) {
  SetIdentifiers(20);
  memo->SetText("id");
  memo->PlaceCaret(2, 0);
  Open();
  const int height = ClientRectOf().bottom;
  Mouse(WM_LBUTTONDOWN, 10, RowMiddle(0));
  // With a height of 78, y 83 is 5 pixels outside and scrolls every 200 ms, while y 92 is 14
  // outside and scrolls every 50. The same distances hold above the top. Back inside, the timer
  // stops and its interval returns to 200, as the first and last cases check.
  struct Case {
    int y;
    bool enabled;
    unsigned interval;
  } cases[] = {
      {height / 2, false, 200}, {height + 5, true, 200}, {height + 14, true, 50},
      {-5, true, 200},          {-14, true, 50},         {height - 1, false, 200},
  };
  for (const Case& c : cases) {
    Mouse(WM_MOUSEMOVE, 10, c.y, MK_LBUTTON);
    EXPECT_EQ(list().LastMouseY, c.y);
    EXPECT_EQ(list().TrackTimer->Enabled(), c.enabled) << "y " << c.y;
    EXPECT_EQ(list().TrackTimer->Interval(), c.interval) << "y " << c.y;
  }
  // Below the list the timer scrolls it down line by line.
  Mouse(WM_MOUSEMOVE, 10, height + 14, MK_LBUTTON);
  // Timer messages arrive through the message loop, so waiting must pump. The loop ends once two
  // lines have scrolled, or gives up after 200 rounds, at least two seconds.
  for (int i = 0; i < 200 && list().TopIndex() < 2; ++i) {
    Sleep(10);
    Pump();
  }
  EXPECT_GE(list().TopIndex(), 2);
  // And above it, up again.
  Mouse(WM_MOUSEMOVE, 10, -14, MK_LBUTTON);
  for (int i = 0; i < 200 && list().TopIndex() > 0; ++i) {
    Sleep(10);
    Pump();
  }
  EXPECT_EQ(list().TopIndex(), 0);
  // The release comes above the list, so it stops the timer and leaves the text unchanged.
  Mouse(WM_LBUTTONUP, 10, -14);
  EXPECT_FALSE(list().TrackTimer->Enabled());
  EXPECT_EQ(memo->Text(), "id\r\n");
}

TEST_F(CompletionListTest, ShownAgainInTheSameWindowWithNewCandidates) {
  SetIdentifiers(5);
  memo->SetText("id");
  memo->PlaceCaret(2, 0);
  Open();
  completion().CloseList(false);
  // Shown again: the same window, the candidates replaced.
  HWND window = list().Handle();
  // Fewer candidates than before, so rows left over from the first showing would be noticed.
  SetIdentifiers(2);
  Open();
  EXPECT_EQ(list().Handle(), window);
  EXPECT_EQ(list().Items().Count(), 2);
  // Asks the list box itself, beside the count its Items report.
  EXPECT_EQ(SendMessageA(window, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(CompletionListTest, AReleaseAfterTheListClosedCompletesNothing) {
  // The button held on a row while a key closes the list: the capture outlives the list,
  // and the release must not complete a second time (or at all after Escape).
  struct Case {
    const char* what;
    WORD key;
    const char* text;
  } cases[] = {
      {"Escape", VK_ESCAPE, "i\r\n"},
      {"Enter", VK_RETURN, "id2\r\n"},
  };
  SetIdentifiers(5);
  for (const Case& c : cases) {
    memo->SetText("i");
    memo->PlaceCaret(1, 0);
    // Clears the records of the earlier case, so the count below belongs to this one.
    memo->ClearUndo();
    Open();
    const int y = RowMiddle(2);
    Mouse(WM_LBUTTONDOWN, 10, y);
    ASSERT_TRUE(completion().ListKeyDown(c.key)) << c.what;
    ASSERT_FALSE(completion().ListShown()) << c.what;
    EXPECT_EQ(GetCapture(), list().Handle()) << c.what << ": the release still comes to the list";
    // Taken after the key, because Enter has already completed and made its records by then. The
    // release may add none, which catches a second completion that would leave the text looking
    // the same.
    const int records = memo->UndoBuffer().Count();
    Mouse(WM_LBUTTONUP, 10, y);
    EXPECT_EQ(memo->Text(), c.text) << c.what;
    EXPECT_EQ(memo->UndoBuffer().Count(), records) << c.what;
    EXPECT_NE(GetCapture(), list().Handle()) << c.what;
  }
}

TEST_F(CompletionListTest, DraggingWithTheLeftButtonHeldChoosesTheRowUnderThePointer) {
  SetIdentifiers(5);
  memo->SetText("i");
  memo->PlaceCaret(1, 0);
  Open();
  // Messages that are sent don't update the thread's key state, so the button is set there by
  // hand; 0x80 is the bit for a key held down. The whole table is read first to leave the other
  // keys as they were.
  auto leftButton = [](bool held) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_LBUTTON] = held ? 0x80 : 0;
    SetKeyboardState(state);
  };
  Mouse(WM_LBUTTONDOWN, 10, RowMiddle(0));
  ASSERT_EQ(list().ItemIndex(), 0);
  leftButton(true);
  // The button is given both ways, in the message's flags and in the key state, as in a real drag.
  Mouse(WM_MOUSEMOVE, 10, RowMiddle(3), MK_LBUTTON);
  EXPECT_EQ(list().ItemIndex(), 3);
  // Below the last row there is no row to choose: the choice stays.
  Mouse(WM_MOUSEMOVE, 10, ClientRectOf().bottom + 5, MK_LBUTTON);
  EXPECT_EQ(list().ItemIndex(), 3);
  // Let go here also so that the held button isn't left in the thread's key state for later tests.
  leftButton(false);
  Mouse(WM_MOUSEMOVE, 10, RowMiddle(1));
  EXPECT_EQ(list().ItemIndex(), 3) << "a move without the button chooses nothing";
  // The release is over row 1, but row 3 is still the chosen one, and completion takes the choice,
  // not the row under the pointer.
  Mouse(WM_LBUTTONUP, 10, RowMiddle(1));
  EXPECT_EQ(memo->Text(), "id3\r\n");
}
