// The selection model: the anchor rule, the undo records, and which lines repaint.
#include <vector>

#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/selection.h"
#include "tests/support/undo_kinds.h"

namespace {

// Records the visual lines the painter attributes, i.e. the lines it repaints.
class TPaintRecordingMemo : public TMemoEx {
 public:
  using TMemoEx::TMemoEx;
  std::vector<int> Painted;
  bool HasCustomLineAttrs() const override { return true; }
  void GetLineAttrs(int ParagraphIndex, int Line, int LineStart, int LineLength, int FromCol, int ToCol,
                    const std::string& ParagraphText, TLineAttrs& Attrs) override {
    Painted.push_back(Line);
    TMemoEx::GetLineAttrs(ParagraphIndex, Line, LineStart, LineLength, FromCol, ToCol, ParagraphText, Attrs);
  }
};

class SelectionTest : public EditorFixture {
 protected:
  std::unique_ptr<TMemoEx> MakeEditor() override { return std::make_unique<TPaintRecordingMemo>(form.get()); }
  void SetUp() override {
    EditorFixture::SetUp();
    std::string text;
    for (int i = 0; i < 20; ++i) text.append("line number ").append(std::to_string(i)).append("\r\n");
    memo->SetText(text);
    memo->OnSelectionChange = [this](TObject*) { ++selectionChanges; };
    Repaint();
    painted().clear();
  }
  std::vector<int>& painted() { return static_cast<TPaintRecordingMemo&>(*memo).Painted; }
  Sel Selection() const { return SelectionOf(*memo); }
  int selectionChanges = 0;
};

TEST_F(SelectionTest, FirstSelectToAnchorsAnEmptySelectionSilently) {
  const int records = memo->UndoBuffer().Count();
  memo->SelectTo(-3, 4);
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(Selection(), (Sel{0, 4, 0, 4})) << "negative values are raised to 0";
  EXPECT_EQ(memo->SelAnchorX, 0);
  EXPECT_EQ(memo->SelAnchorY, 4);
  EXPECT_EQ(memo->UndoBuffer().Count(), records) << "no undo record";
  EXPECT_EQ(selectionChanges, 0) << "no notification";
  EXPECT_TRUE(painted().empty()) << "nothing to repaint";
}

TEST_F(SelectionTest, FreeEndFollowsThePointAndTheAnchorStays) {
  memo->SelectTo(5, 3);
  struct Case {
    int x, y;
    Sel want;
  };
  const Case cases[] = {
      {8, 3, {5, 3, 8, 3}},    // right of the anchor on its line
      {2, 3, {2, 3, 5, 3}},    // left of it: begin and end swap
      {5, 3, {5, 3, 5, 3}},    // on it: empty
      {9, 1, {9, 1, 5, 3}},    // a line above
      {0, 6, {5, 3, 0, 6}},    // a line below, left of the anchor's column
      {-4, -2, {0, 0, 5, 3}},  // negative: raised to 0
  };
  for (const Case& c : cases) {
    const Sel before = Selection();
    const int records = memo->UndoBuffer().Count();
    const int changes = selectionChanges;
    memo->PlaceCaret(1, 1);
    memo->SelectTo(c.x, c.y);
    EXPECT_EQ(Selection(), c.want) << c.x << "," << c.y;
    EXPECT_EQ(selectionChanges, changes + 1);
    ASSERT_EQ(memo->UndoBuffer().Count(), records + 1);
    // The record holds the caret and the selection as they were.
    const auto* record = dynamic_cast<const TSelectUndo*>(memo->UndoBuffer().Items(records));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Kind, TUndoKind::TSelectUndo);
    EXPECT_EQ(
        (Sel{record->Selection.BegX, record->Selection.BegY, record->Selection.EndX, record->Selection.EndY}),
        before);
    EXPECT_EQ(record->CaretX, 1);
    EXPECT_EQ(record->CaretY, 1);
    EXPECT_EQ(memo->PrevSelBegX, before.begX);
    EXPECT_EQ(memo->PrevSelEndX, before.endX);
  }
}

