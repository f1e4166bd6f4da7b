// What the painter puts on screen, read back from the window's pixels.
#include <set>

#include "tests/editor/editor_fixture.h"
#include "tests/support/system_colors.h"

namespace {

class PaintTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    MakePlain(400, 150);
    memo->SetWordWrap(false);
  }
  void Show(const std::string& text) {
    memo->SetText(text);
    memo->Invalidate();
    Repaint();
  }
  // The colour of the cell's top-left pixel (no glyph reaches it): the cell's background.
  COLORREF Background(int col, int row) { return Pixel(CellX(col), CellY(row)); }
};

TEST_F(PaintTest, TextUsesSystemColoursAndColorShowsOnlyOutsideTheCharacters) {
  memo->SetColor(0x00FF00);
  Show("abc\r\nde");
  const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  ASSERT_NE(window, Rgb(0x00FF00));
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(Background(col, 0), window) << "column " << col;
    EXPECT_TRUE(CellHas(col, 0, text)) << "column " << col;
  }
  EXPECT_EQ(Background(3, 0), Rgb(0x00FF00)) << "after the end of the line";
  EXPECT_EQ(Background(2, 1), Rgb(0x00FF00)) << "after the end of the second line";
  EXPECT_EQ(Background(0, 4), Rgb(0x00FF00)) << "below the last line";
  const int textLeft = memo->GutterWidth() + 2;
  EXPECT_EQ(Pixel(textLeft, 3), Rgb(0x00FF00)) << "the one-pixel column at TextLeft";
}

// The bytes show as characters of the document's code page, whatever the system's: the
// same pixels as the characters drawn by the system's wide call in the editor's font.
TEST_F(PaintTest, TheTextShowsAsCharactersOfTheDocumentsCodePage) {
  const struct {
    UINT codePage;
    const char* bytes;
    const wchar_t* characters;
  } cases[] = {
      {1251, "\xC6\xE8\xEB x", L"\u0416\u0438\u043B x"},
      {1253, "\xE1\xE2\xE3 x", L"\u03B1\u03B2\u03B3 x"},
  };
  for (const auto& c : cases) {
    memo->SetCodePage(c.codePage);
    Show(c.bytes);
    const int width = 5 * memo->CellWidth, height = memo->CellHeight;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, memo->Font().Handle());
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, OPAQUE);
    const RECT all{0, 0, width, height};
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, c.characters, 5, nullptr);
    const std::vector<uint32_t> shown = ClientPixels();
    int differing = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = shown[static_cast<size_t>(y) * memo->ClientWidth() + CellX(0) + x] & 0xFFFFFF;
        const COLORREF want = GetPixel(dc, x, y);
        if (pixel !=
            static_cast<uint32_t>((GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want)))
          ++differing;
      }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(differing, 0) << "code page " << c.codePage;
  }
}

TEST_F(PaintTest, SelectionColoursCoverTheSelectedCharactersOnly) {
  memo->SetText("abcdefgh\r\nxy\r\nlonger line");
  struct Case {
    int begX, begY, endX, endY;
    std::set<std::pair<int, int>> selected;  // (col, row) drawn in the selection colours
  };
  const Case cases[] = {
      {2, 0, 5, 0, {{2, 0}, {3, 0}, {4, 0}}},
      // Over several lines: nothing past each line's last character.
      {6, 0, 3, 2, {{6, 0}, {7, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 2}}},
      // Columns beyond the line's end mark nothing.
      {1, 1, 9, 1, {{1, 1}}},
  };
  const COLORREF selBack = Rgb(memo->SelBackColor);
  for (const Case& c : cases) {
    memo->SetSelectionRange(c.begX, c.begY, c.endX, c.endY);
    memo->SetHasSelection(true);
    memo->Invalidate();
    Repaint();
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 14; ++col) {
        const bool selected = c.selected.count({col, row}) > 0;
        EXPECT_EQ(Background(col, row) == selBack, selected)
            << "selection " << c.begX << "," << c.begY << "-" << c.endX << "," << c.endY << " cell " << col
            << "," << row;
        if (selected) {
          EXPECT_TRUE(CellHas(col, row, Rgb(memo->SelForeColor))) << col << "," << row;
        }
      }
    memo->SetHasSelection(false);
  }
}

