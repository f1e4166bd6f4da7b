// The document layer over a store without a window: offsets and positions, range text,
// replace with its line-break cutting, undo positions, line-break normalizing and the tab
// and indentation columns.
#include "editor/text/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "editor/text/intake.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

namespace {

class DocumentTest : public ::testing::Test {
 protected:
  TRecordingEditor ed;
  TEditorStrings& lines = ed.Lines;

  void SetUp() override { ed.WordWrap = false; }
  void Wrap(int margin) {
    ed.WordWrap = true;
    ed.RightMargin = margin;
  }
  std::vector<std::string> Paragraphs() const {
    std::vector<std::string> result;
    for (int i = 0; i < lines.Count(); ++i) result.push_back(lines.Get(i));
    return result;
  }
  std::vector<std::string> VisualLines() const {
    std::vector<std::string> result;
    for (int y = 0; y < lines.VisualLineCount(); ++y) result.push_back(lines.GetLineText(y));
    return result;
  }
};

struct PosCase {
  int offset;
  int x, y;
};

TEST_F(DocumentTest, OffsetsCountCrLfAfterEveryParagraphAndNothingBetweenPieces) {
  lines.SetTextQuiet("ab\r\ncd");
  ASSERT_EQ(lines.GetTextLength(), 8);
  // A line's end is that line's end; between CR and LF is -1 on the next line; past the
  // text is the end of the last line.
  for (const PosCase& c : std::vector<PosCase>{
           {0, 0, 0}, {2, 2, 0}, {3, -1, 1}, {4, 0, 1}, {6, 2, 1}, {7, 2, 1}, {100, 2, 1}, {-3, -3, 0}}) {
    const TCaretPos pos = OffsetToCaret(lines, c.offset);
    EXPECT_EQ(pos.X, c.x) << "offset " << c.offset;
    EXPECT_EQ(pos.Y, c.y) << "offset " << c.offset;
  }
  EXPECT_EQ(CaretToOffset(lines, 0, 1), 4);
  EXPECT_EQ(CaretToOffset(lines, 9, 0), 9) << "a column beyond the line is taken as it is";
  EXPECT_EQ(CaretToOffset(lines, 0, 2), 8) << "below the last line: the text length";
  EXPECT_EQ(CaretToOffset(lines, 0, -1), -1);

  Wrap(2);
  lines.SetTextQuiet("abcde\r\nf");
  ASSERT_EQ(VisualLines(), (std::vector<std::string>{"abc", "de", "f"}));
  EXPECT_EQ(CaretToOffset(lines, 1, 1), 4) << "no character between the pieces of a paragraph";
  for (const PosCase& c : std::vector<PosCase>{{3, 3, 0}, {4, 1, 1}, {5, 2, 1}, {6, -1, 2}, {7, 0, 2}}) {
    const TCaretPos pos = OffsetToCaret(lines, c.offset);
    EXPECT_EQ(pos.X, c.x) << "wrapped, offset " << c.offset;
    EXPECT_EQ(pos.Y, c.y) << "wrapped, offset " << c.offset;
  }

  lines.SetTextQuiet("");
  EXPECT_EQ(OffsetToCaret(lines, 0).X, -1);
  EXPECT_EQ(OffsetToCaret(lines, 0).Y, -1);
}

TEST_F(DocumentTest, OffsetsAgreeWithTheReferenceAcrossWrappedParagraphsAndSmallBlocks) {
  lines.SetBlockLimits(2, 16);
  Wrap(4);
  Reference ref;
  ref.margin = 4;
  ref.SetText("one two three\r\n\r\nfour five\r\nsix seven eight nine\r\nx");
  lines.SetTextQuiet(ref.Text());
  const std::vector<Reference::Line> visual = ref.Lines();
  ASSERT_EQ(static_cast<int>(visual.size()), lines.VisualLineCount());
  const int length = static_cast<int>(ref.Text().size());
  int paragraphStart = 0;
  size_t paragraph = 0;
  for (int offset = 0; offset <= length; ++offset) {
    // The first paragraph whose text ends at or after the offset, and the column there.
    while (paragraph < ref.paragraphs.size() &&
           paragraphStart + static_cast<int>(ref.paragraphs[paragraph].size()) < offset) {
      paragraphStart += static_cast<int>(ref.paragraphs[paragraph].size()) + 2;
      ++paragraph;
    }
    int x = static_cast<int>(visual.back().text.size()), y = static_cast<int>(visual.size()) - 1;
    if (paragraph < ref.paragraphs.size())
      Reference::PosToCaret(visual, static_cast<int>(paragraph), offset - paragraphStart, x, y);
    const TCaretPos pos = OffsetToCaret(lines, offset);
    ASSERT_EQ(pos.X, x) << "offset " << offset;
    ASSERT_EQ(pos.Y, y) << "offset " << offset;
    // (Between the last CR and LF is past the text: the end of the last line.)
    if (offset < length - 1) {
      ASSERT_EQ(CaretToOffset(lines, pos.X, pos.Y), offset) << "back from offset " << offset;
    }
  }
}

// The two forms of the one family side by side: the editor's (a line end is the upper
// line's, a column is taken as it is) and the reader's, kept inside the text (a cut is the
// lower line's start, a CR LF its paragraph's end).
TEST_F(DocumentTest, TheEditorsAndTheReadersPositionsDifferOnlyAtCutsLineBreaksAndOutside) {
  Wrap(4);
  lines.Add("abc defgh ij");  // lines "abc ", "defgh", " ij"; CR LF at 12 and 13
  lines.Add("z");             // "z" at 14; the text is 17 long
  struct OffsetCase {
    int offset;
    TCaretPos editor, reader;
  } const offsets[] = {
      {0, {0, 0}, {0, 0}},   {4, {4, 0}, {0, 1}},  {9, {5, 1}, {0, 2}},   {12, {3, 2}, {3, 2}},
      {13, {-1, 3}, {3, 2}}, {15, {1, 3}, {1, 3}}, {17, {1, 3}, {1, 3}}, {-5, {-5, 0}, {0, 0}},
  };
  for (const OffsetCase& c : offsets) {
    const TCaretPos editor = OffsetToCaret(lines, c.offset), reader = TextOffsetToCaret(lines, c.offset);
    EXPECT_EQ(std::make_pair(editor.X, editor.Y), std::make_pair(c.editor.X, c.editor.Y)) << c.offset;
    EXPECT_EQ(std::make_pair(reader.X, reader.Y), std::make_pair(c.reader.X, c.reader.Y)) << c.offset;
  }
  struct CaretCase {
    int x, y, editor, reader;
  } const carets[] = {
      {0, 1, 4, 4}, {2, 2, 11, 11}, {40, 0, 40, 4}, {5, 9, 17, 15}, {0, -1, -1, 0}, {-3, 1, 1, 4},
  };
  for (const CaretCase& c : carets) {
    EXPECT_EQ(CaretToOffset(lines, c.x, c.y), c.editor) << c.x << "," << c.y;
    EXPECT_EQ(CaretToTextOffset(lines, c.x, c.y), c.reader) << c.x << "," << c.y;
  }
  lines.Clear();
  EXPECT_EQ(CaretToTextOffset(lines, 3, 2), 0) << "an empty store";
  EXPECT_EQ(TextOffsetToCaret(lines, 3).Y, 0);
}

TEST_F(DocumentTest, TextRangeIsTheWholeTextsSliceWithBothEndsClamped) {
  lines.SetBlockLimits(2, 16);
  Wrap(5);
  const std::string text = "alpha beta\r\n\r\ngamma\rdelta\r\nepsilon zeta eta\r\n";
  lines.SetTextQuiet(text);
  lines.Put(2, "gamma\rdelta");  // a lone CR inside a paragraph
  lines.Delete(3);
  ASSERT_EQ(lines.GetTextStr(), text);
  const int length = static_cast<int>(text.size());
  // Short and long ranges: a long one is read from the whole text, a short one paragraph
  // by paragraph.
  for (int from = -2; from <= length + 2; ++from)
    for (int to = from - 3; to <= length + 3; ++to) {
      const int a = std::clamp(from, 0, length), b = std::clamp(to, a, length);
      ASSERT_EQ(TextRange(lines, from, to), text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)))
          << from << ".." << to;
    }
}

