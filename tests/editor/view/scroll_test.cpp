// The scroll-bar objects and the ranges the editor gives them.
#include "editor/view/scroll_bar.h"
#include "tests/editor/editor_fixture.h"

namespace {

class ScrollRangeTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetWordWrap(false);
    // 69 whole columns and 23 whole lines, the scroll bars beside them.
    SetClientSize(2 + 69 * memo->CellWidth + 1, 23 * memo->CellHeight);
    ASSERT_EQ(memo->VisibleColCount, 69);
    ASSERT_EQ(memo->VisibleLineCount, 23);
  }
  static std::string LinesOf(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "line\r\n";
    return text;
  }
  SCROLLINFO Info(int bar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(memo->Handle(), bar, &info);
    return info;
  }
};

TEST_F(ScrollRangeTest, ShortTextLeavesTheVerticalBarEmptyAndDisabled) {
  memo->SetText(LinesOf(10));
  EXPECT_EQ(memo->VertScrollBar->Min, 0);
  EXPECT_EQ(memo->VertScrollBar->Max, 0);
  EXPECT_EQ(Info(SB_VERT).nMax, 0);
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &bar);
  EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "it stays visible";
  EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) << "and disabled";
}

TEST_F(ScrollRangeTest, LongTextEndsTheRangeAtTheLastFullWindow) {
  memo->SetText(LinesOf(100));
  EXPECT_EQ(memo->VertScrollBar->Max, 77);
  EXPECT_EQ(memo->VertScrollBar->LargeChange, 23);
  EXPECT_EQ(Info(SB_VERT).nMax, 77);
  for (int want : {23, 46, 69, 77, 77}) {
    SendMessageA(memo->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(memo->VertScrollBar->Position, want);
    EXPECT_EQ(memo->TopLine, want);
    EXPECT_EQ(Info(SB_VERT).nPos, want);
  }
}

// Inside an update the bar's window waits like the view and takes its place when the
// update ends, also when that end comes inside a hold of the counter.
TEST_F(ScrollRangeTest, InsideAnUpdateTheBarWaitsForItsEnd) {
  memo->SetText(LinesOf(100));
  memo->BeginUpdate();
  memo->PlaceCaret(0, 60);
  EXPECT_EQ(memo->TopLine, 38);
  EXPECT_EQ(Info(SB_VERT).nPos, 0) << "not drawn yet";
  memo->EndUpdate();
  EXPECT_EQ(Info(SB_VERT).nPos, 38);

  {
    THoldCount::TScope hold(memo->QuietHolds());  // as the line store's quiet setters take it
    memo->BeginUpdate();
    memo->PlaceCaret(0, 0);
    memo->EndUpdate();
    EXPECT_EQ(Info(SB_VERT).nPos, 0);
  }
  // Without an update the bar moves at once.
  memo->PlaceCaret(0, 99);
  EXPECT_EQ(Info(SB_VERT).nPos, memo->TopLine);
}

TEST_F(ScrollRangeTest, WrappedTextRangesOverTheRightMargin) {
  memo->SetWordWrap(true);
  memo->SetText(LinesOf(3));
  EXPECT_EQ(memo->HorzScrollBar->Max, 80);
  EXPECT_EQ(memo->HorzScrollBar->LargeChange, 69);
}

TEST_F(ScrollRangeTest, ThumbDragTakesTheTrackPositionAndEndScrollOnlyReports) {
  memo->SetText(LinesOf(100));
  std::vector<int> codes;
  auto handler = memo->VertScrollBar->ScrollHandler;
  memo->VertScrollBar->ScrollHandler = [&](TObject* sender, uint8_t code, int& pos) {
    codes.push_back(code);
    handler(sender, code, pos);
  };
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = 40;
  SetScrollInfo(memo->Handle(), SB_VERT, &info, FALSE);
  SendMessageA(memo->Handle(), WM_VSCROLL, SB_THUMBTRACK, 0);
  EXPECT_EQ(memo->VertScrollBar->Position, 40);
  EXPECT_EQ(memo->TopLine, 40);
  SendMessageA(memo->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_EQ(memo->VertScrollBar->Position, 40);
  EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_ENDSCROLL}));
}

