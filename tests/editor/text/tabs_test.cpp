// The text functions of tabs and indentation.
#include "editor/text/tabs.h"

#include <gtest/gtest.h>

namespace {

TEST(TabTextFunctions, PosFromAndReplaceAll) {
  EXPECT_EQ(ReplaceAll("abab", "ab", "x"), "xx");
  EXPECT_EQ(ReplaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("abc", "x", "y"), "abc");
  EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", "\r\n  "), "a\r\n  b\r\n  ");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa") << "replacements are not searched again";
  // Positions count from 1 and the start position itself is searched: from 1 the b at 2 is found,
  // from 3 that one is passed and the b at 4 is found. A result of 0 means no match.
  EXPECT_EQ(PosFrom("b", "abcb", 1), 2);
  EXPECT_EQ(PosFrom("b", "abcb", 3), 4);
  EXPECT_EQ(PosFrom("cb", "abcb", 4), 0) << "too few characters left";
  EXPECT_EQ(PosFrom("", "abc", 1), 0);
  EXPECT_EQ(PosFrom("a", "", 1), 0);
  EXPECT_EQ(TrimRightWhite("ab \t\r\n"), "ab");
}

}  // namespace