TEST_F(DocumentTest, CuttingAtLineBreaksKeepsLoneBreaksAndNulInsideTheirParagraph) {
  struct Case {
    std::string text;
    std::vector<std::string> paragraphs;
    size_t firstEnd, lastEnd;
  };
  const size_t none = std::string::npos;
  for (const Case& c : std::vector<Case>{
           {"", {}, none, none},
           {"abc", {"abc"}, none, none},
           {"ab\r\n", {"ab"}, 4, 4},
           {"\r\n\r\n", {"", ""}, 2, 4},
           {"a\rb\nc\r\nd", {"a\rb\nc", "d"}, 7, 7},
           {std::string("a\0b\r\n\r\nc\r", 9), {std::string("a\0b", 3), "", "c\r"}, 5, 7},
           {"\r\r\n\n", {"\r", "\n"}, 3, 3},
       }) {
    std::vector<std::string_view> cut;
    CutAtLineBreaks(c.text, cut);
    EXPECT_EQ(std::vector<std::string>(cut.begin(), cut.end()), c.paragraphs) << c.text;
    const auto [firstEnd, lastEnd] = OuterLineBreaks(c.text);
    EXPECT_EQ(firstEnd, c.firstEnd) << c.text;
    EXPECT_EQ(lastEnd, c.lastEnd) << c.text;
  }
}