TEST_F(PaintTest, RightMarginLineStandsAtColumnStartOnEveryRow) {
  memo->SetRightMargin(10);
  Show("0123456789abcdef\r\nshort");
  const COLORREF silver = Rgb(clSilver);
  const int x = CellX(10);
  for (int y = 0; y < memo->ClientHeight(); ++y) {
    ASSERT_EQ(Pixel(x, y), silver) << "row " << y;
    ASSERT_NE(Pixel(x + 1, y), silver) << "row " << y;
  }
  EXPECT_NE(Pixel(x - 1, 20), silver);

  // One column before the margin the line still shows; from the margin column on it is gone.
  memo->ScrollTo(9, 0);
  Repaint();
  EXPECT_EQ(Pixel(CellX(10), 40), silver);
  memo->ScrollTo(10, 0);
  Repaint();
  for (int x2 = 0; x2 < memo->ClientWidth(); ++x2) ASSERT_NE(Pixel(x2, 40), silver) << "x " << x2;
}

TEST_F(PaintTest, InvisibleCharactersCloseUpOnlyWhenReadOnlyAndStripInvisible) {
  // Columns 0-1 on red, 2-3 invisible (yellow on yellow), 4-5 on blue.
  memo->OnGetLineAttr = [](TObject*, const std::string&, int, const TSelAttrs&, TLineAttrs& attrs) {
    for (size_t i = 0; i < 6; ++i) attrs[i].BackColor = i < 2 ? 0x0000FF : i < 4 ? 0x00FFFF : 0xFF0000;
    attrs[2].ForeColor = attrs[3].ForeColor = 0x00FFFF;
  };
  memo->SetColor(0x00FF00);
  memo->SetText("abcdef");
  struct Case {
    bool readOnly, strip;
    COLORREF col2, col4;
  };
  const Case cases[] = {
      {true, true, 0xFF0000, 0x00FF00},  // closed up: blue moves to column 2, Color after
      {true, false, 0x00FFFF, 0xFF0000},
      {false, true, 0x00FFFF, 0xFF0000},
      {false, false, 0x00FFFF, 0xFF0000},
  };
  for (const Case& c : cases) {
    memo->SetReadOnly(c.readOnly);
    memo->SetStripInvisible(c.strip);
    memo->Invalidate();
    Repaint();
    EXPECT_EQ(Background(0, 0), 0x0000FFu);
    EXPECT_EQ(Background(2, 0), c.col2) << c.readOnly << c.strip;
    EXPECT_EQ(Background(4, 0), c.col4) << c.readOnly << c.strip;
  }
}

TEST_F(PaintTest, GutterBandAndItsThreeLineEdge) {
  memo->SetColor(0x00FF00);
  memo->SetGutterColor(0x0000FF);
  memo->SetGutterWidth(20);
  int paints = 0;
  RECT painted{};
  memo->OnPaintGutter = [&](TObject*, TCanvas&, const RECT& rect) { ++paints, painted = rect; };
  Show("text");
  EXPECT_GT(paints, 0);
  EXPECT_EQ(painted.right, 20);
  EXPECT_EQ(painted.bottom, memo->ClientHeight());
  for (int y : {0, 30, memo->ClientHeight() - 1}) {
    for (int x = 0; x < 18; ++x) ASSERT_EQ(Pixel(x, y), 0x0000FFu) << x << "," << y;
    EXPECT_EQ(Pixel(18, y), 0x00FF00u) << "width - 2: Color";
    EXPECT_EQ(Pixel(19, y), 0x808080u) << "width - 1: gray";
    EXPECT_EQ(Pixel(20, y), 0x00FF00u) << "width, width + 1: the double line in Color";
    EXPECT_EQ(Pixel(21, y), 0x00FF00u);
    EXPECT_EQ(Pixel(22, y), 0x00FF00u) << "TextLeft";
  }
  EXPECT_EQ(CellX(0), 23);
}

// Each paragraph painted on its own background, so that a row's colour tells its line.
class ScrollPaintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    memo->OnGetLineAttr = [this](TObject*, const std::string&, int index, const TSelAttrs&,
                                 TLineAttrs& attrs) {
      painted.push_back(index);
      for (TCharAttr& a : attrs) a.BackColor = LineColor(index);
    };
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    Show(text);
    painted.clear();
  }
  static TColor LineColor(int index) { return RGB(index * 2, 255 - index * 2, 128); }
  // Every visible row shows the line TopLine + row.
  void ExpectRowsShowLines() {
    for (int row = 0; row < memo->VisibleLineCount; ++row)
      ASSERT_EQ(Background(0, row), static_cast<COLORREF>(LineColor(memo->TopLine + row))) << "row " << row;
  }
  std::vector<int> painted;
};

