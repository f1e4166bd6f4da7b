// The text rules of completion: fields, the word before the caret, matching, auto-change
// pairs, template expansion and the placement of the list.
#include "editor/text/completion_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {
std::string Lower(const std::string& text) {
  std::string result = text;
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}
const TCaseConverter LowerCase = Lower;

std::unique_ptr<TStringList> MakeList(std::initializer_list<const char*> lines) {
  auto list = std::make_unique<TStringList>();
  for (const char* line : lines) list->Add(line);
  return list;
}
}  // namespace

TEST(GetFieldTest, CutsAtEachSeparator) {
  struct Case {
    const char* text;
    int index;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"name=display", 0, "=", "name"},
      {"name=display", 1, "=", "display"},
      {"name=display", 2, "=", ""},
      {"name=desc=body", 2, "=", "body"},
      {"name=desc=a=b", 2, "=", "a"},
      {"plain", 0, "=", "plain"},
      {"plain", 1, "=", ""},
      {"=skip", 0, "=", ""},
      {"=skip", 1, "=", "skip"},
      {"a==b", 1, "=", ""},
      {"a==b", 2, "=", "b"},
      {"a=", 1, "=", ""},
      {"any", -1, "=", ""},
      {"", 0, "=", ""},
      {"if::if (|) then", 1, "::", "if (|) then"},
      {"if::x", 0, "::", "if"},
      {"whole", 0, "", "whole"},
      {"whole", 1, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetField(c.text, c.index, c.separator), c.expected)
        << '"' << c.text << "\" field " << c.index << " cut at \"" << c.separator << '"';
}

TEST(WordAtColumnTest, TheWordThroughTheColumn) {
  struct Case {
    const char* line;
    int column;
    const char* expected;
  } cases[] = {
      {"x := alp", 8, "alp"},                        // caret after the word
      {"x := alp", 7, "alp"},                        // inside it: the whole word
      {"x := alp", 6, "alp"}, {"x := alp", 5, " "},  // a delimiter is itself
      {"x := alp", 0, ""},                           // start of the line
      {"x := alp", 9, ""},                           // beyond the line
      {"foo(bar", 4, "("},    {"foo(bar", 3, "foo"}, {"a_b1.c", 3, "a_b1"}, {"", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WordAtColumn(c.line, c.column), c.expected) << '"' << c.line << "\" column " << c.column;
}

TEST(MatchTest, PrefixesWithoutRegardToCase) {
  const auto list = MakeList({"alphabet=first", "Alpha=second", "beta"});
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "alp"), 0);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "ALPHA"), 0);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "alphab"), 0);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "alphax"), -1);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "B"), 2);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, ""), 0);          // an empty word matches every line
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "betamax"), -1);  // longer than the line
  EXPECT_TRUE(SameWord(LowerCase, "Alpha", "aLPHA"));
  EXPECT_FALSE(SameWord(LowerCase, "alpha", "alphabet"));
  EXPECT_FALSE(SameWord(LowerCase, "alphabet", "alpha"));
}

TEST(MatchTest, TheConverterDecidesWhatIsEqual) {
  // A converter that folds 'x' into 'k' makes them match.
  const TCaseConverter folding = [](const std::string& text) {
    std::string result = Lower(text);
    for (char& c : result)
      if (c == 'x') c = 'k';
    return result;
  };
  const auto list = MakeList({"kilo"});
  EXPECT_EQ(FindFirstMatch(folding, *list, "XI"), 0);
  EXPECT_EQ(FindFirstMatch(LowerCase, *list, "XI"), -1);
  // Each side is converted once: a conversion that moves x to y and y to z tells x from y,
  // though converting twice would make both z.
  const TCaseConverter shifting = [](const std::string& text) {
    std::string result = text;
    for (char& c : result)
      if (c == 'x' || c == 'y') ++c;
    return result;
  };
  EXPECT_FALSE(SameWord(shifting, "x", "y"));
  EXPECT_TRUE(SameWord(shifting, "ax", "Ax"));
}

TEST(TrimBlanksTest, BlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimBlanks(" \t word \r\n"), "word");
  EXPECT_EQ(TrimBlanks("a b"), "a b");
  EXPECT_EQ(TrimBlanks(" \x01 "), "");
}