TEST_F(DocumentTest, ReplaceLeavesExactlyTheEditedTextCutAtItsCrLfPairs) {
  struct Case {
    const char* text;
    int offset, count;
    std::string insert;
    std::vector<std::string> paragraphs;
  };
  for (const Case& c : std::vector<Case>{
           {"ab\r\ncd\r\nef", 1, 0, "X\r\nY", {"aX", "Yb", "cd", "ef"}},
           {"ab\r\ncd\r\nef", 2, 2, "", {"abcd", "ef"}},
           // Half a CR LF deleted: what is left of it joins the two paragraphs.
           {"ab\r\ncd\r\nef", 2, 1, "", {"ab\ncd", "ef"}},
           {"ab\r\ncd\r\nef", 3, 1, "", {"ab\rcd", "ef"}},
           // Text between a CR and its LF splits the pair.
           {"ab\r\ncd\r\nef", 3, 0, "x", {"ab\rx\ncd", "ef"}},
           {"ab\r\ncd\r\nef", 3, 0, "\nX\r\nY\r", {"ab", "X", "Y", "cd", "ef"}},
           {"ab\r\ncd\r\nef", 0, 12, "", {}},
           {"ab\r\ncd\r\nef", 12, 0, "new\rline\r\n", {"ab", "cd", "ef", "new\rline"}},
           {"ab\r\ncd\r\nef", 5, 100, "z\r\n", {"ab", "cz"}},
           {"ab\r\ncd\r\nef", -4, 1, "<", {"<b", "cd", "ef"}},
           {"ab\r\ncd\r\nef",
            1,
            0,
            std::string("\0x\r\ny\0", 6),
            {std::string("a\0x", 3), std::string("y\0b", 3), "cd", "ef"}},
           {"ab\r\ncd\r\nef", 4, 4, "x\r\n\r\ny\r", {"ab", "x", "", "y\ref"}},
           {"a\r\nb", 3, 0, "\r\n\n", {"a", "", "\nb"}},
           // Inside one paragraph: replaced where it lies, unless a CR and an LF meet.
           {"ab\r\ncd", 1, 1, "xyz", {"axyz", "cd"}},
           {"ab\r\ncd", 2, 0, "q", {"abq", "cd"}},

           {"", 0, 0, "a\r\n\r\nb\n\r\n", {"a", "", "b\n"}},
       }) {
    lines.SetTextQuiet(c.text);
    ReplaceText(lines, c.offset, c.count, c.insert);
    EXPECT_EQ(Paragraphs(), c.paragraphs) << c.text << " @" << c.offset << " -" << c.count;
  }
  // A lone CR and a lone LF inside a paragraph: deleting what stands between them makes a pair.
  lines.SetTextQuiet("x\r\ny");
  lines.Put(0, "a\rXb\nc");
  ReplaceText(lines, 2, 1, "");
  EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"a\rb\nc", "y"}));
  lines.Put(0, "a\rX\nb");
  ReplaceText(lines, 2, 1, "");
  EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"a", "b", "y"}));
}