TEST_F(SelectionTest, SelectToRepaintsOnlyTheLinesBetweenTheOldAndTheNewEnds) {
  memo->SelectTo(2, 5);
  struct Case {
    int x, y;
    std::vector<int> lines;  // begin's span first, then the end's
  };
  const Case cases[] = {
      {4, 8, {5, 6, 7, 8}},           // the end leaves the anchor
      {1, 7, {7, 8}},                 // the end comes back one line
      {9, 7, {7}},                    // the end moves within its line
      {0, 2, {2, 3, 4, 5, 5, 6, 7}},  // over the anchor: both ends move
      {0, 2, {}},                     // no change: nothing repainted
  };
  for (const Case& c : cases) {
    painted().clear();
    memo->SelectTo(c.x, c.y);
    EXPECT_EQ(painted(), c.lines) << c.x << "," << c.y;
  }
  // The span that a later removal repaints covers the previous and the current lines.
  EXPECT_EQ(memo->RepaintFromLine, 2);
  EXPECT_EQ(memo->RepaintToLine, 5);
}

TEST_F(SelectionTest, InsideACompoundGroupOrAnUpdateNothingIsRepainted) {
  memo->SelectTo(2, 5);
  memo->BeginCompound();
  memo->SelectTo(4, 9);
  EXPECT_TRUE(painted().empty());
  EXPECT_EQ(selectionChanges, 0) << "a compound group notifies at its end";
  EXPECT_EQ(Selection(), (Sel{2, 5, 4, 9}));
  EXPECT_EQ(memo->RepaintToLine, 9) << "the span still grows";
  memo->EndCompound();

  memo->BeginUpdate();
  memo->SelectTo(0, 11);
  EXPECT_TRUE(painted().empty());
  EXPECT_EQ(selectionChanges, 1);
  memo->EndUpdate();
}

TEST_F(SelectionTest, ClearSelectionRecordsTheSelectionAndRepaintsItsSpan) {
  memo->SelectTo(3, 4);
  memo->SelectTo(6, 9);
  memo->SelectTo(1, 6);  // span: the previous end line 9 and the current lines
  painted().clear();
  selectionChanges = 0;
  memo->PlaceCaret(1, 6);
  const int records = memo->UndoBuffer().Count();
  memo->ClearSelection();
  EXPECT_FALSE(memo->HasSelection);
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_EQ(painted(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(memo->UndoBuffer().Count(), records + 1);
  const TUndo* record = memo->UndoBuffer().Items(records);
  ASSERT_EQ(record->Kind, TUndoKind::TUnselectUndo);
  const auto& unselect = dynamic_cast<const TSelectUndo&>(*record);
  EXPECT_EQ((Sel{unselect.Selection.BegX, unselect.Selection.BegY, unselect.Selection.EndX,
                 unselect.Selection.EndY}),
            (Sel{3, 4, 1, 6}));
  EXPECT_EQ(unselect.CaretX, 1);
  EXPECT_EQ(unselect.CaretY, 6);

  painted().clear();
  memo->ClearSelection();
  EXPECT_TRUE(painted().empty()) << "without a selection nothing happens";
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_EQ(memo->UndoBuffer().Count(), records + 1);
}

TEST_F(SelectionTest, SelectionAppearsAndVanishesOnScreenAtOnce) {
  const COLORREF selected = Rgb(memo->SelBackColor);
  memo->SelectTo(2, 1);
  memo->SelectTo(5, 1);
  // Painted straight away, not on a later paint message.
  for (int col = 2; col < 5; ++col) EXPECT_TRUE(CellHas(col, 1, selected)) << "column " << col;
  EXPECT_FALSE(CellHas(5, 1, selected)) << "the end is exclusive";
  EXPECT_FALSE(CellHas(1, 1, selected));
  memo->ClearSelection();
  for (int col = 2; col < 5; ++col) EXPECT_FALSE(CellHas(col, 1, selected)) << "column " << col;
}

TEST_F(SelectionTest, ClearingASelectionPutBackByUndoRepaintsItsLines) {
  memo->SelectTo(0, 10);
  memo->SelectTo(4, 2);   // (4,2)-(0,10)
  memo->MoveCaret(9, 9);  // a caret record ends the run of selection records
  memo->SelectTo(0, 11);
  memo->SelectTo(4, 11);      // (0,10)-(4,11): the span forgot lines 2 to 9
  memo->UndoBuffer().Undo();  // back to (4,2)-(0,10)
  ASSERT_EQ(Selection(), (Sel{4, 2, 0, 10}));
  memo->Invalidate();
  Repaint();
  const COLORREF selected = Rgb(memo->SelBackColor);
  ASSERT_TRUE(CellHas(4, 2, selected));
  memo->ClearSelection();
  for (int row = 2; row < 10; ++row) EXPECT_FALSE(CellHas(4, row, selected)) << "row " << row;
}

}  // namespace
