// Word wrap: the cutting rule, the margins 0 and below, WrapAll and the two
// property changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "store_check.h"
#include "tests/support/recording_editor.h"

using Calls = std::vector<std::string>;

namespace {
std::string Letters(int n) { return std::string(static_cast<size_t>(n), 'x'); }
}  // namespace

TEST(WordWrap, CutsAtTheLastBlankOrAfterMarginPlusOneCharacters) {
  struct Case {
    const char* name;
    std::string text;
    int margin;
    std::vector<int> pieces;
  };
  const Case cases[] = {
      {"80 characters", Letters(80), 80, {80}},
      {"81 without a blank", Letters(81), 80, {81}},
      {"82 without a blank", Letters(82), 80, {81, 1}},
      {"200 without a blank", Letters(200), 80, {81, 81, 38}},
      {"70, a blank, 20", Letters(70) + " " + Letters(20), 80, {71, 20}},
      {"80, a blank, 5", Letters(80) + " " + Letters(5), 80, {81, 5}},
      {"a leading blank only", std::string(" ").append(Letters(199)), 80, {81, 81, 38}},
      {"tabs never cut", std::string(100, '\t') + Letters(100), 80, {81, 81, 38}},
      {"punctuation never cuts", std::string(200, ','), 80, {81, 81, 38}},
      {"empty", "", 80, {0}},
      {"blanks straddling the cut", Letters(79) + "   " + Letters(10), 80, {81, 11}},
      {"only blanks", std::string(170, ' '), 80, {81, 81, 8}},
      {"blank at the start of a later piece", Letters(81) + " " + Letters(85), 80, {81, 81, 5}},
      {"margin 1", "abcd", 1, {2, 2}},
      {"margin 0: one character each", "abc", 0, {1, 1, 1}},
      {"margin 0: two when the second is a blank", "ab c", 0, {1, 2, 1}},
      {"margin 0: the first piece is one character", "a bc", 0, {1, 1, 1, 1}},
      {"negative margin: no cut", "abc def ghi", -1, {11}},
      {"very negative margin: no cut", Letters(500), -1000, {500}},
  };
  for (const Case& c : cases) {
    TRecordingEditor ed;
    ed.RightMargin = c.margin;
    ed.Lines.Add(c.text);
    EXPECT_EQ(PieceLengths(ed.Lines, 0), c.pieces) << c.name;
    EXPECT_EQ(ed.Lines.Get(0), c.text) << c.name;
    EXPECT_TRUE(StoreInvariants(ed.Lines, true, c.margin)) << c.name;
  }
}

TEST(WordWrap, ABlankAtTheCutStaysAtTheEndOfTheUpperPiece) {
  TRecordingEditor ed;
  ed.RightMargin = 10;
  ed.Lines.Add("one two three four five");
  EXPECT_EQ(PiecesOf(ed.Lines, 0), (std::vector<std::string>{"one two ", "three four ", "five"}));
}

TEST(WordWrap, WordWrapOffKeepsEveryParagraphOnePiece) {
  TRecordingEditor ed;
  ed.WordWrap = false;
  ed.Lines.SetTextStr(Letters(300) + "\r\n" + Letters(90));
  EXPECT_EQ(ed.Lines.VisualLineCount(), 2);
  EXPECT_EQ(PieceLengths(ed.Lines, 0), (std::vector<int>{300}));
}

TEST(WordWrap, WrapAllRecutsEverythingAndNotifiesOnceWithoutChanging) {
  TRecordingEditor ed;
  ed.Lines.SetTextStr(Letters(200) + "\r\nshort\r\n" + Letters(90));
  ASSERT_EQ(ed.Lines.VisualLineCount(), 3 + 1 + 2);
  ed.TakeCalls();
  int beforeChange = 0;
  ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
  ed.RightMargin = 100;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.TakeCalls(), (Calls{"LinesChanged", "OnChange(Lines)"}));
  EXPECT_EQ(beforeChange, 0);
  EXPECT_EQ(PieceLengths(ed.Lines, 0), (std::vector<int>{101, 99}));
  EXPECT_EQ(PieceLengths(ed.Lines, 2), (std::vector<int>{90}));
  EXPECT_EQ(ed.Lines.VisualLineCount(), 4);
  EXPECT_EQ(ed.Lines.GetParagraph(2).FirstLine, 3);
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 100));
}

TEST(WordWrap, SwitchingWordWrapOffJoinsEveryParagraphAndOnAgainCutsIt) {
  TRecordingEditor ed;
  const std::string text = Letters(200) + "\r\n" + Letters(82) + "\r\nend\r\n";
  ed.Lines.SetTextStr(text);
  ASSERT_EQ(ed.Lines.VisualLineCount(), 6);
  ed.WordWrap = false;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.VisualLineCount(), ed.Lines.Count());
  EXPECT_EQ(ed.Lines.GetLineText(1), Letters(82));
  EXPECT_EQ(ed.Lines.Text(), text);
  EXPECT_TRUE(StoreInvariants(ed.Lines, false, 80));
  ed.WordWrap = true;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.VisualLineCount(), 6);
  EXPECT_EQ(ed.Lines.Text(), text);
}

TEST(WordWrap, AShortOnePieceParagraphIsLeftUntouched) {
  TRecordingEditor ed;
  ed.Lines.Add(std::string(60, 'y'));
  const char* before = ed.Lines.GetParagraph(0).Pieces[0].data();
  ed.RightMargin = 70;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.GetParagraph(0).Pieces[0].data(), before);
}

TEST(WordWrap, AHundredMegabyteParagraphWithoutABlankIsCutInto81CharacterPieces) {
  TRecordingEditor ed;
  const int size = 100 * 1000 * 1000;
  std::string text(static_cast<size_t>(size), 'z');
  ed.Lines.SetTextStr(text);
  const int pieces = (size + 80) / 81;
  EXPECT_EQ(ed.Lines.VisualLineCount(), pieces);
  EXPECT_EQ(ed.Lines.GetLineText(pieces - 1).size(), static_cast<size_t>(size - (pieces - 1) * 81));
  EXPECT_EQ(ed.Lines.GetTextLength(), size + 2);
  TCaretPos end = ed.Lines.ParagraphPosToCaret(0, size);
  EXPECT_EQ(end.Y, pieces - 1);
  std::string back = ed.Lines.Text();
  EXPECT_TRUE(back.size() == text.size() + 2 && back.compare(0, text.size(), text) == 0);
}
