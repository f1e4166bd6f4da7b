// The text units over the store, natively: for each text, the boundaries of every unit
// as a table; floor, next and previous boundary are checked at every offset against it.
#include "editor/access/text_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/support/recording_editor.h"

namespace {

struct UnitCase {
  const char* name;
  std::vector<std::string> paragraphs;
  int rightMargin;
  std::vector<std::string> lines;  // the visual lines the wrap gives (a precondition)
  std::vector<int> character, word, line, paragraph;
};

const UnitCase Cases[] = {
    {"empty text", {}, 80, {}, {0}, {0}, {0}, {0}},
    {"one empty paragraph", {""}, 80, {""}, {0, 2}, {0, 2}, {0, 2}, {0, 2}},
    // a0 b1 ,2 c3 (4 d5 )6 _7 e8 CR9 LF10 | CR11 LF12 | x13 CR14 LF15
    {"delimiters and an empty paragraph",
     {"ab,c(d) e", "", "x"},
     80,
     {"ab,c(d) e", "", "x"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 16},
     {0, 3, 5, 8, 9, 11, 13, 14, 16},
     {0, 11, 13, 16},
     {0, 11, 13, 16}},
    // A wrapped paragraph: lines start at 0, 4 and 9; its words at 0, 4 and 10.
    {"wrapped paragraph",
     {"abc defgh ij", "z"},
     4,
     {"abc ", "defgh", " ij", "z"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17},
     {0, 4, 10, 12, 14, 15, 17},
     {0, 4, 9, 14, 17},
     {0, 14, 17}},
    // A word at the paragraph's second byte: _0 a1 b2 _3 c4 CR5 LF6 | CR7 LF8
    {"a word at the second byte",
     {" ab c", ""},
     80,
     {" ab c", ""},
     {0, 1, 2, 3, 4, 5, 7, 9},
     {0, 1, 4, 5, 7, 9},
     {0, 7, 9},
     {0, 7, 9}},
    // Tab and the characters from 128 up belong to words; leading blanks start no word.
    {"tabs, high characters, leading blanks",
     {"  a\tb \xE9t-u"},
     80,
     {"  a\tb \xE9t-u"},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12},
     {0, 2, 6, 9, 10, 12},
     {0, 12},
     {0, 12}},
};

class UnitTable : public ::testing::TestWithParam<UnitCase> {};

void CheckBoundaries(const TEditorStrings& lines, TTextUnit unit, const std::vector<int>& expected,
                     const char* what, const TLeadBytes* lead = nullptr) {
  SCOPED_TRACE(what);
  const int length = lines.GetTextLength();
  ASSERT_EQ(expected.back(), length);
  for (int x = 0; x <= length; ++x) {
    int floor = 0, next = length, prev = 0;
    for (int b : expected) {
      if (b <= x) floor = b;
      if (b < x) prev = b;
    }
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
      if (*it > x) next = *it;
    EXPECT_EQ(UnitFloor(lines, unit, x, lead), floor) << "floor at " << x;
    EXPECT_EQ(UnitNext(lines, unit, x, lead), next) << "next at " << x;
    EXPECT_EQ(UnitPrev(lines, unit, x, lead), prev) << "previous at " << x;
  }
  // Offsets outside the text are taken at its ends.
  EXPECT_EQ(UnitFloor(lines, unit, -5, lead), 0);
  EXPECT_EQ(UnitNext(lines, unit, length + 7, lead), length);
}

// A move as a walk over the unit's boundaries, one step at a time: the reference for the
// counted moves.
int Walk(const TEditorStrings& lines, TTextUnit unit, int& at, int count, const TLeadBytes* lead = nullptr) {
  at = std::clamp(at, 0, lines.GetTextLength());
  int moved = 0;
  for (; moved < count; ++moved) {
    const int next = UnitNext(lines, unit, at, lead);
    if (next == at) break;
    at = next;
  }
  for (; moved > count && at > 0; --moved) at = UnitPrev(lines, unit, at, lead);
  return moved;
}

// Moves from every offset by counts short and long, against the walk.
void CheckMoves(const TEditorStrings& lines, TTextUnit unit, const TLeadBytes* lead = nullptr) {
  const int length = lines.GetTextLength();
  for (int from = -1; from <= length + 1; ++from) {
    for (int count : {INT_MIN, -100, -5, -3, -2, -1, 1, 2, 3, 5, 100, INT_MAX}) {
      int at = from, expectedAt = from;
      const int expected = Walk(lines, unit, expectedAt, count, lead);
      EXPECT_EQ(MoveByUnits(lines, unit, at, count, lead), expected) << from << " by " << count;
      EXPECT_EQ(at, expectedAt) << from << " by " << count;
    }
  }
}