TEST_F(DocumentTest, ReplaceWritesOnlyTheParagraphsItChanges) {
  lines.SetTextQuiet("one\r\ntwo\r\nthree\r\nfour");
  TObject marker;
  lines.PutObject(0, &marker);
  lines.PutObject(3, &marker);
  ed.TakeCalls();
  // "two\r\nthree" becomes "2\r\n3": two paragraphs written, the others keep their data.
  ReplaceText(lines, 5, 10, "2\r\n3");
  EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"one", "2", "3", "four"}));
  EXPECT_EQ(lines.GetObject(0), &marker);
  EXPECT_EQ(lines.GetObject(3), &marker);
  // Replacing a paragraph's text by the same text writes nothing.
  ed.UpdateCount = 0;
  ed.TakeCalls();
  ReplaceText(lines, 5, 1, "2");
  EXPECT_EQ(ed.TakeCalls(), std::vector<std::string>{});
  // A change inside one paragraph does what a Put of it does, its object dropped.
  lines.PutObject(1, &marker);
  ed.TakeCalls();
  ReplaceText(lines, 5, 1, "22");
  const std::vector<std::string> replaced = ed.TakeCalls();
  EXPECT_EQ(lines.GetObject(1), nullptr);
  lines.PutObject(1, &marker);
  ed.TakeCalls();
  lines.Put(1, "222");
  EXPECT_EQ(ed.TakeCalls(), replaced);
  EXPECT_EQ(Paragraphs(), (std::vector<std::string>{"one", "222", "3", "four"}));
}

TEST_F(DocumentTest, UndoPositionsAreTextOffsetsAndParagraphColumns) {
  EXPECT_EQ(TextPositionOf(lines, 3, 2).TextOffset, 0) << "an empty store";
  Wrap(3);
  lines.SetTextQuiet("abcd efgh\r\nxy");
  ASSERT_EQ(VisualLines(), (std::vector<std::string>{"abcd", " efg", "h", "xy"}));
  struct Case {
    int x, y;
    int offset, column;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0, 0},
                                         {2, 1, 6, 6},
                                         {1, 3, 12, 1},
                                         // Below the end while a paragraph is wrapped: the text's end.
                                         {0, 5, 13, 2}}) {
    const TTextPosition at = TextPositionOf(lines, c.x, c.y);
    EXPECT_EQ(at.TextOffset, c.offset) << c.x << "," << c.y;
    EXPECT_EQ(at.ParagraphColumn, c.column) << c.x << "," << c.y;
  }
}

TEST_F(DocumentTest, LineBreaksAreNormalisedToCrLfWithDoubleByteCharactersKeptWhole) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{{"a\nb", "a\r\nb"},
                                         {"a\rb", "a\r\nb"},
                                         {"a\r\nb", "a\r\nb"},
                                         {"a\n\rb", "a\r\n\r\nb"},
                                         {"\r\r\n\n", "\r\n\r\n\r\n"},
                                         {"a\r", "a\r\n"},
                                         {"\n\n\r\n\r", "\r\n\r\n\r\n\r\n"},
                                         {"plain", "plain"},
                                         {"", ""}})
    EXPECT_EQ(NormalizeLineBreaks(c.in, nullptr), c.out) << c.in;
  // A lead byte takes the next byte with it, whatever it is; without a table it is a byte.
  TLeadBytes lead{};
  lead[0x81] = true;
  EXPECT_EQ(NormalizeLineBreaks("\x81\n\n", &lead), "\x81\n\r\n");
  EXPECT_EQ(NormalizeLineBreaks("\x81\n", nullptr), "\x81\r\n");
  EXPECT_EQ(NormalizeLineBreaks("a\x81", &lead), "a\x81") << "a lead byte at the end stays";
}

