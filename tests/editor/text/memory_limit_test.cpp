// The store at the memory limit: after any change, the lookups that undo, caret moves and
// painting rest on find their way with no memory at all, and deleting a large part of the
// text (an undone paste) takes no allocation that grows with what it deletes.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/document.h"
#include "editor/text/editor_strings.h"
#include "store_check.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/large_inserts.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

namespace {

// Paragraph I of a text in which every seventh paragraph wraps.
std::string ParagraphText(int I) {
  std::string text = "line " + std::to_string(I);
  if (I % 7 == 3)
    for (int w = 0; w < 30; ++w) text += " word" + std::to_string(w);
  return text;
}

void LookUp(const TEditorStrings& store, const std::vector<Reference::Line>& lines,
            const std::vector<int>& starts, const std::vector<int>& firstLines, std::string& mismatch);

// Every lookup the editor makes between its changes, checked against the reference with
// every allocation failing. Returns the first mismatch, or an empty string.
std::string LookUpEverythingWithoutMemory(const TEditorStrings& store, const Reference& ref) {
  const std::vector<Reference::Line> lines = ref.Lines();
  std::vector<int> starts;
  int offset = 0;
  for (const std::string& p : ref.paragraphs) {
    starts.push_back(offset);
    offset += static_cast<int>(p.size()) + 2;
  }
  std::vector<int> firstLines(ref.paragraphs.size(), -1);
  for (size_t y = 0; y < lines.size(); ++y)
    if (lines[y].piece == 0) firstLines[static_cast<size_t>(lines[y].paragraph)] = static_cast<int>(y);
  std::string mismatch;
  failing_allocator::FailAbove(0);
  bool ranOut = false;
  try {
    LookUp(store, lines, starts, firstLines, mismatch);
  } catch (const std::bad_alloc&) {
    ranOut = true;
  }
  failing_allocator::Disarm();
  if (ranOut) mismatch = "a lookup ran out of memory";
  if (failing_allocator::Failed() && mismatch.empty()) mismatch = "a lookup asked for memory";
  return mismatch;
}

void LookUp(const TEditorStrings& store, const std::vector<Reference::Line>& lines,
            const std::vector<int>& starts, const std::vector<int>& firstLines, std::string& mismatch) {
  // Every seventh line and paragraph (a few hundred lookups, all over the text).
  for (size_t y = 0; y < lines.size() && mismatch.empty(); y += 7) {
    const Reference::Line& line = lines[y];
    const int Y = static_cast<int>(y);
    const TLineLocation at = store.LocateLine(Y);
    const TLineView view = store.GetLineView(Y);
    const TParagraphPos pos = store.CaretToParagraphPos(2, Y);
    const TCaretPos caret = store.ParagraphPosToCaret(line.paragraph, line.start + 1);
    int x = 0, ry = 0;
    Reference::PosToCaret(lines, line.paragraph, line.start + 1, x, ry);
    if (at.Paragraph != line.paragraph || at.Piece != line.piece || view.Text != line.text ||
        pos.X != line.start + 2 || caret.X != x || caret.Y != ry)
      mismatch = "visual line " + std::to_string(y);
  }
  for (size_t i = 0; i < starts.size() && mismatch.empty(); i += 7) {
    const int p = static_cast<int>(i);
    if (store.ParagraphStartOffset(p) != starts[i] || store.ParagraphAtOffset(starts[i]) != p ||
        store.ParagraphFirstLine(p) != firstLines[i] || store.GetParagraph(p).FirstLine != firstLines[i])
      mismatch = "paragraph " + std::to_string(i);
  }
}

// Each change that reshapes the blocks (new blocks, blocks split, merged or gone) leaves
// the block index to be rebuilt by the next lookup: that needs no memory, whatever the
// change was and however large the text.
TEST(StoreAtTheMemoryLimit, LookupsAfterAChangeNeedNoMemory) {
  TRecordingEditor ed;
  TEditorStrings& store = ed.Lines;
  store.SetBlockLimits(16, 256);
  Reference ref;
  for (int i = 0; i < 3000; ++i) ref.paragraphs.push_back(ParagraphText(i));
  store.SetTextStr(ref.Text());
  std::vector<std::string> pasted;
  for (int i = 0; i < 400; ++i) pasted.push_back(ParagraphText(5000 + i));
  const std::vector<std::string_view> pastedViews(pasted.begin(), pasted.end());
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void()> onReference;
  };
  const Case cases[] = {
      {"a whole-text assignment", [&] { store.SetTextStr(ref.Text()); }, [] {}},
      {"400 paragraphs inserted", [&] { store.InsertParagraphs(1234, pastedViews); },
       [&] { ref.paragraphs.insert(ref.paragraphs.begin() + 1234, pasted.begin(), pasted.end()); }},
      {"the same deleted", [&] { store.DeleteParagraphs(1234, 400); },
       [&] { ref.paragraphs.erase(ref.paragraphs.begin() + 1234, ref.paragraphs.begin() + 1634); }},
      {"a paragraph put that splits its block", [&] { store.Put(40, std::string(600, 'x')); },
       [&] { ref.paragraphs[40] = std::string(600, 'x'); }},
      {"the paragraph emptied, its block merged", [&] { store.Put(40, ""); },
       [&] { ref.paragraphs[40] = ""; }},
      {"a paragraph split", [&] { store.SplitParagraph(2000, 3); },
       [&] {
         ref.paragraphs.insert(ref.paragraphs.begin() + 2001, ref.paragraphs[2000].substr(3));
         ref.paragraphs[2000].resize(3);
       }},
      {"paragraphs across blocks joined",
       [&] { ReplaceText(store, store.ParagraphStartOffset(100) + 2, 3000, ""); },
       [&] {
         int start = 0;
         for (int i = 0; i < 100; ++i)
           start += static_cast<int>(ref.paragraphs[static_cast<size_t>(i)].size()) + 2;
         ref.Replace(start + 2, 3000, "");
       }},
      {"a re-wrap at another margin",
       [&] {
         ed.RightMargin = 30;
         store.WrapAll();
       },
       [&] { ref.margin = 30; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    c.onReference();
    // The lookups come first: the checks below would rebuild the index with memory.
    EXPECT_EQ(LookUpEverythingWithoutMemory(store, ref), "");
    ASSERT_EQ(store.Text(), ref.Text());
    ASSERT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
  }
}

// Undoing a paste deletes what it inserted: a deletion of megabytes, inside one paragraph or
// across many, takes no allocation larger than a small bound (no copy of what goes, nor of
// the paragraphs it leaves).
TEST(StoreAtTheMemoryLimit, DeletingALargePartOfTheTextNeedsOnlySmallAllocations) {
  constexpr size_t kBound = 16 * 1024;
  for (const TLargeInsert& c : LargeInserts(4000000)) {
    SCOPED_TRACE(c.Name);
    TRecordingEditor ed;
    TEditorStrings& store = ed.Lines;
    const std::string before = "first line\r\nsecond line of the text\r\nthird\r\n";
    store.SetTextStr(before);
    const int at = store.ParagraphStartOffset(1) + 7;
    ReplaceText(store, at, 0, c.Text);
    ASSERT_EQ(store.GetTextLength(), static_cast<int>(before.size() + c.Text.size()));
    failing_allocator::FailAbove(kBound);
    EXPECT_NO_THROW(ReplaceText(store, at, static_cast<int>(c.Text.size()), ""));
    failing_allocator::Disarm();
    EXPECT_LE(failing_allocator::Largest(), kBound);
    EXPECT_EQ(store.Text(), before);
    EXPECT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
  }
}

}  // namespace