// The bar's Top and Bottom (its context menu's entries) take the view along: the bar and
// the view never disagree about where the view stands.
TEST_F(ScrollRangeTest, TopAndBottomMoveTheViewWithTheBar) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(300, 'x') + "\r\n";
  memo->SetText(text);
  struct Case {
    UINT message;
    int code;
    int wantPosition;
  };
  const int horzMax = memo->ColumnCapacity;
  const Case cases[] = {
      {WM_VSCROLL, SB_BOTTOM, 77},
      {WM_VSCROLL, SB_TOP, 0},
      {WM_HSCROLL, SB_BOTTOM, horzMax},
      {WM_HSCROLL, SB_TOP, 0},
  };
  for (const Case& c : cases) {
    const bool vertical = c.message == WM_VSCROLL;
    SCOPED_TRACE((vertical ? "vertical, code " : "horizontal, code ") + std::to_string(c.code));
    SendMessageA(memo->Handle(), c.message, static_cast<WPARAM>(c.code), 0);
    TControlScrollBar& bar = vertical ? *memo->VertScrollBar : *memo->HorzScrollBar;
    EXPECT_EQ(bar.Position, c.wantPosition);
    EXPECT_EQ(vertical ? memo->TopLine : memo->LeftCol, c.wantPosition);
    EXPECT_EQ(Info(vertical ? SB_VERT : SB_HORZ).nPos, c.wantPosition);
  }
}

// A view moved past the end of a range (below the text with CursorBeyondEOF) leaves the bar
// at its end; every move tells OnScroll, also one that only stores the position during an
// update.
TEST_F(ScrollRangeTest, ViewMayStandPastTheBarsEndAndEveryMoveTellsOnScroll) {
  memo->SetText(LinesOf(100));
  int scrolls = 0;
  memo->OnScroll = [&](TObject*) { ++scrolls; };
  memo->ScrollTo(0, 90);
  EXPECT_EQ(memo->TopLine, 90);
  EXPECT_EQ(memo->VertScrollBar->Position, 77);
  EXPECT_EQ(Info(SB_VERT).nPos, 77);
  EXPECT_EQ(memo->LastVisibleLine, 90 + 22);
  EXPECT_EQ(scrolls, 1);
  memo->ScrollTo(0, 90);
  EXPECT_EQ(scrolls, 1) << "no move, no event";
  memo->BeginUpdate();
  memo->ScrollTo(5, 10);
  EXPECT_EQ(memo->LeftCol, 5);
  EXPECT_EQ(memo->TopLine, 10);
  EXPECT_EQ(memo->LastVisibleCol, 5 + 68);
  EXPECT_EQ(scrolls, 3) << "both directions, while updating too";
  memo->EndUpdate();
}

TEST(ControlScrollBar, SetValueValidatesAndClamps) {
  TControlScrollBar bar;
  bar.SetValue(1, 50);
  bar.SetValue(2, 40);
  bar.SetValue(1, 30);
  EXPECT_EQ(bar.Position, 30) << "a lower Max pulls Position down";
  bar.SetValue(2, -5);
  EXPECT_EQ(bar.Position, 0);
  try {
    bar.SetValue(0, 31);
    FAIL() << "Min above Max must raise";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Scrollbar property out of range");
  }
  EXPECT_EQ(bar.Min, 31) << "the field keeps its new value";
}

TEST(ControlScrollBar, ScrollCodesMoveByTheirStepsWithinTheRange) {
  TControlScrollBar bar;
  bar.SetValue(1, 100);
  bar.SmallChange = 2;
  bar.LargeChange = 30;
  std::vector<std::pair<int, int>> reported;  // code, Pos before the change is stored
  bar.ScrollHandler = [&](TObject*, uint8_t code, int& pos) { reported.push_back({code, pos}); };
  struct Step {
    int code, want;
  };
  const Step steps[] = {{SB_LINEDOWN, 2}, {SB_PAGEDOWN, 32}, {SB_BOTTOM, 100}, {SB_LINEDOWN, 100},
                        {SB_PAGEUP, 70},  {SB_LINEUP, 68},   {SB_TOP, 0},      {SB_LINEUP, 0}};
  for (const Step& s : steps) {
    const int before = bar.Position;
    bar.ScrollHandler = [&](TObject*, uint8_t code, int& pos) {
      EXPECT_EQ(bar.Position, before) << "reported before the position changes";
      reported.push_back({code, pos});
    };
    bar.ScrollMessage(TMessage{WM_VSCROLL, static_cast<WPARAM>(s.code), 0, 0});
    EXPECT_EQ(bar.Position, s.want) << "code " << s.code;
  }
  EXPECT_EQ(reported.size(), std::size(steps));
  // The handler may change the new position.
  bar.ScrollHandler = [](TObject*, uint8_t, int& pos) { pos = 55; };
  bar.ScrollMessage(TMessage{WM_VSCROLL, SB_LINEDOWN, 0, 0});
  EXPECT_EQ(bar.Position, 55);
}

}  // namespace