// A text put right part by part: its parts joined by CR LF are what the one-pass intake
// makes of it, a part the rules leave alone is read where it lies, and the last part can be
// read first.
TEST(IncomingText, ItsPartsAreTheTextThatTheIntakePutsRightCutAtItsLineBreaks) {
  TLeadBytes lead{};
  lead[0x81] = true;
  struct Case {
    std::string in;
    bool blank, normalize, dbcs;
    std::vector<std::string> parts;
  };
  for (const Case& c : std::vector<Case>{
           {"", true, true, false, {""}},
           {"plain", true, true, false, {"plain"}},
           {"a\r\nb\r\n", true, true, false, {"a", "b", ""}},
           {"a\tb\nc\rd\n\re", true, true, false, {"a b", "c", "d", "", "e"}},
           {"a\tb\nc", false, true, false, {"a\tb", "c"}},
           {"a\tb\nc\r\nd\re", true, false, false, {"a b\nc", "d\re"}},
           {std::string("x\0y\x01", 4), true, true, false, {"x y "}},
           {"\x81\n\x81\x01z\n", true, true, true, {"\x81\n\x81 z", ""}},
           {"\x81\n", true, true, false, {"\x81", ""}},
           {"\x81\r\n", true, true, true, {"\x81\r", ""}},
       }) {
    TIntakeRules how;
    how.BlankControls = c.blank;
    how.NormalizeBreaks = c.normalize;
    const TLeadBytes* leadBytes = c.dbcs ? &lead : nullptr;
    TIncomingText incoming(c.in, how, leadBytes);
    std::string whole;
    if (!TakeText(c.in, how, leadBytes, whole, true)) whole = c.in;
    EXPECT_EQ(incoming.Text(), whole) << c.in;
    EXPECT_EQ(incoming.Length(), whole.size()) << c.in;
    EXPECT_EQ(incoming.Breaks(), c.parts.size() - 1) << c.in;
    EXPECT_EQ(incoming.HasCR(), whole.find('\r') != std::string::npos) << c.in;
    EXPECT_EQ(incoming.Unchanged(), whole == c.in) << c.in;
    EXPECT_EQ(incoming.LastPart(), c.parts.back()) << c.in;
    std::vector<std::string> parts;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const std::string_view part = incoming.NextPart();
      parts.emplace_back(part);
      if (i % 2) incoming.ReleaseParts();  // the newest part stays valid
      EXPECT_EQ(std::string(part), parts.back());
    }
    EXPECT_EQ(parts, c.parts) << c.in;
  }
  // A part that the rules leave alone is read where it lies; one they change is not.
  const std::string text = "ab\r\nc\td\r\n";
  TIntakeRules how;
  how.BlankControls = true;
  TIncomingText incoming(text, how, nullptr);
  EXPECT_EQ(incoming.NextPart().data(), text.data());
  EXPECT_NE(incoming.NextPart().data(), text.data() + 4);
}

TEST(TabColumns, TheTabWidthIsTheFirstNumberOfTabStops) {
  struct Case {
    const char* stops;
    int width;
  };
  for (const Case& c : std::vector<Case>{{"8", 8},
                                         {"4 8 12", 4},
                                         {"+3", 3},
                                         {"\t4\t", 4},
                                         {"0", 0},
                                         {"-2", 8},
                                         {"x", 8},
                                         {"", 8},
                                         {" 4", 8}})
    EXPECT_EQ(ParseTabWidth(c.stops), c.width) << "'" << c.stops << "'";
  struct Stop {
    int col, width, next;
  };
  for (const Stop& s : std::vector<Stop>{{0, 8, 8}, {7, 8, 8}, {8, 8, 16}, {3, 4, 4}, {5, 0, 5}})
    EXPECT_EQ(NextTabStop(s.col, s.width), s.next) << s.col << " by " << s.width;
}

class TabColumnsTest : public DocumentTest {
 protected:
  std::vector<bool> marks = std::vector<bool>(64, true);  // stale flags are cleared first
  TIndentRules rules{8, true, true, 10};
  int Tab(int x, int y, bool forward = true, int mode = 0) {
    return SmartTabColumn(lines, rules, marks, x, y, forward, mode);
  }
};

