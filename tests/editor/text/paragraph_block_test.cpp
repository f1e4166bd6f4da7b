// The store's block layout seen from outside: block edges, a paragraph longer than a block,
// emptying and refilling blocks, many edits in one block, and a block's own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "editor/text/paragraph_block.h"
#include "store_check.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

namespace {

// Every lookup of the store against the plain reference: texts, lines, offsets both ways.
::testing::AssertionResult AgreesWith(const TEditorStrings& store, const Reference& ref) {
  if (store.Text() != ref.Text()) return ::testing::AssertionFailure() << "Text differs";
  if (!StoreInvariants(store, ref.wordWrap, ref.margin))
    return StoreInvariants(store, ref.wordWrap, ref.margin);
  const std::vector<Reference::Line> lines = ref.Lines();
  if (store.VisualLineCount() != static_cast<int>(lines.size()))
    return ::testing::AssertionFailure() << "VisualLineCount " << store.VisualLineCount();
  for (int y = 0; y < static_cast<int>(lines.size()); ++y) {
    const Reference::Line& line = lines[static_cast<size_t>(y)];
    const TLineLocation at = store.LocateLine(y);
    if (at.Paragraph != line.paragraph || at.Piece != line.piece || store.GetLineText(y) != line.text)
      return ::testing::AssertionFailure() << "line " << y;
    const TCaretPos end =
        store.ParagraphPosToCaret(line.paragraph, line.start + static_cast<int>(line.text.size()));
    if (end.Y != y || end.X != static_cast<int>(line.text.size()))
      return ::testing::AssertionFailure() << "ParagraphPosToCaret at the end of line " << y;
  }
  int offset = 0;
  for (int i = 0; i < static_cast<int>(ref.paragraphs.size()); ++i) {
    const int length = static_cast<int>(ref.paragraphs[static_cast<size_t>(i)].size());
    if (store.ParagraphStartOffset(i) != offset) return ::testing::AssertionFailure() << "start of " << i;
    if (store.ParagraphAtOffset(offset) != i || store.ParagraphAtOffset(offset + length) != i)
      return ::testing::AssertionFailure() << "ParagraphAtOffset in " << i;
    if (store.ParagraphLength(i) != length) return ::testing::AssertionFailure() << "length of " << i;
    offset += length + 2;
  }
  if (store.ParagraphAtOffset(offset) != store.Count())
    return ::testing::AssertionFailure() << "past the end";
  return ::testing::AssertionSuccess();
}

// Paragraphs of 0 to 300 letters and blanks, some long enough to wrap at 80.
std::string Paragraph(int i) {
  std::string s;
  const int length = (i * 37) % 301;
  for (int k = 0; k < length; ++k) s += (k % 7 == 6) ? ' ' : static_cast<char>('a' + (i + k) % 26);
  return s;
}

struct StoreBlocks : ::testing::Test {
  TRecordingEditor ed;
  TEditorStrings& store = ed.Lines;
  Reference ref;

  // Loads N paragraphs into both.
  void Load(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += Paragraph(i) + "\r\n";
    store.SetTextStr(text);
    ref.SetText(text);
  }
  void Insert(int index, const std::string& s) {
    store.Insert(index, s);
    ref.paragraphs.insert(ref.paragraphs.begin() + index, s);
    ref.objects.insert(ref.objects.begin() + index, nullptr);
  }
  void Delete(int index) {
    store.Delete(index);
    ref.paragraphs.erase(ref.paragraphs.begin() + index);
    ref.objects.erase(ref.objects.begin() + index);
  }
  void Put(int index, const std::string& s) {
    store.Put(index, s);
    ref.paragraphs[static_cast<size_t>(index)] = s;
  }
};

}  // namespace