TEST_F(ScrollPaintTest, OneLineScrollMovesPixelsAndRepaintsOnlyTheUncoveredStrip) {
  ExpectRowsShowLines();
  SendMessageA(memo->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_EQ(memo->TopLine, 1);
  ExpectRowsShowLines();
  ASSERT_FALSE(painted.empty());
  for (int line : painted)
    EXPECT_GE(line, memo->LastVisibleLine - 1) << "a line above the uncovered strip was painted";
  EXPECT_LE(painted.size(), 4u);

  painted.clear();
  SendMessageA(memo->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  Pump();
  EXPECT_EQ(memo->TopLine, 0);
  ExpectRowsShowLines();
  ASSERT_FALSE(painted.empty());
  // The paint handler rounds the strip out to whole rows plus one (the clip still holds).
  for (int line : painted) EXPECT_LE(line, 2) << "a line below the uncovered strip was painted";
}

TEST_F(ScrollPaintTest, OneLineScrollWhilePaintsArePendingShowsTheRightLines) {
  // A pending invalid area of the editor must move with the pixels; a paint pending in
  // another window must not keep the editor from moving its own pixels.
  HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  for (bool pendingInEditor : {true, false}) {
    SCOPED_TRACE(pendingInEditor ? "pending in the editor" : "pending in another window");
    if (pendingInEditor) {
      // Stale pixels in row 5, awaiting their repaint.
      RECT row = memo->CellRect(0, 5);
      row.right = memo->ClientWidth();
      HDC dc = GetDC(memo->Handle());
      FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ReleaseDC(memo->Handle(), dc);
      InvalidateRect(memo->Handle(), &row, FALSE);
    } else {
      InvalidateRect(other, nullptr, TRUE);
    }
    memo->ScrollTo(0, memo->TopLine + 1);
    Pump();
    ExpectRowsShowLines();
  }
  DestroyWindow(other);
}

// What a host sees of a scroll: a hook on WindowProc sees the paint message and
// OnPaintGutter fires as the paint cycle makes them, whether the pixels are moved with
// the strip painted at once (nothing pending), moved with a pending paint, or the whole
// window is repainted: once before the repaint when the view moved by pixels, and once
// from the paint handler.
TEST_F(ScrollPaintTest, AScrollShowsAHostThePaintMessageAndTheGutterEventsOfThePaintCycle) {
  int paintMessages = 0, gutterEvents = 0;
  TWndMethod saved = memo->WindowProc;
  memo->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++paintMessages;
    saved(m);
  };
  memo->OnPaintGutter = [&](TObject*, TCanvas&, const RECT&) { ++gutterEvents; };
  struct Case {
    const char* name;
    int by;
    bool pending;
    int gutterEvents;
  };
  const Case cases[] = {
      {"one line, nothing pending", 1, false, 2},
      {"one line, a paint pending", 1, true, 2},
      {"a whole window", memo->VisibleLineCount, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pump();
    if (c.pending) {
      RECT row = memo->CellRect(0, 5);
      InvalidateRect(memo->Handle(), &row, FALSE);
    }
    paintMessages = gutterEvents = 0;
    memo->ScrollTo(0, memo->TopLine + c.by);
    EXPECT_EQ(paintMessages, 1);
    EXPECT_EQ(gutterEvents, c.gutterEvents);
    Pump();
    ExpectRowsShowLines();
  }
  memo->WindowProc = saved;
}

TEST_F(ScrollPaintTest, ScrollOfAWindowOrMoreRepaintsEverything) {
  for (int by : {memo->VisibleLineCount, memo->VisibleLineCount + 5}) {
    painted.clear();
    const int target = memo->TopLine + by;
    memo->ScrollTo(0, target);
    Pump();
    EXPECT_EQ(memo->TopLine, target);
    ExpectRowsShowLines();
    std::set<int> lines(painted.begin(), painted.end());
    for (int l = memo->TopLine; l <= memo->LastVisibleLine; ++l) EXPECT_TRUE(lines.count(l)) << "line " << l;
  }
}

// A change that moves lines while the selection changes (an undo step brings both): the
// window shows each line with the selection where it now stands.
TEST_F(PaintTest, LinesMovedWhileTheSelectionChangesShowItWhereItNowStands) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  struct Selection {
    bool on;
    int begX, begY, endX, endY;
  };
  const Selection none{false, 0, 0, 0, 0}, lines{true, 2, 4, 3, 6}, moved{true, 2, 5, 3, 7};
  struct Case {
    const char* name;
    Selection before, after;
    TColor selBack = clHighlight;  // the selection colour after the change
  };
  const Case cases[] = {{"selection made", none, lines},
                        {"selection gone", lines, none},
                        {"selection kept", lines, lines},
                        {"selection moved with its lines", lines, moved},
                        {"selection moved in another colour", lines, moved, 0x00FF00}};
  for (bool inserted : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + (inserted ? ", a line inserted" : ", a line removed");
      memo->SetText(text);
      memo->SelBackColor = clHighlight;
      memo->SetHasSelection(c.before.on);
      memo->SetSelectionRange(c.before.begX, c.before.begY, c.before.endX, c.before.endY);
      memo->Invalidate();
      Repaint();
      TCustomMemoEx::TRepaint repaint(*memo);
      const int offset = memo->Lines().ParagraphStartOffset(2);
      memo->ReplaceTextQuiet(offset, inserted ? 0 : 8, inserted ? "new\r\n" : "");
      TSelection after = memo->Selection();
      after.Active = c.after.on;
      after.BegX = c.after.begX, after.BegY = c.after.begY;
      after.EndX = c.after.endX, after.EndY = c.after.endY;
      memo->PutSelection(after);
      memo->SelBackColor = c.selBack;
      repaint.Changed();
      ExpectWholeRepaintPixels(what);
    }
  }
}

