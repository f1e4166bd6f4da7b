// The assertion build (ASSERTIONS=ON, the mingw-assert preset that `make test` runs) keeps
// assert() on although it is optimised like the others.
#include <gtest/gtest.h>

#include <cassert>

TEST(AssertionBuild, AssertEvaluatesItsConditionWhereAssertionsAreOn) {
  int evaluated = 0;
  assert(++evaluated == 1);
#ifdef ASSERTIONS_ON
  EXPECT_EQ(evaluated, 1);
#else
  (void)evaluated;
#endif
}
