// Our members keep their names where windows.h is included: this file includes it (through
// platform/windows_api.h, as every Windows file does), and the string list is defined in a
// portable file that does not. A member that windows.h renamed here would not link.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/graphics.h"
#include "platform/strings.h"
#include "platform/windows_api.h"

namespace {

#define NAME_AFTER_MACROS(name) NAME_AS_WRITTEN(name)
#define NAME_AS_WRITTEN(name) #name
static_assert(std::string_view(NAME_AFTER_MACROS(GetObject)) == "GetObject");
static_assert(std::string_view(NAME_AFTER_MACROS(TextOut)) == "TextOut");
static_assert(std::string_view(NAME_AFTER_MACROS(AddForm)) == "AddForm");
static_assert(std::string_view(NAME_AFTER_MACROS(FindText)) == "FindText");
static_assert(std::string_view(NAME_AFTER_MACROS(ReplaceText)) == "ReplaceText");

}  // namespace

TEST(MemberNames, TheStringListsGetObjectHasOneNameInWindowsAndPortableFiles) {
  TStringList list;
  TObject marker;
  list.AddObject("a", nullptr);
  list.AddObject("b", &marker);
  // A qualified call is a direct call of the symbol defined in platform/strings.cpp, which
  // includes no windows.h; the pointer to member goes through the same name.
  EXPECT_EQ(list.TStringList::GetObject(1), &marker);
  TObject* (TStrings::*viaBase)(int) const = &TStrings::GetObject;
  TObject* (TStringList::*direct)(int) const = &TStringList::GetObject;
  EXPECT_EQ((list.*viaBase)(1), &marker);
  EXPECT_EQ((list.*direct)(0), nullptr);
  EXPECT_EQ(list.Objects(1), &marker);
}