TEST_F(StoreBlocks, EditsAtEveryBlockEdgeOfADefaultStoreKeepEveryLookup) {
  // About 150 bytes a paragraph: a few dozen blocks of the default size.
  Load(3000);
  ASSERT_TRUE(AgreesWith(store, ref));
  // Around every paragraph start of the first blocks, and far out.
  for (int i = 0; i < 400; i += 3) {
    Put(i, Paragraph(i + 1) + "x");
    Insert(i, Paragraph(i * 5));
    Delete(i + 1);
  }
  Insert(store.Count(), "at the end");
  Insert(0, "at the start");
  ASSERT_TRUE(AgreesWith(store, ref));
  // Growing one paragraph far past a block and shrinking it again.
  Put(1500, std::string(50000, 'q'));
  ASSERT_TRUE(AgreesWith(store, ref));
  Put(1500, "short");
  ASSERT_TRUE(AgreesWith(store, ref));
}

TEST_F(StoreBlocks, AParagraphLongerThanABlockSitsAmongShortOnes) {
  std::string text = "before\r\n" + std::string(20000, 'w') + " " + std::string(30000, 'v') + "\r\nafter\r\n";
  store.SetTextStr(text);
  ref.SetText(text);
  ASSERT_TRUE(AgreesWith(store, ref));
  Insert(1, "just before the long one");
  Insert(3, "just after it");
  ASSERT_TRUE(AgreesWith(store, ref));
  // A line in the middle of the long paragraph, replaced through its visual line.
  const int y = store.ParagraphFirstLine(2) + 300;
  store.PutLineText(y, "");
  const std::vector<Reference::Line> lines = ref.Lines();
  const Reference::Line& line = lines[static_cast<size_t>(y)];
  std::string& p = ref.paragraphs[2];
  p.erase(static_cast<size_t>(line.start), line.text.size());
  ASSERT_TRUE(AgreesWith(store, ref));
  ed.RightMargin = ref.margin = 7;
  store.WrapAll();
  ASSERT_TRUE(AgreesWith(store, ref));
}

TEST_F(StoreBlocks, EmptyingBlocksAndFillingThemAgainAcrossTheirEdges) {
  for (int limits : {1, 3, 1024}) {
    store.SetBlockLimits(limits, limits * 40);
    Load(200);
    // Every other paragraph of the middle, then the whole middle, then refill it.
    for (int i = 150; i >= 50; i -= 2) Delete(i);
    ASSERT_TRUE(AgreesWith(store, ref)) << limits;
    while (store.Count() > 60) Delete(20);
    ASSERT_TRUE(AgreesWith(store, ref)) << limits;
    for (int i = 0; i < 150; ++i) Insert(20 + (i * 7) % (store.Count() - 19), Paragraph(i + 1000));
    ASSERT_TRUE(AgreesWith(store, ref)) << limits;
    while (store.Count() > 0) Delete(store.Count() / 2);
    ASSERT_TRUE(AgreesWith(store, ref)) << limits;
    EXPECT_EQ(store.VisualLineCount(), 0);
    EXPECT_EQ(store.GetTextLength(), 0);
  }
}

TEST_F(StoreBlocks, ManyEditsInOneBlockKeepItsTextAndObjectsExact) {
  Load(50);
  TObject a, b;
  store.PutObject(10, &a);
  ref.objects[10] = &a;
  store.PutObject(40, &b);
  ref.objects[40] = &b;
  // Paragraph 20 grows and shrinks many times; its neighbours keep text and objects.
  for (int round = 0; round < 2000; ++round) {
    const int length = (round * 131) % 5000;
    Put(20, std::string(static_cast<size_t>(length), static_cast<char>('a' + round % 26)));
  }
  Put(20, "end");
  ASSERT_TRUE(AgreesWith(store, ref));
  EXPECT_EQ(store.GetObject(10), &a);
  EXPECT_EQ(store.GetObject(40), &b);
  EXPECT_EQ(store.GetObject(20), nullptr);
}

TEST_F(StoreBlocks, BlocksHoldingMoreThanSixtyFourKilobytesKeepEveryLookup) {
  // Blocks allowed to grow past 64 KB of short paragraphs: filled so by the load, or crossing
  // it through an edit, and back below it.
  for (uint32_t bytes : {60000u, 70000u, 1u << 20}) {
    store.SetBlockLimits(1024, static_cast<int>(bytes));
    Load(900);
    ASSERT_TRUE(AgreesWith(store, ref)) << bytes;
    Put(300, std::string(30000, 'g') + " " + std::string(9000, 'h'));
    Insert(301, std::string(20000, 'i'));
    Insert(5, "near the start");
    Delete(600);
    ASSERT_TRUE(AgreesWith(store, ref)) << bytes;
    Put(300, "short again");
    Delete(301);
    ASSERT_TRUE(AgreesWith(store, ref)) << bytes;
  }
}