TEST(ParseAutoChangeTest, PairsSortedByLength) {
  const auto lines = MakeList({"becuase=because", "TEH=the", "=skipped", "(c)=\xA9", "alone", "ab=a b"});
  const std::vector<TAutoChangeWord> words = ParseAutoChangeLines(*lines, "=", LowerCase);
  ASSERT_EQ(words.size(), 5u);
  for (size_t i = 1; i < words.size(); ++i) EXPECT_LE(words[i - 1].From.size(), words[i].From.size());
  auto find = [&](const std::string& from) -> const TAutoChangeWord* {
    for (const TAutoChangeWord& w : words)
      if (w.From == from) return &w;
    return nullptr;
  };
  EXPECT_EQ(words.front().From, "ab");
  EXPECT_EQ(words.back().From, "becuase");
  ASSERT_NE(find("teh"), nullptr);  // From is converted, To kept as written
  EXPECT_EQ(find("teh")->To, "the");
  ASSERT_NE(find("alone"), nullptr);  // no separator: an empty replacement
  EXPECT_EQ(find("alone")->To, "");
  ASSERT_NE(find("(c)"), nullptr);
  EXPECT_EQ(find("(c)")->To, "\xA9");
  EXPECT_EQ(find(""), nullptr);  // a line starting with the separator is skipped
}

TEST(ParseAutoChangeTest, OtherSeparator) {
  const auto lines = MakeList({"a->b", "teh->the=x"});
  const std::vector<TAutoChangeWord> words = ParseAutoChangeLines(*lines, "->", LowerCase);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].From, "a");
  EXPECT_EQ(words[0].To, "b");
  EXPECT_EQ(words[1].From, "teh");
  EXPECT_EQ(words[1].To, "the=x");
}

TEST(ExpandTemplateTest, LineBreaksIndentedAndTheCaretMarked) {
  struct Case {
    const char* body;
    int indent;
    const char* text;
    int caret;
  } cases[] = {
      {"begin/n  |/nend", 4, "begin\r\n      \r\n    end", 13},
      {"begin/n  |/nend", 0, "begin\r\n  \r\nend", 9},
      {"if (|) then", 2, "if () then", 4},
      {"no marker", 3, "no marker", 9},
      {"|first", 0, "first", 0},
      {"a|b|c", 0, "abc", 1},  // the first marker places the caret; every one is removed
      {"x/n", 1, "x\r\n ", 4},
      // Every line break before the marker moves the caret by its indentation.
      {"a/n/n|b", 4, "a\r\n    \r\n    b", 13},
      {"/n/n/n|", 2, "\r\n  \r\n  \r\n  ", 12},
  };
  for (const Case& c : cases) {
    const TExpandedTemplate result = ExpandTemplate(c.body, "/n", '|', c.indent);
    EXPECT_EQ(result.Text, c.text) << c.body;
    EXPECT_EQ(result.CaretOffset, c.caret) << c.body;
  }
}

TEST(ExpandTemplateTest, CaretFollowsMarkersOfAnyLength) {
  // A one-character marker: the caret still lands where the caret marker stood.
  const TExpandedTemplate result = ExpandTemplate("a~b~|c", "~", '|', 2);
  EXPECT_EQ(result.Text, "a\r\n  b\r\n  c");
  EXPECT_EQ(result.CaretOffset, 10);
}

TEST(PlaceCompletionListTest, UnderOrAboveTheCaret) {
  TListPlacementInput in;
  in.CellLeft = 40;
  in.CellTop = 30;  // the row under the caret
  in.OriginX = 100;
  in.OriginY = 200;
  in.CellHeight = 15;
  in.EditorWidth = 495;
  in.ScreenHeight = 600;
  struct Case {
    const char* what;
    int items, dropDownCount, dropDownWidth, screenHeight, originY;
    TListPlacement expected;
  } cases[] = {
      {"20 rows show 6", 20, 6, 300, 600, 200, {138, 229, 300, 80}},
      {"fewer rows than the count", 2, 6, 300, 600, 200, {138, 229, 300, 28}},
      {"width 0: the editor and two borders", 3, 6, 0, 600, 200, {138, 229, 497, 41}},
      {"near the bottom: above the caret line", 20, 6, 300, 300, 200, {138, 135, 300, 80}},
      {"exactly fits below", 20, 6, 300, 309, 200, {138, 229, 300, 80}},
      {"no room above either: below", 20, 6, 300, 100, 40, {138, 69, 300, 80}},
  };
  for (const Case& c : cases) {
    in.ItemCount = c.items;
    in.DropDownCount = c.dropDownCount;
    in.DropDownWidth = c.dropDownWidth;
    in.ScreenHeight = c.screenHeight;
    in.OriginY = c.originY;
    const TListPlacement got = PlaceCompletionList(in);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << got.Left << "," << got.Top << " " << got.Width << "x"
                               << got.Height;
  }
}
