/*
 * Checks that a pointer list keeps its order through adding, inserting at the front and deleting,
 * and that an index past the end raises an error.
 */
#include <gtest/gtest.h>

#include "platform/classes.h"
#include "platform/sysutils.h"

TEST(ObjectList, RangeErrorsCarryTheIndex) {
  TList list;
  int a = 1, b = 2;
  EXPECT_EQ(list.Add(&a), 0);
  list.Insert(0, &b);
  EXPECT_EQ(list.Get(0), &b);
  EXPECT_EQ(list.IndexOf(&a), 1);
  try {
    list.Get(2);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  EXPECT_THROW(list.Insert(3, &a), EListError);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Last(), &a);
}