void CheckCharacterMoves(const TEditorStrings& lines, const TLeadBytes* lead = nullptr) {
  CheckMoves(lines, TTextUnit::Character, lead);
}

TEST_P(UnitTable, BoundariesOfEveryUnitAtEveryOffset) {
  const UnitCase& c = GetParam();
  TRecordingEditor ed;
  ed.RightMargin = c.rightMargin;
  for (const std::string& p : c.paragraphs) ed.Lines.Add(p);
  ASSERT_EQ(ed.Lines.VisualLineCount(), static_cast<int>(c.lines.size()));
  for (size_t i = 0; i < c.lines.size(); ++i)
    ASSERT_EQ(ed.Lines.GetLineText(static_cast<int>(i)), c.lines[i]);
  CheckBoundaries(ed.Lines, TTextUnit::Character, c.character, "character");
  CheckBoundaries(ed.Lines, TTextUnit::Word, c.word, "word");
  CheckBoundaries(ed.Lines, TTextUnit::Line, c.line, "line");
  CheckBoundaries(ed.Lines, TTextUnit::Paragraph, c.paragraph, "paragraph");
  const int length = ed.Lines.GetTextLength();
  CheckBoundaries(ed.Lines, TTextUnit::Document,
                  length == 0 ? std::vector<int>{0} : std::vector<int>{0, length}, "document");
  CheckBoundaries(ed.Lines, TTextUnit::Format,
                  length == 0 ? std::vector<int>{0} : std::vector<int>{0, length}, "format");
}

TEST_P(UnitTable, CharacterAndWordMovesCountWhatAStepByStepWalkPasses) {
  const UnitCase& c = GetParam();
  TRecordingEditor ed;
  ed.RightMargin = c.rightMargin;
  for (const std::string& p : c.paragraphs) ed.Lines.Add(p);
  CheckCharacterMoves(ed.Lines);
  CheckMoves(ed.Lines, TTextUnit::Word);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnitTable, ::testing::ValuesIn(Cases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

class WrappedText : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.RightMargin = 4;
    ed.Lines.Add("abc defgh ij");  // lines "abc ", "defgh", " ij"
    ed.Lines.Add("z");
  }
  TRecordingEditor ed;
};

TEST_F(WrappedText, UnitAtTheEndOfTheTextIsTheLastUnit) {
  const int length = ed.Lines.GetTextLength();  // 17
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Line, length), (TOffsetRange{14, 17}));
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Word, length), (TOffsetRange{15, 17}));
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Character, length), (TOffsetRange{15, 17}));
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Word, 6), (TOffsetRange{4, 10}));
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Line, 9), (TOffsetRange{9, 14}));
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Paragraph, 13), (TOffsetRange{0, 14}));
}

TEST_F(WrappedText, MovesStopAtTheEndsAndCountWhatTheyPassed) {
  struct Move {
    TTextUnit unit;
    int from, count, to, moved;
  } const moves[] = {
      {TTextUnit::Word, 0, 2, 10, 2},       {TTextUnit::Word, 6, 1, 10, 1},  // from inside a word
      {TTextUnit::Word, 6, -1, 4, -1},      {TTextUnit::Word, 0, 100, 17, 6},
      {TTextUnit::Word, 17, -100, 0, -6},   {TTextUnit::Line, 5, 1, 9, 1},
      {TTextUnit::Line, 5, -1, 4, -1},      {TTextUnit::Line, 0, 9, 17, 4},
      {TTextUnit::Character, 11, 2, 14, 2}, {TTextUnit::Character, 14, -1, 12, -1},
      {TTextUnit::Document, 3, 1, 17, 1},   {TTextUnit::Document, 3, -3, 0, -1},
      {TTextUnit::Paragraph, 0, 0, 0, 0},
  };
  for (const Move& m : moves) {
    int at = m.from;
    EXPECT_EQ(MoveByUnits(ed.Lines, m.unit, at, m.count), m.moved)
        << "unit " << static_cast<int>(m.unit) << " from " << m.from << " by " << m.count;
    EXPECT_EQ(at, m.to) << "unit " << static_cast<int>(m.unit) << " from " << m.from << " by " << m.count;
  }
}

TEST_F(WrappedText, TextBetweenReadsAcrossParagraphsAndStopsAtTheMaximum) {
  EXPECT_EQ(TextBetween(ed.Lines, 0, ed.Lines.GetTextLength()), ed.Lines.GetTextStr());
  EXPECT_EQ(TextBetween(ed.Lines, 10, 16), "ij\r\nz\r");
  EXPECT_EQ(TextBetween(ed.Lines, 16, 10), "ij\r\nz\r");
  EXPECT_EQ(TextBetween(ed.Lines, 13, 15), "\nz");
  EXPECT_EQ(TextBetween(ed.Lines, 4, 17, 3), "def");
  EXPECT_EQ(TextBetween(ed.Lines, -3, 500, 0), "");
  EXPECT_EQ(TextBetween(ed.Lines, 14, 900), "z\r\n");
}