TEST_F(TabColumnsTest, SmartTabStopsAtWordStartsAboveThenJustAfterTheLineThenAtFixedStops) {
  lines.SetTextQuiet("    foo bar\r\n");
  struct Case {
    int x;
    bool forward;
    int column;
  };
  for (const Case& c : std::vector<Case>{{0, true, 4},
                                         {4, true, 8},
                                         {8, true, 11},
                                         {11, true, 16},
                                         {11, false, 8},
                                         {8, false, 4},
                                         {4, false, 0},
                                         {2, false, 0}})
    EXPECT_EQ(Tab(c.x, 1, c.forward), c.column) << c.x << (c.forward ? " forward" : " back");
  // A line further up counts only beyond the nearer lines' columns.
  lines.SetTextQuiet("a  b      c  d\r\n   xy\r\n");
  EXPECT_EQ(Tab(0, 2), 3);
  EXPECT_EQ(Tab(3, 2), 5) << "just after the nearer line's end";
  EXPECT_EQ(Tab(5, 2), 10) << "a word of the line above it";
  rules.SmartTab = false;
  EXPECT_EQ(Tab(0, 2), 8) << "without smart tabs the fixed stop";
  rules.LinesToScan = 0;
  rules.SmartTab = true;
  EXPECT_EQ(Tab(0, 2), 8) << "no lines looked at";
  marks.assign(6, false);
  EXPECT_EQ(Tab(5, 2), 8) << "a column beyond the scratch is never found";
}

TEST_F(TabColumnsTest, AutoIndentGoesToTheIndentationOfTheParagraphBefore) {
  Wrap(4);
  lines.SetTextQuiet("  a bcdefgh\r\nnext text here\r\n");
  const int secondParagraphLine = lines.ParagraphFirstLine(1);
  ASSERT_GT(secondParagraphLine, 1);
  EXPECT_EQ(Tab(0, secondParagraphLine, true, 1), 2);
  EXPECT_EQ(Tab(0, secondParagraphLine + 1, true, 1), 2) << "any line of the paragraph";
  EXPECT_EQ(Tab(0, 1, true, 1), 0) << "inside the first paragraph: nothing before it";
  rules.AutoIndent = false;
  EXPECT_EQ(Tab(0, secondParagraphLine, true, 1), 0) << "without auto-indent the column stays";
}

TEST_F(TabColumnsTest, UnindentGoesBackToTheNearestLineAboveIndentedLess) {
  lines.SetTextQuiet("abc\r\n    x\r\n        y\r\n      \r\n");
  struct Case {
    int x, y;
    int column;
  };
  for (const Case& c : std::vector<Case>{{8, 2, 4},
                                         {4, 1, 0},
                                         {5, 1, 4},  // text before the caret: an ordinary backspace
                                         {2, 1, 1},  // blanks go on under the caret
                                         {6, 3, 4},  // a line of blanks only
                                         {3, 0, 2}})
    EXPECT_EQ(UnindentColumn(lines, rules, marks, c.x, c.y), c.column) << c.x << "," << c.y;
  rules.LinesToScan = 0;
  EXPECT_EQ(UnindentColumn(lines, rules, marks, 8, 2), 0) << "no lines looked at";
}

}  // namespace

// A paste of many lines put right on its way in (tabs and lone line breaks, so that many
// parts are made in the reader's chunks, released and reused while the store fills its
// blocks) leaves what the replace of the text put right first leaves.
TEST_F(DocumentTest, AnIncomingTextOfManyLinesGivesWhatTheReplaceOfTheTextPutRightGives) {
  Wrap(30);
  std::mt19937 rng(5);
  std::string raw;
  while (raw.size() < 400000) {
    const int words = static_cast<int>(rng() % 12);
    for (int w = 0; w < words; ++w)
      raw += std::string(1 + rng() % 7, static_cast<char>('a' + rng() % 26)) + (rng() % 5 ? " " : "\t");
    raw += rng() % 3 ? "\r\n" : rng() % 2 ? "\n" : "\r";
  }
  raw += "tail";
  TIntakeRules how;
  how.BlankControls = true;
  how.NormalizeBreaks = true;
  std::string treated;
  ASSERT_TRUE(TakeText(raw, how, nullptr, treated, true));
  TRecordingEditor other;
  other.WordWrap = true;
  other.RightMargin = 30;
  for (TEditorStrings* store : {&lines, &other.Lines}) store->SetTextStr("first line\r\nsecond line\r\n");
  TIncomingText incoming(raw, how, nullptr);
  InsertIncomingText(lines, 6, incoming);
  ReplaceText(other.Lines, 6, 0, treated);
  EXPECT_EQ(lines.Text(), other.Lines.Text());
  EXPECT_EQ(lines.Count(), other.Lines.Count());
  EXPECT_EQ(lines.VisualLineCount(), other.Lines.VisualLineCount());
  EXPECT_EQ(lines.Text(), "first " + treated + "line\r\nsecond line\r\n");
}