TEST(ParagraphBlock, EndsStayExactWhereTheTextCrossesSixtyFourKilobytes) {
  const uint32_t cut[] = {2};
  // Every way text comes into a block, to just below the limit of 65535 bytes and past it.
  for (uint32_t total : {65535u, 65536u, 70000u}) {
    TParagraphBlock block;
    block.Append("abcd", cut, 1, 0);
    block.Append("", nullptr, 0, 0);
    block.Append("xyz", nullptr, 0, 0);
    // An edit of the middle paragraph.
    block.Set(1, std::string(total - 7, 'm'), nullptr, 0);
    ASSERT_EQ(block.Size(), total);
    EXPECT_EQ(block.Text(0), "abcd");
    EXPECT_EQ(block.Text(1).size(), total - 7);
    EXPECT_EQ(block.Text(2), "xyz");
    EXPECT_EQ(block.End(2), total);
    EXPECT_EQ(block.ParagraphEndingAtOrAfter(total - 1), 2);
    // Paragraphs added and removed behind it, then the block cut in two and joined again.
    block.Insert(3, "", nullptr, 0);
    block.Append("tail", nullptr, 0, 0);
    EXPECT_EQ(block.Text(4), "tail");
    EXPECT_EQ(block.Start(4), total);
    block.Erase(3);
    TParagraphBlock tail;
    block.SplitInto(tail, 2);
    EXPECT_EQ(tail.Text(0), "xyz");
    EXPECT_EQ(tail.End(1), 7u);
    block.Absorb(tail);
    EXPECT_EQ(block.Count(), 4);
    EXPECT_EQ(block.Text(3), "tail");
    EXPECT_EQ(block.End(3), total + 4);
    EXPECT_EQ(block.PieceCount(0), 2);
    EXPECT_EQ(block.Locate(2).Paragraph, 1);
    // Shrunk back below the limit, the ends still count from the block's start.
    block.Set(1, "", nullptr, 0);
    EXPECT_EQ(block.End(1), 4u);
    EXPECT_EQ(block.Text(3), "tail");
    // Appends alone up to the same total, and two blocks below it joined past it.
    TParagraphBlock appended;
    appended.Append(std::string(total / 2, 'a'), nullptr, 0, 0);
    appended.Append(std::string(total - total / 2, 'b'), nullptr, 0, 0);
    EXPECT_EQ(appended.Start(1), total / 2);
    EXPECT_EQ(appended.End(1), total);
    TParagraphBlock next;
    next.Append("more", nullptr, 0, 0);
    appended.Absorb(next);
    EXPECT_EQ(appended.End(2), total + 4);
    EXPECT_EQ(appended.Text(2), "more");
  }
}

