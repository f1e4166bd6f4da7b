// The word rules: delimiters and the word at a position.
#include "editor/text/words.h"

#include <gtest/gtest.h>

TEST(WordDelimiters, AreExactlyTheTwentyFiveCodes) {
  int count = 0;
  for (int c = 0; c < 256; ++c) count += IsWordDelimiter(static_cast<unsigned char>(c));
  EXPECT_EQ(count, 25);
  for (unsigned char c : std::string("\t#$&'<>?^_`~09azAZ\xC0\xFF"))
    EXPECT_FALSE(IsWordDelimiter(c)) << int(c);
  for (unsigned char c : std::string(" !\"%()*+,-./:;=@[\\]{|}")) EXPECT_TRUE(IsWordDelimiter(c)) << c;
}

TEST(GetWordAt, FindsTheWordAtOrJustBehindThePosition) {
  struct Case {
    std::string text;
    int pos;
    int start;
    std::string word;
    int end;
  };
  const Case cases[] = {
      {"ab cd", 3, 1, "ab", 3},  // the blank after a word finds that word
      {"ab cd", 4, 4, "cd", 6},     {"ab cd", 1, 1, "ab", 3},
      {"ab  cd", 4, 5, " ", 4},  // a delimiter between delimiters is its own word
      {"foo(bar)", 5, 5, "bar", 8}, {"x", 0, 0, "", 0},
      {"x", 2, 0, "", 0},
  };
  for (const Case& c : cases) {
    const TWordAt w = GetWordAt(c.text, c.pos);
    EXPECT_EQ(w.Word, c.word) << c.text << " @" << c.pos;
    if (!c.word.empty() && c.word != " ") {
      EXPECT_EQ(w.WordStart, c.start) << c.text << " @" << c.pos;
      EXPECT_EQ(w.WordEnd, c.end) << c.text << " @" << c.pos;
    }
  }
}