TEST_F(PaintTest, NothingIsPaintedWhileUpdating) {
  Show("old");
  memo->BeginUpdate();
  memo->Lines().PutLineTextQuiet(0, "new text");
  memo->PaintLine(0, -1, -1);
  InvalidateRect(memo->Handle(), nullptr, FALSE);
  Repaint();
  EXPECT_EQ(Background(4, 0), Rgb(memo->Color())) << "the old picture stays";
  memo->EndUpdate();
  Repaint();
  EXPECT_EQ(Background(4, 0), GetSysColor(COLOR_WINDOW));
}

// A theme change reaches the editor through its form: it repaints everything, and the
// system colours it paints with (the text's default background and its own Color
// clWindow after the end of each line) take the new value together.
TEST_F(PaintTest, AThemeChangeRepaintsInTheNewSystemColoursThroughout) {
  ASSERT_EQ(memo->Color(), clWindow);
  Show("abc\r\nde");
  const COLORREF changed = GetSysColor(COLOR_WINDOW) ^ 0x00303030;
  SystemColorChange change(COLOR_WINDOW, changed);  // the system tells the form
  Repaint();
  EXPECT_EQ(Background(0, 0), changed) << "behind the text";
  EXPECT_EQ(Background(5, 0), changed) << "after the end of the line";
  EXPECT_EQ(Background(0, 4), changed) << "below the last line";
  EXPECT_EQ(Pixel(memo->GutterWidth() + 2, 3), changed) << "the one-pixel column at TextLeft";
}

// A handler that shrinks or empties the attribute array: the painter still reads one
// entry per position, and the removed ones are painted with the default attribute.
TEST_F(PaintTest, AHandlerThatShrinksTheAttributesLeavesTheRestInTheDefaults) {
  struct Case {
    const char* name;
    size_t keep;  // entries the handler leaves (after colouring all of them red)
  };
  const Case cases[] = {{"emptied", 0}, {"shrunk to two", 2}};
  const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memo->OnGetLineAttr = [keep = c.keep](TObject*, const std::string&, int, const TSelAttrs&,
                                          TLineAttrs& attrs) {
      for (TCharAttr& attr : attrs) attr.BackColor = 0x0000FF;
      attrs.resize(keep);
      if (keep == 0) TLineAttrs().swap(attrs);  // its storage goes as well
    };
    Show("abcdefgh\r\nxyz");
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col) {
        const bool kept = static_cast<size_t>(col) < c.keep;
        EXPECT_EQ(Background(col, row), kept ? Rgb(0x0000FF) : window) << col << "," << row;
        EXPECT_TRUE(CellHas(col, row, text)) << col << "," << row;
      }
    EXPECT_EQ(Background(7, 0), window);
  }
  memo->OnGetLineAttr = nullptr;
}