// A long paragraph edited where it lies is in two runs, the shift of its later cuts put
// off: a read of whole paragraphs (the paragraph alone, or with those around it) gives
// their text in one run and the cuts as they stand, with nothing called first.
TEST(ParagraphBlock, WholeReadsOfAParagraphEditedWhereItLiesNeedNothingFirst) {
  const std::string text(4000, 'a');
  const uint32_t cuts[] = {1000, 2000, 3000};
  std::string edited = text;
  edited.insert(1500, "bbbbb");
  const std::string all = "head" + edited + "tail";
  struct Case {
    int k, count;
    size_t from;  // where the paragraphs read start in all
  };
  for (const Case c : {Case{1, 1, 4}, Case{0, 2, 0}, Case{1, 2, 4}, Case{0, 3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.k << " and " << c.count);
    TParagraphBlock block;
    block.Append("head", nullptr, 0, 0);
    block.Append(text, cuts, 3, 0);
    block.Append("tail", nullptr, 0, 0);
    // Five bytes into the second piece: its end moves, the cuts after it shift by 5.
    const uint32_t window[] = {2005};
    block.Replace(1, 1500, 0, "bbbbb", {1, 2, window, 1, 5});
    ASSERT_FALSE(block.TextOf(1).Whole()) << "the edit was made where it lies";
    size_t size = 0;
    for (int k = c.k; k < c.k + c.count; ++k) size += block.End(k) - block.Start(k);
    EXPECT_EQ(block.Text(c.k, c.count), all.substr(c.from, size));
    const uint32_t* const stored = block.CutsOf(1).Cuts;
    EXPECT_EQ(std::vector<uint32_t>(stored, stored + 3), (std::vector<uint32_t>{1000, 2005, 3005}));
    EXPECT_EQ(std::string(block.Text(0)) + std::string(block.Text(1)) + std::string(block.Text(2)), all);
  }
}

TEST(ParagraphBlock, SplitAndAbsorbKeepPiecesAndObjects) {
  TParagraphBlock block;
  TObject object;
  const uint32_t cuts[] = {3, 6};
  block.Append("abcdefgh", cuts, 2, 0);  // "abc", "def", "gh"
  block.Append("", nullptr, 0, 0);
  const uint32_t one[] = {1};
  block.Append("xy", one, 1, 0);  // "x", "y"
  block.SetObject(1, &object);
  ASSERT_EQ(block.Count(), 3);
  EXPECT_EQ(block.Lines(), 3 + 1 + 2);
  TParagraphBlock tail;
  block.SplitInto(tail, 1);
  EXPECT_EQ(block.Count(), 1);
  EXPECT_EQ(block.Lines(), 3);
  EXPECT_EQ(tail.Count(), 2);
  EXPECT_EQ(tail.Text(1), "xy");
  EXPECT_EQ(tail.Object(0), &object);
  EXPECT_EQ(tail.FirstLine(1), 1);
  block.Absorb(tail);
  EXPECT_EQ(tail.Count(), 0);
  EXPECT_EQ(block.Count(), 3);
  EXPECT_EQ(block.Text(0), "abcdefgh");
  EXPECT_EQ(block.Object(1), &object);
  EXPECT_EQ(block.PieceCount(0), 3);
  EXPECT_EQ(block.PieceCount(2), 2);
  EXPECT_EQ(block.FirstLine(2), 4);
  const TBlockLine at = block.Locate(5);
  EXPECT_EQ(at.Paragraph, 2);
  EXPECT_EQ(at.Piece, 1);
}

// The visual lines of the store counted paragraph by paragraph.
int SumOfPieceCounts(const TEditorStrings& store) {
  int lines = 0;
  for (int i = 0; i < store.Count(); ++i) lines += store.PieceCount(i);
  return lines;
}

TEST_F(StoreBlocks, RoomLeftByEditsIsGivenBack) {
  Load(3000);
  const size_t loaded = store.StorageBytes();
  // The text and an index of a few bytes a paragraph (half of these paragraphs wrap, each
  // wrapped one costing a small entry and its cuts).
  EXPECT_LT(loaded, static_cast<size_t>(store.GetTextLength()) + 32 * 3000u);
  // Paragraphs grown to a megabyte and back, all over the text: each passes through a
  // block of its own and leaves no room behind.
  for (int round = 0; round < 20; ++round) {
    const int i = (round * 149) % store.Count();
    Put(i, std::string(1000000, static_cast<char>('a' + round)));
    Put(i, Paragraph(i));
  }
  ASSERT_TRUE(AgreesWith(store, ref));
  EXPECT_LT(store.StorageBytes(), loaded + loaded / 8);
  // Many small edits in one block, then most of the text deleted from the middle out.
  for (int round = 0; round < 5000; ++round) Put(1000 + round % 7, Paragraph(round));
  while (store.Count() > 30) Delete(store.Count() / 2);
  ASSERT_TRUE(AgreesWith(store, ref));
  EXPECT_LT(store.StorageBytes(), 4 * static_cast<size_t>(store.GetTextLength()) + 16 * 1024);
}

TEST_F(StoreBlocks, AHundredMegabyteParagraphAmongShortOnesIsEditedAroundAndRemoved) {
  // 100 MB with a blank every 50 characters: two million pieces of 50 at margin 80.
  std::string huge(100 * 1000 * 1000, 'h');
  for (size_t k = 49; k < huge.size(); k += 50) huge[k] = ' ';
  std::string text;
  for (int i = 0; i < 40; ++i) text += Paragraph(i) + "\r\n";
  text += huge + "\r\n";
  for (int i = 40; i < 80; ++i) text += Paragraph(i) + "\r\n";
  store.SetTextStr(text);
  ASSERT_EQ(store.Count(), 81);
  const int hugePieces = static_cast<int>(huge.size() / 50);
  ASSERT_EQ(store.PieceCount(40), hugePieces);
  EXPECT_EQ(store.VisualLineCount(), SumOfPieceCounts(store));
  const int after = store.ParagraphFirstLine(41);
  EXPECT_EQ(after, store.ParagraphFirstLine(40) + hugePieces);
  const TParagraphOfLine of = store.GetParagraphOfLine(after);
  EXPECT_EQ(of.Paragraph, 41);
  EXPECT_EQ(of.Text, Paragraph(40));
  EXPECT_EQ(of.LineStart, 0);
  EXPECT_EQ(store.ParagraphStartOffset(41),
            store.ParagraphStartOffset(40) + static_cast<int>(huge.size()) + 2);
  const TCaretPos end = store.ParagraphPosToCaret(40, static_cast<int>(huge.size()));
  EXPECT_EQ(end.Y, after - 1);
  EXPECT_EQ(end.X, 50);
  // Short paragraphs inserted and deleted on both sides leave its text where it is.
  const char* hugeText = store.GetParagraph(40).Pieces[0].data();
  store.Insert(40, "just before");
  store.Insert(42, "just after");
  store.Delete(0);
  store.Delete(store.Count() - 1);
  EXPECT_EQ(store.GetParagraph(40).Pieces[0].data(), hugeText);
  EXPECT_EQ(store.Get(39), "just before");
  EXPECT_EQ(store.Get(41), "just after");
  // A piece in its middle emptied through its visual line, then the whole paragraph removed.
  const int lines = store.VisualLineCount();
  const int middle = store.ParagraphFirstLine(40) + hugePieces / 2;
  store.PutLineText(middle, "");
  EXPECT_EQ(store.ParagraphLength(40), static_cast<int>(huge.size()) - 50);
  EXPECT_EQ(store.VisualLineCount(), lines - 1);
  EXPECT_EQ(store.GetLineText(middle), huge.substr(0, 50));
  store.Delete(40);
  EXPECT_EQ(store.VisualLineCount(), SumOfPieceCounts(store));
  EXPECT_LT(store.StorageBytes(), 64 * 1024u);
  std::string rest;
  for (int i = 1; i < 40; ++i) rest += Paragraph(i) + "\r\n";
  rest += "just before\r\njust after\r\n";
  for (int i = 40; i < 79; ++i) rest += Paragraph(i) + "\r\n";
  EXPECT_EQ(store.Text(), rest);
}

// A new margin changes every block's visual lines while the paragraphs stay where they are:
// a lookup right after the re-cut must not go by the sums of the old cut.
TEST_F(StoreBlocks, LookupsAfterANewMarginUseTheNewCut) {
  store.SetBlockLimits(4, 200);
  Load(60);
  for (int margin : {80, 20, 200, 5, 80}) {
    // A lookup in a late block first, so that the store has that block at hand.
    const int last = store.VisualLineCount() - 1;
    ASSERT_EQ(store.LocateLine(last).Paragraph, store.Count() - 1);
    ASSERT_EQ(store.GetParagraph(store.Count() - 2).Data, nullptr);
    ed.RightMargin = margin;
    ref.margin = margin;
    store.WrapAll();
    const std::vector<Reference::Line> lines = ref.Lines();
    const int paragraph = store.Count() - 2;
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [&](const Reference::Line& line) { return line.paragraph == paragraph; });
    EXPECT_EQ(store.ParagraphFirstLine(paragraph), first - lines.begin()) << "margin " << margin;
    EXPECT_TRUE(AgreesWith(store, ref)) << "margin " << margin;
  }
}