TEST_F(WrappedText, CaretAndOffsetConvertBothWays) {
  struct Pair {
    int x, y, offset;
  } const pairs[] = {{0, 0, 0}, {3, 0, 3},  {0, 1, 4},  {4, 1, 8},
                     {0, 2, 9}, {3, 2, 12}, {0, 3, 14}, {1, 3, 15}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(CaretToTextOffset(ed.Lines, p.x, p.y), p.offset) << p.x << "," << p.y;
    const TCaretPos caret = TextOffsetToCaret(ed.Lines, p.offset);
    EXPECT_EQ(caret.X, p.x) << p.offset;
    EXPECT_EQ(caret.Y, p.y) << p.offset;
  }
  // Beyond a line's end, past the last line, inside a CR LF, at the end of the text.
  EXPECT_EQ(CaretToTextOffset(ed.Lines, 40, 0), 4);
  EXPECT_EQ(CaretToTextOffset(ed.Lines, 5, 9), 15);
  EXPECT_EQ(TextOffsetToCaret(ed.Lines, 13).X, 3);
  EXPECT_EQ(TextOffsetToCaret(ed.Lines, 13).Y, 2);
  EXPECT_EQ(TextOffsetToCaret(ed.Lines, 17).Y, 3);
}

// A double-byte code page (the lead bytes of 932): a lead byte with its trail byte in the
// same paragraph is one character and one UTF-16 unit, a lead byte at a paragraph's end
// stands alone, and a trail byte that has a lead byte's value is still a trail byte.
class DoubleByteText : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int c = 0x81; c <= 0x9F; ++c) lead[static_cast<size_t>(c)] = true;
    for (int c = 0xE0; c <= 0xFC; ++c) lead[static_cast<size_t>(c)] = true;
    ed.Lines.Add(
        "a\x93\xFA\x96\x7B"
        "b");                      // a0 L1 T2 L3 T4 b5 CR6 LF7
    ed.Lines.Add("\x81\x40\x82");  // L8 T9 L10 (alone) CR11 LF12
    ed.Lines.Add("\x81\x81x");     // L13 T14 x15 CR16 LF17
    ed.Lines.Add("");              // CR18 LF19
  }
  TRecordingEditor ed;
  TLeadBytes lead{};
  // Each character's start and its UTF-16 units (CR LF: two).
  const std::vector<int> starts{0, 1, 3, 5, 6, 8, 10, 11, 13, 15, 16, 18, 20};
  const std::vector<int> units{1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2};
};

TEST_F(DoubleByteText, CharactersAndTheirUtf16Offsets) {
  CheckBoundaries(ed.Lines, TTextUnit::Character, starts, "character", &lead);
  // UTF-16 units between every two character boundaries, both ways round.
  for (size_t i = 0; i < starts.size(); ++i) {
    long long expected = 0;
    for (size_t j = i; j < starts.size(); ++j) {
      EXPECT_EQ(Utf16Length(ed.Lines, starts[i], starts[j], &lead), expected)
          << starts[i] << ".." << starts[j];
      EXPECT_EQ(Utf16Length(ed.Lines, starts[j], starts[i], &lead), expected);
      if (j < units.size()) expected += units[j];
    }
  }
  EXPECT_EQ(Utf16Length(ed.Lines, 0, 18, &lead), 14);
  EXPECT_EQ(Utf16Length(ed.Lines, 0, 20, &lead), 16);
  EXPECT_EQ(Utf16Length(ed.Lines, 0, 18), 18);  // a single-byte page: its bytes
  // A span from inside a character counts its trail byte as a unit of its own (T2, L3 T4).
  EXPECT_EQ(Utf16Length(ed.Lines, 2, 5, &lead), 2);
  // Character moves count double-byte characters once.
  int at = 0;
  EXPECT_EQ(MoveByUnits(ed.Lines, TTextUnit::Character, at, 100, &lead), 12);
  EXPECT_EQ(at, 20);
  EXPECT_EQ(MoveByUnits(ed.Lines, TTextUnit::Character, at, -4, &lead), -4);
  EXPECT_EQ(at, 13);
  EXPECT_EQ(UnitAt(ed.Lines, TTextUnit::Character, 14, &lead), (TOffsetRange{13, 15}));
  // Counted paragraph by paragraph, as the walk passes them, from every offset (a trail
  // byte's included).
  CheckCharacterMoves(ed.Lines, &lead);
}

}  // namespace