// One paragraph of more than 64 KB, wrapped, shown from its middle with a selection over
// several of its lines: the painter looks at the painted columns only when nothing asks for
// the paragraph's attributes, and asks a handler once per paint for all the lines of it.
class LongParagraphPaintTest : public PaintTest {
 protected:
  void SetUp() override {
    PaintTest::SetUp();
    memo->SetWordWrap(true);
    memo->SetRightMargin(30);
    std::string text;
    for (int i = 0; text.size() < 100000; ++i)
      text += std::string(2 + i % 8, static_cast<char>('a' + i % 26)) + ' ';
    Show(text);
    top = memo->Lines().VisualLineCount() / 2;
    memo->ScrollTo(0, top);
    memo->SetSelectionRange(7, top + 2, 4, top + 5);
    memo->SetHasSelection(true);
    memo->Invalidate();
    Repaint();
  }
  int top = 0;
};

TEST_F(LongParagraphPaintTest, AHandlerThatKeepsTheDefaultsChangesNoPixelAndIsAskedOncePerPaint) {
  const std::vector<uint32_t> own = ClientPixels();
  int calls = 0;
  size_t length = 0;
  memo->OnGetLineAttr = [&](TObject*, const std::string& line, int, const TSelAttrs&, TLineAttrs&) {
    ++calls;
    length = line.size();
  };
  memo->Invalidate();
  Repaint();
  EXPECT_EQ(ClientPixels(), own);
  EXPECT_EQ(calls, 1) << "one paragraph on screen";
  EXPECT_EQ(length, static_cast<size_t>(memo->Lines().ParagraphLength(0))) << "the whole paragraph";
  memo->OnGetLineAttr = nullptr;
}

TEST_F(LongParagraphPaintTest, TypingShowsWhatAWholeRepaintShows) {
  // Without a handler a keystroke paints only the lines it rewrote: the words it pushes on
  // to the lines below and those that move up must still show, and nothing else may change.
  memo->SetHasSelection(false);
  memo->Invalidate();
  Repaint();
  struct Case {
    const char* name;
    int x, row;
    std::string typed;
  };
  const Case cases[] = {{"letters in a word push words on", 4, 3, std::string(14, 'x')},
                        {"blanks at a line's start", 0, 6, "   "},
                        {"a blank in a long word lets its end move up", 8, 9, " "},
                        {"letters on the last row", 2, memo->VisibleLineCount - 1, "yyyyyyyy"}};
  for (const Case& c : cases) {
    memo->JumpTo(c.x, top + c.row);
    for (char ch : c.typed) {
      SendMessageA(memo->Handle(), WM_CHAR, static_cast<unsigned char>(ch), 0);
      ExpectWholeRepaintPixels(c.name);
    }
  }
}

TEST_F(LongParagraphPaintTest, EveryLineShowsTheAttributesOfItsOwnPositions) {
  // A colour per position of the paragraph: each line must take them from its own start on.
  const auto colorAt = [](size_t p) -> TColor {
    return p % 3 == 0 ? 0x0000FF : p % 3 == 1 ? 0xFF0000 : 0x00FFFF;
  };
  memo->OnGetLineAttr = [&](TObject*, const std::string&, int, const TSelAttrs&, TLineAttrs& attrs) {
    for (size_t p = 0; p < attrs.size(); ++p) attrs[p].BackColor = colorAt(p);
  };
  memo->SetHasSelection(false);
  memo->Invalidate();
  Repaint();
  for (int row = 0; row < memo->VisibleLineCount; ++row) {
    const int start = memo->Lines().CaretToParagraphPos(0, top + row).X;
    for (int col = 0; col < 20; ++col)
      ASSERT_EQ(Background(col, row), Rgb(colorAt(static_cast<size_t>(start + col)))) << col << "," << row;
  }
  memo->OnGetLineAttr = nullptr;
}

}  // namespace