// A loaded block has room before its text and after it: edits near its start move the text
// before them into the room in front, edits near its end the text after them, until the
// room runs out and the block takes a new buffer; shrinking gives the room back.
TEST_F(StoreBlocks, EditsNearEitherEndOfABlockUseTheRoomOnThatSide) {
  Load(120);
  ASSERT_TRUE(AgreesWith(store, ref));
  const size_t loaded = store.StorageBytes();
  // One character more at the first paragraphs and at the last ones, well within the room.
  for (int index : {1, 118, 2, 117}) Put(index, ref.paragraphs[static_cast<size_t>(index)] + "x");
  EXPECT_TRUE(AgreesWith(store, ref));
  EXPECT_EQ(store.StorageBytes(), loaded);
  // Growing on both sides past the room, then shrinking to nothing and back.
  for (int round = 0; round < 400; ++round) {
    const int index = round % 2 ? 0 : store.Count() - 1;
    const size_t length = static_cast<size_t>(round < 300 ? round : 400 - round);
    Put(index, std::string(length, static_cast<char>('a' + round % 26)) + Paragraph(index));
    if (round % 50 == 0) {
      ASSERT_TRUE(AgreesWith(store, ref)) << "round " << round;
    }
  }
  EXPECT_TRUE(AgreesWith(store, ref));
}

