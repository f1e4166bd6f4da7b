// The string-list base and TStringList: update nesting, the whole-text assignment, name
// lookup with objects, range errors, byte-exact files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/strings.h"
#include "platform/sysutils.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A string list that records its SetUpdateState calls.
class TRecordingList : public TStringList {
 public:
  // One entry for each notification, true for the start of an update and false for its end.
  std::vector<bool> States;

 protected:
  void SetUpdateState(bool Updating) override { States.push_back(Updating); }
};

// Reads through Count and the index operator, so that a whole list can be compared in one
// expectation.
std::vector<std::string> Items(const TStrings& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list[i]);
  return items;
}

}  // namespace

TEST(StringList, UpdatesNestAndNotifyOnTheOutermostTransitionsOnly) {
  TRecordingList list;
  list.BeginUpdate();
  list.BeginUpdate();
  list.EndUpdate();
  // The counter went 1, 2, 1 and has not reached 0, so no end has been reported yet.
  EXPECT_EQ(list.States, (std::vector<bool>{true}));
  EXPECT_EQ(list.UpdateCount(), 1);
  list.EndUpdate();
  list.EndUpdate();  // unbalanced: nothing
  EXPECT_EQ(list.States, (std::vector<bool>{true, false}));
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringList, TextAssignmentRunsInsideOneUpdate) {
  TRecordingList list;
  list.SetText("a\r\nb");
  // A single pair shows that dropping the old lines and adding the new ones share one update.
  EXPECT_EQ(list.States, (std::vector<bool>{true, false}));
  EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
}

TEST(StringList, TextAssignmentCutsLinesByTheRuleOfTheLibrary) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // CR LF, a lone CR and a lone LF each end a line, so "\n\r" ends two and leaves an empty line
  // between. A line end at the very end adds no further line, and a zero character ends the text.
  const Case cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"x\0y"s, {"x"}},
      {"end", {"end"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    // An old line shows that assignment replaces the content, also when the new text is empty.
    list.Add("old");
    list.SetText(c.text);
    EXPECT_EQ(Items(list), c.lines) << ::testing::PrintToString(c.text);
    std::string back;
    // Text closes every line with CR LF, the last one too, so "end" comes back as "end\r\n".
    for (const std::string& line : c.lines) back += line + "\r\n";
    EXPECT_EQ(list.Text(), back);
  }
}

TEST(StringList, IndexOfFindsANameWithoutRegardToCaseAndObjectsPairWithIt) {
  TStringList controls;
  // These live on the stack, so the list must keep their addresses without freeing them.
  TObject form, memo;
  EXPECT_EQ(controls.AddObject("Form1", &form), 0);
  EXPECT_EQ(controls.AddObject("MemoEx1", &memo), 1);
  EXPECT_EQ(controls.IndexOf("MemoEx1"), 1);
  EXPECT_EQ(controls.IndexOf("memoex1"), 1);
  // The whole name has to match; a leading part is not enough.
  EXPECT_EQ(controls.IndexOf("Memo"), -1);
  EXPECT_EQ(controls.Objects(controls.IndexOf("form1")), &form);
  controls.CaseSensitive = true;
  EXPECT_EQ(controls.IndexOf("memoex1"), -1);
  controls.Put(1, "Renamed");
  EXPECT_EQ(controls.Objects(1), &memo);  // Put keeps the object
  controls.Insert(0, "First");
  // The inserted line has no object, and the others move along with their names.
  EXPECT_EQ(controls.Objects(0), nullptr);
  controls.Delete(0);
  EXPECT_EQ(Items(controls), (std::vector<std::string>{"Form1", "Renamed"}));
}

TEST(StringList, RangeErrorsCarryTheIndex) {
  TStringList list;
  list.Add("a");
  struct Case {
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*call)(TStringList&);
    int index;
  };
  // The list has one item, so 1 is already too high for Get, PutObject and Delete. Insert is tried
  // with 2, one beyond the appending position.
  const Case cases[] = {
      {[](TStringList& l) { l.Get(1); }, 1},         {[](TStringList& l) { l.Put(-1, "x"); }, -1},
      {[](TStringList& l) { l.GetObject(2); }, 2},   {[](TStringList& l) { l.PutObject(1, nullptr); }, 1},
      {[](TStringList& l) { l.Insert(2, "x"); }, 2}, {[](TStringList& l) { l.Delete(1); }, 1},
  };
  for (const Case& c : cases) {
    try {
      c.call(list);
      ADD_FAILURE() << "no exception for " << c.index;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), FormatInt(SListIndexError, c.index));
    }
    // All cases share the list, so each must leave it as it was.
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a"}));
  }
}

TEST(StringList, FilesAreReadAndWrittenAsBytes) {
  const fs::path dir = fs::temp_directory_path() / "core_strings_files";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
  // The s suffix keeps what follows the zero byte. Loading keeps that byte inside its line,
  // whereas SetText stops at it.
  const std::string bytes = "line\r\n\xff\xfe\0x\r\n\r\n"s;
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(in, std::ios::binary) << bytes;
  TStringList list;
  list.LoadFromFile(in);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"line", "\xff\xfe\0x"s, ""}));
  list.SaveToFile(out);
  // Binary mode, as text mode on Windows would turn CR LF into LF and hide a difference.
  std::ifstream back(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), std::istreambuf_iterator<char>()), bytes);
  // Windows does not delete a file that is still open this way, so it is closed before the
  // cleanup.
  back.close();
  EXPECT_THROW(list.LoadFromFile((dir / "missing.txt").string()), EFOpenError);
  // The failed load has left the three lines in place.
  EXPECT_EQ(list.Count(), 3);
  EXPECT_THROW(list.SaveToFile((dir / "none" / "x.txt").string()), EFCreateError);
  fs::remove_all(dir);
}
