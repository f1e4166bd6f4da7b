// Undo and the editor's lookups at the memory limit, through real keys: undoing a large
// insert takes only small allocations, and after a change the lookups, Ctrl+Z, a caret move
// and painting need no memory that grows with the text.
#include <string>
#include <vector>

#include "platform/scope_guard.h"
#include "tests/editor/edit/command_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/large_inserts.h"

namespace {

class EditUndoMemoryTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    Application->OnException = [this](TObject*, const std::exception& E) {
      failing_allocator::TPause pause;
      errors.push_back(E.what());
    };
  }
  void TearDown() override {
    failing_allocator::Disarm();
    Application->OnException = nullptr;
    CommandFixture::TearDown();
  }
  // Ctrl+Z with every allocation above Bound failing; the largest one asked for.
  size_t UndoWithAllocationsUpTo(size_t Bound) {
    KeyInput keys;
    keys.Press('Z', true);
    failing_allocator::FailAbove(Bound);
    Send(keys);
    failing_allocator::Disarm();
    return failing_allocator::Largest();
  }
  void ExpectCaretAt(int X, int Y) {
    EXPECT_EQ(memo->CaretX, X);
    EXPECT_EQ(memo->CaretY, Y);
  }
  std::vector<std::string> errors;
};

// An insert of megabytes is undone with no allocation beyond a small bound: the record
// holds only the insert's length, and the store deletes it where it lies without copying
// what goes or the paragraphs around it.
TEST_F(EditUndoMemoryTest, UndoingALargeInsertTakesOnlySmallAllocations) {
  constexpr size_t kBound = 64 * 1024;
  for (const TLargeInsert& c : LargeInserts(8000000)) {
    SCOPED_TRACE(c.Name);
    memo->SetText("first line\r\nsecond line of the text\r\nthird");
    const std::string before = memo->Text();
    Caret(7, 1);
    memo->InsertTextAtCaret(c.Text);
    ASSERT_EQ(memo->Lines().GetTextLength(), static_cast<int>(before.size() + c.Text.size()));
    Repaint();
    EXPECT_LE(UndoWithAllocationsUpTo(kBound), kBound);
    EXPECT_EQ(errors, std::vector<std::string>());
    EXPECT_EQ(memo->Text(), before);
    ExpectCaretAt(7, 1);
    errors.clear();
  }
}

// A paste adds blocks to the store and Ctrl+Z takes them away again, each time leaving the
// store's block index to be rebuilt by the next lookup. At the limit (no allocation above a
// few kilobytes is met) that rebuild needs none: Ctrl+Z, the lookups after it, a caret move
// and the paint all work, and the window shows what it shows with memory.
TEST_F(EditUndoMemoryTest, AfterAChangeAtTheLimitLookupsUndoCaretMovesAndPaintingWork) {
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    text += "paragraph " + std::to_string(i);
    if (i % 9 == 4) text += " that is long enough to wrap at the right margin of the editor, once or twice";
    text += "\r\n";
  }
  memo->SetText(text);
  const std::string before = memo->Text();
  std::string pasted;
  for (int i = 0; i < 3000; ++i) pasted += "pasted " + std::to_string(i) + "\r\n";
  Caret(0, 3);
  memo->InsertTextAtCaret(pasted);
  Repaint();
  constexpr size_t kBound = 4096;
  // Ctrl+Z of the paste, at the limit.
  EXPECT_LE(UndoWithAllocationsUpTo(kBound), kBound);
  EXPECT_EQ(errors, std::vector<std::string>());
  // The lookups, a caret move and a paint, still at the limit, before anything rebuilds the
  // index with memory.
  failing_allocator::FailAbove(kBound);
  const TLineLocation located = memo->Lines().LocateLine(40000);
  const int offset = memo->Lines().ParagraphStartOffset(30000);
  const int paragraph = memo->Lines().ParagraphAtOffset(offset);
  const TCaretPos caret = memo->Lines().ParagraphPosToCaret(29999, 3);
  memo->PlaceCaret(0, 35000);
  Keys(VK_DOWN);
  memo->Invalidate();
  Repaint();
  failing_allocator::Disarm();
  const std::vector<uint32_t> shown = ClientPixels();
  EXPECT_LE(failing_allocator::Largest(), kBound);
  EXPECT_EQ(errors, std::vector<std::string>());
  EXPECT_EQ(memo->Text(), before);
  const TLineLocation expected = memo->Lines().LocateLine(40000);
  EXPECT_EQ(located.Paragraph, expected.Paragraph);
  EXPECT_EQ(located.Piece, expected.Piece);
  EXPECT_EQ(paragraph, 30000);
  EXPECT_EQ(caret.Y, memo->Lines().ParagraphFirstLine(29999));
  EXPECT_EQ(caret.X, 3);
  ExpectCaretAt(0, 35001);
  memo->Invalidate();
  Repaint();
  EXPECT_EQ(ClientPixels(), shown) << "the paint at the limit shows what a paint with memory shows";
}

}  // namespace