// Edits that make blocks take new index arrays leave room behind in the arena; once that
// outweighs what is in use every index moves into fresh room, and the lookups stay exact.
TEST_F(StoreBlocks, IndexRoomLeftByEditsIsReclaimedAndLookupsStayExact) {
  Load(3000);
  const size_t loaded = store.StorageBytes();
  // Re-cuts at narrow margins grow every block's index piece by piece, megabytes of arrays
  // in all; back at the first margin the store holds about what it held after the load.
  for (int margin : {20, 80, 5, 120, 3, 80}) {
    ed.RightMargin = ref.margin = margin;
    store.WrapAll();
  }
  ASSERT_TRUE(AgreesWith(store, ref));
  EXPECT_LT(store.StorageBytes(), loaded + loaded / 4);
  // Small blocks, which split and join all the time, under every kind of edit.
  store.SetBlockLimits(8, 400);
  Load(3000);
  for (int round = 0; round < 6000; ++round) {
    const int at = (round * 7919) % store.Count();
    switch (round % 3) {
      case 0: Insert(at, Paragraph(round)); break;
      case 1:  // a paragraph cut into more pieces, or into fewer
        Put(at, Paragraph(round * 3) + Paragraph(round * 5));
        break;
      default: Delete(at);
    }
    if (round % 1500 == 1499) {
      ASSERT_TRUE(AgreesWith(store, ref)) << "round " << round;
    }
  }
}

TEST(IndexArena, ArraysKeepTheirWordsAcrossARenewalAndLargeOnesLiveAlone) {
  TIndexArena arena;
  std::vector<uint32_t*> arrays;
  for (uint32_t k = 0; k < 200; ++k) {
    uint32_t* array = arena.Allocate(100);
    for (uint32_t j = 0; j < 100; ++j) array[j] = k * 1000 + j;
    arrays.push_back(array);
  }
  uint32_t* large = arena.Allocate(100000);
  large[99999] = 7;
  EXPECT_FALSE(arena.Wasteful());
  // Most arrays given back: the room is wasted until the owner renews the rest.
  for (uint32_t k = 0; k < 200; ++k)
    if (k % 10 != 0) arena.Release(arrays[k], 100);
  EXPECT_TRUE(arena.Wasteful());
  const size_t before = arena.StorageBytes();
  arena.BeginRenewal();
  for (uint32_t k = 0; k < 200; k += 10) arrays[k] = arena.Renew(arrays[k], 100, 100);
  arena.EndRenewal();
  EXPECT_FALSE(arena.Wasteful());
  EXPECT_LT(arena.StorageBytes(), before);
  for (uint32_t k = 0; k < 200; k += 10)
    for (uint32_t j = 0; j < 100; ++j) ASSERT_EQ(arrays[k][j], k * 1000 + j);
  EXPECT_EQ(large[99999], 7u);
  // Everything given back: nothing is held.
  for (uint32_t k = 0; k < 200; k += 10) arena.Release(arrays[k], 100);
  arena.Release(large, 100000);
  EXPECT_EQ(arena.StorageBytes(), 0u);
}

// The tree of the blocks' sums at the counts where its levels fill up and a new one starts:
// every prefix, every search (with the hint, the sums before and the own sums that a hinted
// search hands over for the block it finds), and the same after a change of one block.
TEST(BlockTree, PrefixesAndSearchesAtEveryLevelEdge) {
  for (int count : {0, 1, 15, 16, 17, 255, 256, 257, 4097}) {
    std::vector<TParagraphBlock> blocks(static_cast<size_t>(count));
    std::vector<TBlockSums> before(1);  // before[i]: the sums of blocks 0 .. i-1
    for (int i = 0; i < count; ++i) {
      for (int k = 0; k < i % 3; ++k) blocks[static_cast<size_t>(i)].Append("abc", nullptr, 0, 0);
      before.push_back(before.back() + SumsOf(blocks[static_cast<size_t>(i)]));
    }
    TBlockTree tree;
    tree.Build(blocks);
    const TBlockSums delta{1, 1, 0};  // an empty paragraph more
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i <= count; ++i) {
        const TBlockSums sums = tree.Before(i);
        ASSERT_EQ(sums.Paragraphs, before[static_cast<size_t>(i)].Paragraphs) << count << " " << i;
        ASSERT_EQ(sums.Bytes, before[static_cast<size_t>(i)].Bytes) << count << " " << i;
      }
      // The block of each paragraph, and a search that keeps every block.
      const int paragraphs = before.back().Paragraphs;
      for (int p = 0; p < paragraphs; ++p) {
        TBlockSums found;
        const int block = tree.Search([p](const TBlockSums& s) { return s.Paragraphs <= p; }, found);
        ASSERT_LT(block, count);
        ASSERT_LE(found.Paragraphs, p);
        ASSERT_GT(found.Paragraphs + blocks[static_cast<size_t>(block)].Count(), p) << count << " " << p;
        ASSERT_EQ(found.Lines, before[static_cast<size_t>(block)].Lines);
        int calls = 0;
        TBlockSums hinted;
        const int hintedBlock =
            tree.SearchHinted([p](const TBlockSums& s) { return s.Paragraphs <= p; }, hinted,
                              [&](const TBlockHint& hint, const TBlockSums& at, const TBlockSums& own) {
                                ++calls;
                                const TParagraphBlock& b = blocks[static_cast<size_t>(block)];
                                EXPECT_EQ(hint.Index, b.Hint().Index);
                                EXPECT_EQ(hint.Text, b.Hint().Text);
                                EXPECT_EQ(hint.Wrapped, b.Hint().Wrapped);
                                EXPECT_EQ(at.Paragraphs, found.Paragraphs);
                                EXPECT_EQ(at.Bytes, found.Bytes);
                                EXPECT_EQ(own.Paragraphs, b.Count());
                                EXPECT_EQ(own.Lines, b.Lines());
                                EXPECT_EQ(own.Bytes, static_cast<long long>(b.Size()));
                              });
        ASSERT_EQ(hintedBlock, block);
        ASSERT_EQ(calls, 1) << count << " " << p;
        ASSERT_EQ(hinted.Lines, found.Lines);
      }
      TBlockSums all;
      EXPECT_EQ(tree.Search([](const TBlockSums&) { return true; }, all), count);
      EXPECT_EQ(all.Bytes, before.back().Bytes);
      // Past the last block there is no block to hand over.
      EXPECT_EQ(tree.SearchHinted([](const TBlockSums&) { return true; }, all,
                                  [](const TBlockHint&, const TBlockSums&, const TBlockSums&) { FAIL(); }),
                count);
      if (count == 0) break;
      // One block gets an empty paragraph more: the prefixes after it move.
      const int changed = count / 2;
      tree.Add(changed, delta);
      blocks[static_cast<size_t>(changed)].Append("", nullptr, 0, 0);
      tree.SetHint(changed, blocks[static_cast<size_t>(changed)].Hint());
      for (size_t i = static_cast<size_t>(changed) + 1; i < before.size(); ++i) before[i] += delta;
    }
  }
}
