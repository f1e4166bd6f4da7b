// The line store: the string-list slots, lookups, notifications and their silence,
// range errors, growth, ExtendToCaret and the quiet forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "platform/sysutils.h"
#include "store_check.h"
#include "tests/support/recording_editor.h"

using namespace std::string_literals;
using Calls = std::vector<std::string>;

namespace {

// Reads through Get, so the result holds each paragraph whole and without its CR LF, however it is
// wrapped.
std::vector<std::string> Paragraphs(const TEditorStrings& store) {
  std::vector<std::string> result;
  for (int i = 0; i < store.Count(); ++i) result.push_back(store.Get(i));
  return result;
}

// A wrapped paragraph gives one entry per piece here. With a margin of 3, "abc def" gives "abc "
// and "def", where Paragraphs gives one string.
std::vector<std::string> VisualLines(const TEditorStrings& store) {
  std::vector<std::string> result;
  for (int y = 0; y < store.VisualLineCount(); ++y) result.push_back(store.GetLineText(y));
  return result;
}

// An editor with a margin of 3, holding "abc def" (pieces "abc " and "def") and "gh".
struct WrappedStore : ::testing::Test {
  TRecordingEditor ed;
  TEditorStrings& lines = ed.Lines;
  // The margin is set before the text so that the assignment cuts its pieces by it. Taking the
  // calls at the end leaves the tests with an empty record.
  void SetUp() override {
    ed.RightMargin = 3;
    lines.SetTextStr("abc def\r\ngh\r\n");
    ed.TakeCalls();
  }
};

}  // namespace

TEST(LineStore, EmptyStoreHasNoLines) {
  TRecordingEditor ed;
  EXPECT_EQ(ed.Lines.Count(), 0);
  EXPECT_EQ(ed.Lines.VisualLineCount(), 0);
  EXPECT_EQ(ed.Lines.Text(), "");
  EXPECT_EQ(ed.Lines.GetTextLength(), 0);
  EXPECT_EQ(ed.Lines.Capacity(), 0);
  // Caught by hand instead of with EXPECT_THROW because the message, with the index in it, is
  // checked too.
  try {
    ed.Lines.GetLineText(0);
    FAIL() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (0)");
  }
  // The lookups differ on an empty store: a paragraph position falls back to caret (0,0),
  // LocateLine answers -1 for both numbers, and CaretToParagraphPos throws. A caller has to test
  // for -1 in the second case.
  TCaretPos at = ed.Lines.ParagraphPosToCaret(0, 5);
  EXPECT_EQ(at.X, 0);
  EXPECT_EQ(at.Y, 0);
  TLineLocation where = ed.Lines.LocateLine(0);
  EXPECT_EQ(where.Paragraph, -1);
  EXPECT_EQ(where.Piece, -1);
  EXPECT_THROW(ed.Lines.CaretToParagraphPos(0, 0), EStringListError);
}

// The paragraphs are given without their breaks. The test derives the expected text from them, so
// a case needs no second string.
struct CutCase {
  std::string text;
  std::vector<std::string> paragraphs;
};

TEST(LineStore, WholeTextAssignmentCutsLinesAtCrLfCrAndLf) {
  // The s suffix on the two NUL cases keeps the bytes after the NUL in the string. A plain literal
  // would end at the NUL before the store saw it, and those cases would prove nothing.
  const CutCase cases[] = {
      {"", {}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\rb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
      {"\r\r", {"", ""}},
      {"\n", {""}},
      {"no final break", {"no final break"}},
      {"a\0b\r\nc"s, {"a"}},  // NUL ends the value
      {"\0abc"s, {}},
      {"tab\there", {"tab\there"}},
  };
  for (const CutCase& c : cases) {
    TRecordingEditor ed;
    ed.Lines.SetTextStr(c.text);
    EXPECT_EQ(Paragraphs(ed.Lines), c.paragraphs) << "text: " << ::testing::PrintToString(c.text);
    // Reading back does not return the input: each paragraph gets a CR LF, also where the input
    // had a lone break or none at the end. "a\rb" comes back as "a\r\nb\r\n", so its length goes
    // from 3 to 6.
    std::string back;
    for (const std::string& p : c.paragraphs) back += p + "\r\n";
    EXPECT_EQ(ed.Lines.Text(), back);
    EXPECT_EQ(ed.Lines.GetTextLength(), static_cast<int>(back.size()));
  }
}

TEST(LineStore, WholeTextAssignmentClearsUndoPlacesCaretAndFiresNoChange) {
  TRecordingEditor ed;
  ed.CaretX = 4;
  ed.CaretY = 2;
  int beforeChange = 0;
  ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
  ed.Lines.SetTextStr("a\r\nb");
  // The order is checked as well: the caret goes to the start first, undo is emptied next, and the
  // caret is placed after the editor has heard of the new lines. OnChange(Lines) must be missing
  // from the list.
  EXPECT_EQ(ed.TakeCalls(), (Calls{"MoveCaret(0,0)", "ClearUndo", "LinesChanged", "PlaceCaret(0,0)"}));
  EXPECT_EQ(beforeChange, 0);
  EXPECT_EQ(ed.GetUpdateCount(), 0);
}

TEST(LineStore, WholeTextAssignmentInsideAnOuterUpdateOnlyReplacesTheText) {
  TRecordingEditor ed;
  // A counter of 1 stands for an open BeginUpdate. Compared with the test before, ClearUndo,
  // LinesChanged and PlaceCaret drop out. The counter must be 1 again afterwards, so the
  // assignment takes back just what it added.
  ed.UpdateCount = 1;
  ed.Lines.SetTextStr("x\r\ny\r\n");
  EXPECT_EQ(ed.TakeCalls(), (Calls{"MoveCaret(0,0)"}));
  EXPECT_EQ(ed.GetUpdateCount(), 1);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"x", "y"}));
}

TEST(LineStore, EditsNotifyBeforeAndAfterUnlessHeldOrLoading) {
  struct Case {
    const char* name;
    int updateCount;
    bool loading;
    int beforeChanges;
    Calls calls;
  };
  // Held and loading are silent in different ways. With the counter above zero neither side is
  // told. While loading, OnBeforeChange still fires once and just LinesChanged and OnChange are
  // left out.
  const Case cases[] = {
      {"free", 0, false, 1, {"LinesChanged", "OnChange(Lines)"}},
      {"held", 2, false, 0, {}},
      {"loading", 0, true, 1, {}},
  };
  // Splitting and joining touch two paragraphs but must count as one change, with one notification
  // before and one after. The starting text has two paragraphs so that JoinWithNext(0) has one to
  // join.
  const std::vector<std::pair<const char*, std::function<void(TEditorStrings&)>>> edits = {
      {"Add", [](TEditorStrings& s) { s.Add("new"); }},
      {"Insert", [](TEditorStrings& s) { s.Insert(0, "new"); }},
      {"Put", [](TEditorStrings& s) { s.Put(0, "new"); }},
      {"PutLineText", [](TEditorStrings& s) { s.PutLineText(0, "new"); }},
      {"Delete", [](TEditorStrings& s) { s.Delete(0); }},
      {"SplitParagraph", [](TEditorStrings& s) { s.SplitParagraph(0, 1); }},
      {"JoinWithNext", [](TEditorStrings& s) { s.JoinWithNext(0); }},
  };
  for (const Case& c : cases) {
    for (const auto& [editName, edit] : edits) {
      // Each pairing of state and edit gets its own editor, since the edits change the text and
      // would otherwise build on each other.
      TRecordingEditor ed;
      ed.Lines.SetTextStr("one\r\ntwo");
      ed.TakeCalls();
      // The state is set after the starting text is in and its calls are taken, so it acts on the
      // edit alone.
      ed.UpdateCount = c.updateCount;
      ed.Loading = c.loading;
      int beforeChange = 0;
      ed.Lines.OnBeforeChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &ed.Lines);
        ++beforeChange;
      };
      edit(ed.Lines);
      EXPECT_EQ(beforeChange, c.beforeChanges) << c.name << " " << editName;
      EXPECT_EQ(ed.TakeCalls(), c.calls) << c.name << " " << editName;
    }
  }
}

TEST(LineStore, ClearReleasesEverythingAndMovesTheCaretEvenWhenEmpty) {
  TRecordingEditor ed;
  ed.Lines.Clear();
  EXPECT_EQ(ed.TakeCalls(), (Calls{"MoveCaret(0,0)"}));
  ed.Lines.Add("a");
  ed.TakeCalls();
  ed.Lines.Clear();
  // With lines to remove, the change is announced before the caret moves. On the empty store
  // above, the caret move is the one call made.
  EXPECT_EQ(ed.TakeCalls(), (Calls{"LinesChanged", "OnChange(Lines)", "MoveCaret(0,0)"}));
  EXPECT_EQ(ed.Lines.Count(), 0);
  EXPECT_EQ(ed.Lines.VisualLineCount(), 0);
  // Clearing gives the item storage back as well: the capacity returns to 0 instead of staying at
  // the 64 that the Add had reserved.
  EXPECT_EQ(ed.Lines.Capacity(), 0);
}

TEST(LineStore, AddReturnsTheOldCountAndInsertPlacesBeforeTheIndex) {
  TRecordingEditor ed;
  EXPECT_EQ(ed.Lines.Add("b"), 0);
  EXPECT_EQ(ed.Lines.Add("d"), 1);
  ed.Lines.Insert(0, "a");
  ed.Lines.Insert(2, "c");
  // Index 4 equals Count at this point, which is allowed and appends. The inserts before it turn
  // "b", "d" into "a", "b", "d" and then "a", "b", "c", "d".
  ed.Lines.Insert(4, "e");
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(ed.Lines.AddObject("f", &ed), 5);
  EXPECT_EQ(ed.Lines.Objects(5), &ed);
  // The lookup ignores case: "C" finds the "c" at index 2.
  EXPECT_EQ(ed.Lines.IndexOf("C"), 2);
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 80));
}

TEST(LineStore, PutDropsTheObjectAndPutLineTextKeepsItWhileWrapping) {
  TRecordingEditor ed;
  TObject data;
  ed.Lines.SetTextStr("one\r\ntwo");
  ed.Lines.PutObject(0, &data);
  ed.Lines.PutObject(1, &data);
  ed.Lines.PutLineText(1, "second");
  EXPECT_EQ(ed.Lines.GetObject(1), &data);
  ed.Lines.Put(0, "first");
  EXPECT_EQ(ed.Lines.GetObject(0), nullptr);
  // Without wrapping PutLineText is Put, and drops the object too.
  ed.WordWrap = false;
  ed.Lines.PutLineText(1, "2nd");
  EXPECT_EQ(ed.Lines.GetObject(1), nullptr);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"first", "2nd"}));
}

// A split and a join give what inserting the tail and putting the head, or putting the two
// joined and deleting the second, give: paragraphs, objects, cuts, counts and offsets, also
// where the position lies at a cut, at either end or outside the paragraph.
TEST(LineStore, SplitAndJoinGiveWhatTheirSeparateEditsGive) {
  struct Case {
    const char* name;
    bool split;
    int index, at;
  };
  // The middle paragraph is 23 characters long. With a margin of 7 its first piece is "one two ",
  // 8 characters, so position 8 lies exactly at a cut and position 10 lies inside "three".
  const Case cases[] = {
      {"split at a cut", true, 1, 8},           {"split inside a piece", true, 1, 10},
      {"split at the start", true, 1, 0},       {"split at the end", true, 1, 23},
      {"split before the start", true, 0, -3},  {"split past the end", true, 2, 99},
      {"split the last paragraph", true, 2, 1}, {"join the first two", false, 0, 0},
      {"join the last two", false, 1, 0},
  };
  for (const Case& c : cases) {
    // At 7 the middle paragraph is wrapped. At 80 each paragraph is a single piece, so the same
    // positions are also tried where there is no cut.
    for (int margin : {7, 80}) {
      TRecordingEditor ours, theirs;
      TObject data;
      for (TRecordingEditor* ed : {&ours, &theirs}) {
        ed->RightMargin = margin;
        ed->Lines.SetTextStr("first\r\none two three four five\r\nlast words\r\n");
        for (int i = 0; i < 3; ++i) ed->Lines.PutObject(i, &data);
      }
      if (c.split) {
        ours.Lines.SplitParagraph(c.index, c.at);
        const std::string text = theirs.Lines.Get(c.index);
        // The column is clamped here because SplitParagraph is expected to accept one outside the
        // paragraph. For -3 the whole text moves to the new paragraph and an empty one stays. For
        // 99 the column becomes 10, the length of "last words", and the new paragraph is empty.
        const size_t at = static_cast<size_t>(std::clamp(c.at, 0, static_cast<int>(text.size())));
        theirs.Lines.Insert(c.index + 1, text.substr(at));
        // Put drops the object of the paragraph it writes, so the object comparison below demands
        // the same of the split.
        theirs.Lines.Put(c.index, text.substr(0, at));
      } else {
        ours.Lines.JoinWithNext(c.index);
        // The joined text has to be put before the delete, since the second paragraph is still
        // read here.
        theirs.Lines.Put(c.index, theirs.Lines.Get(c.index) + theirs.Lines.Get(c.index + 1));
        theirs.Lines.Delete(c.index + 1);
      }
      const std::string name = std::string(c.name) + ", margin " + std::to_string(margin);
      EXPECT_EQ(Paragraphs(ours.Lines), Paragraphs(theirs.Lines)) << name;
      EXPECT_EQ(VisualLines(ours.Lines), VisualLines(theirs.Lines)) << name;
      for (int i = 0; i < theirs.Lines.Count(); ++i) {
        EXPECT_EQ(ours.Lines.GetObject(i), theirs.Lines.GetObject(i)) << name << ", paragraph " << i;
        EXPECT_EQ(ours.Lines.ParagraphStartOffset(i), theirs.Lines.ParagraphStartOffset(i)) << name;
      }
      EXPECT_EQ(ours.Lines.GetTextLength(), theirs.Lines.GetTextLength()) << name;
      // Capacities are compared too, so a split or join has to grow the item storage and the
      // columns just as the separate edits do.
      EXPECT_EQ(ours.Lines.Capacity(), theirs.Lines.Capacity()) << name;
      EXPECT_EQ(ours.ColumnCapacity, theirs.ColumnCapacity) << name;
      EXPECT_TRUE(StoreInvariants(ours.Lines, true, margin)) << name;
    }
  }
  TRecordingEditor ed;
  ed.Lines.SetTextStr("one\r\ntwo");
  ed.TakeCalls();
  // A column outside the paragraph is clamped, but a paragraph index outside the list is an error.
  EXPECT_THROW(ed.Lines.SplitParagraph(2, 0), EStringListError);
  // Paragraph 1 exists but has none after it. A join needs index + 1 to be below Count.
  EXPECT_THROW(ed.Lines.JoinWithNext(1), EStringListError);
  EXPECT_THROW(ed.Lines.JoinWithNext(-1), EStringListError);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ed.TakeCalls(), Calls{});
}

TEST(LineStore, RangeErrorsNameTheNumberAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(TEditorStrings&)> call;
    int number;
  };
  // The store: "abc def" (pieces "abc ", "def"), "gh"; margin 3; three visual lines.
  const Case cases[] = {
      {"Get(-1)", [](TEditorStrings& s) { s.Get(-1); }, -1},
      {"Get(Count)", [](TEditorStrings& s) { s.Get(2); }, 2},
      {"Put(Count)", [](TEditorStrings& s) { s.Put(2, "x"); }, 2},
      {"Put(-1)", [](TEditorStrings& s) { s.Put(-1, "x"); }, -1},
      {"GetObject(Count)", [](TEditorStrings& s) { s.GetObject(2); }, 2},
      {"PutObject(-2)", [](TEditorStrings& s) { s.PutObject(-2, nullptr); }, -2},
      {"Insert(Count+1)", [](TEditorStrings& s) { s.Insert(3, "x"); }, 3},
      {"Insert(-1)", [](TEditorStrings& s) { s.Insert(-1, "x"); }, -1},
      {"Delete(Count)", [](TEditorStrings& s) { s.Delete(2); }, 2},
      {"Delete(-1)", [](TEditorStrings& s) { s.Delete(-1); }, -1},
      {"GetParagraph(Count)", [](TEditorStrings& s) { s.GetParagraph(2); }, 2},
      {"GetLineText(3)", [](TEditorStrings& s) { s.GetLineText(3); }, 3},
      {"GetLineText(-1)", [](TEditorStrings& s) { s.GetLineText(-1); }, -1},
      {"GetParagraphOfLine(3)", [](TEditorStrings& s) { s.GetParagraphOfLine(3); }, 3},
      {"PutLineText(3)", [](TEditorStrings& s) { s.PutLineText(3, "x"); }, 3},
      {"PutLineText(-1)", [](TEditorStrings& s) { s.PutLineText(-1, "x"); }, -1},
      {"CaretToParagraphPos(0,7)", [](TEditorStrings& s) { s.CaretToParagraphPos(0, 7); }, 7},
      {"PutQuiet(5)", [](TEditorStrings& s) { s.PutQuiet(5, "x"); }, 5},
      {"PutLineTextQuiet(9)", [](TEditorStrings& s) { s.PutLineTextQuiet(9, "x"); }, 9},
  };
  for (const Case& c : cases) {
    TRecordingEditor ed;
    ed.RightMargin = 3;
    ed.Lines.SetTextStr("abc def\r\ngh");
    ed.TakeCalls();
    int beforeChange = 0;
    ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
    try {
      c.call(ed.Lines);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const EStringListError& e) {
      // The number in the message must be the caller's own, neither clamped nor converted to
      // another index.
      EXPECT_EQ(e.Message(), FormatInt(SListIndexError, c.number)) << c.name;
    }
    EXPECT_EQ(ed.Lines.Text(), "abc def\r\ngh\r\n") << c.name;
    EXPECT_EQ(ed.Lines.VisualLineCount(), 3) << c.name;
    EXPECT_EQ(ed.TakeCalls(), Calls{}) << c.name;
    // No OnBeforeChange may have fired, so an editing method has to check its range before it
    // announces the change.
    EXPECT_EQ(beforeChange, 0) << c.name;
    EXPECT_EQ(ed.GetUpdateCount(), 0) << c.name;
  }
}

TEST(LineStore, PutLineTextPastTheEndIsAnErrorAlsoWithoutWrappedParagraphs) {
  // LocateLine maps such a line to the last paragraph; PutLineText must not overwrite it.
  TRecordingEditor ed;
  ed.Lines.SetTextStr("a\r\nb");
  EXPECT_EQ(ed.Lines.LocateLine(5).Paragraph, 1);
  EXPECT_THROW(ed.Lines.PutLineText(5, "x"), EStringListError);
  EXPECT_EQ(ed.Lines.Text(), "a\r\nb\r\n");
}

TEST(LineStore, ItemsGrowBy64UpTo256ThenByAQuarter) {
  TRecordingEditor ed;
  // From 256 on, the step is a quarter, rounded down: 256 + 64 = 320, 500 + 125 = 625, 625 + 156 =
  // 781.
  const int expected[] = {0, 64, 128, 192, 256, 320, 400, 500, 625, 781, 976, 1220};
  // The loop stops one short of the table's end because each round checks and then grows. The last
  // entry is checked after the loop.
  for (size_t i = 0; i + 1 < std::size(expected); ++i) {
    EXPECT_EQ(ed.Lines.Capacity(), expected[i]);
    ed.Lines.GrowItems();
  }
  EXPECT_EQ(ed.Lines.Capacity(), 1220);
  // Adding grows only when Count reaches the capacity.
  TRecordingEditor other;
  std::vector<int> seen;
  for (int i = 0; i < 700; ++i) {
    other.Lines.Add("x");
    if (seen.empty() || seen.back() != other.Lines.Capacity()) seen.push_back(other.Lines.Capacity());
  }
  // The step to 781 comes with the 626th line, when 625 are in use, and 700 lines do not reach the
  // next one.
  EXPECT_EQ(seen, (std::vector<int>{64, 128, 192, 256, 320, 400, 500, 625, 781}));
}

TEST(LineStore, DeleteRenumbersTheFollowingParagraphs) {
  TRecordingEditor ed;
  ed.RightMargin = 3;
  ed.Lines.SetTextStr("ab\r\nabc def\r\ncd\r\nef");
  ASSERT_EQ(ed.Lines.VisualLineCount(), 5);
  ed.Lines.Delete(1);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(ed.Lines.VisualLineCount(), 3);
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 3));
  ed.Lines.Delete(2);
  ed.Lines.Delete(0);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"cd"}));
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 3));
}

TEST_F(WrappedStore, LocateLineFindsParagraphAndPiece) {
  struct Case {
    int line, paragraph, piece;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, -1, -1}, {-1, -1, -1}, {100, -1, -1}};
  for (const Case& c : cases) {
    TLineLocation at = lines.LocateLine(c.line);
    EXPECT_EQ(at.Paragraph, c.paragraph) << c.line;
    EXPECT_EQ(at.Piece, c.piece) << c.line;
  }
  EXPECT_EQ(VisualLines(lines), (std::vector<std::string>{"abc ", "def", "gh"}));
}

TEST(LineStore, LocateLineWithoutWrappedParagraphsIsADirectIndex) {
  TRecordingEditor ed;
  ed.Lines.SetTextStr("a\r\nb\r\nc");
  struct Case {
    int line, paragraph;
  };
  const Case cases[] = {{0, 0}, {2, 2}, {3, 2}, {1000, 2}, {-1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ed.Lines.LocateLine(c.line).Paragraph, c.paragraph) << c.line;
    EXPECT_EQ(ed.Lines.LocateLine(c.line).Piece, c.paragraph < 0 ? -1 : 0) << c.line;
  }
  // Such a line maps to the last paragraph for CaretToParagraphPos too.
  TParagraphPos pos = ed.Lines.CaretToParagraphPos(4, 7);
  EXPECT_EQ(pos.Paragraph, 2);
  EXPECT_EQ(pos.X, 4);
}

TEST_F(WrappedStore, ParagraphPosToCaretPutsACutPositionAtTheEndOfTheUpperPiece) {
  struct Case {
    int paragraph, px, x, y;
  };
  // The position is used up piece by piece: 5 less the 4 of "abc " is column 1 of "def". Past the
  // paragraph it goes on without counting CR LF, so 8 less the 7 of "abc def" is column 1 of "gh".
  const Case cases[] = {
      {0, 0, 0, 0},  {0, 3, 3, 0},    {0, 4, 4, 0},                // the cut: end of "abc "
      {0, 5, 1, 1},  {0, 7, 3, 1},                                 // "def"
      {0, 8, 1, 2},  {0, 9, 2, 2},                                 // runs on into "gh", no line breaks
      {0, 10, 2, 2}, {0, 1000, 2, 2},                              // past the end: end of the text
      {1, 0, 0, 2},  {1, 2, 2, 2},    {1, 3, 2, 2}, {2, 0, 2, 2},  // a paragraph past the end
  };
  for (const Case& c : cases) {
    TCaretPos at = lines.ParagraphPosToCaret(c.paragraph, c.px);
    EXPECT_EQ(at.X, c.x) << c.paragraph << "," << c.px;
    EXPECT_EQ(at.Y, c.y) << c.paragraph << "," << c.px;
  }
}

TEST_F(WrappedStore, CaretToParagraphPosAddsThePiecesBefore) {
  struct Case {
    int x, y, paragraph, px;
  };
  // The column is added unchecked: (9,1) gives 4 + 9 = 13, beyond the 7 characters of the
  // paragraph. At a cut the way back differs: (0,1) gives position 4, which ParagraphPosToCaret
  // puts at (4,0).
  const Case cases[] = {{0, 0, 0, 0}, {2, 1, 0, 6}, {9, 1, 0, 13}, {1, 2, 1, 1}};
  for (const Case& c : cases) {
    TParagraphPos pos = lines.CaretToParagraphPos(c.x, c.y);
    EXPECT_EQ(pos.Paragraph, c.paragraph) << c.x << "," << c.y;
    EXPECT_EQ(pos.X, c.px) << c.x << "," << c.y;
  }
  TParagraphOfLine of = lines.GetParagraphOfLine(1);
  EXPECT_EQ(of.Paragraph, 0);
  EXPECT_EQ(of.Text, "abc def");
  // LineStart is the column in the paragraph where the visual line begins, here the length of "abc
  // ".
  EXPECT_EQ(of.LineStart, 4);
}

TEST_F(WrappedStore, OffsetsAndLengthCountCrLfAfterEveryParagraph) {
  EXPECT_EQ(lines.ParagraphStartOffset(0), 0);
  EXPECT_EQ(lines.ParagraphStartOffset(1), 9);
  // The index Count is allowed and gives the length of the whole text: 7 + 2 for the first
  // paragraph and 2 + 2 for the second. The cut inside "abc def" adds nothing.
  EXPECT_EQ(lines.ParagraphStartOffset(2), 13);
  EXPECT_EQ(lines.GetTextLength(), 13);
  EXPECT_EQ(lines.Text(), "abc def\r\ngh\r\n");
  EXPECT_EQ(lines.GetParagraphText(0), "abc def");
}

TEST_F(WrappedStore, PutLineTextReflowsTheParagraphAndRenumbersWhenThePieceCountChanges) {
  lines.PutLineText(1, "de");  // "abc de": pieces "abc ", "de"
  EXPECT_EQ(PiecesOf(lines, 0), (std::vector<std::string>{"abc ", "de"}));
  EXPECT_EQ(lines.GetParagraph(1).FirstLine, 2);
  lines.PutLineText(0, "a");  // "ade": one piece
  EXPECT_EQ(PiecesOf(lines, 0), (std::vector<std::string>{"ade"}));
  EXPECT_EQ(lines.GetParagraph(1).FirstLine, 1);
  EXPECT_TRUE(StoreInvariants(lines, true, 3));
  lines.PutLineText(1, "ijk lmn opq");
  EXPECT_EQ(PiecesOf(lines, 1), (std::vector<std::string>{"ijk ", "lmn ", "opq"}));
  EXPECT_EQ(lines.VisualLineCount(), 4);
  EXPECT_TRUE(StoreInvariants(lines, true, 3));
}

TEST(LineStore, ReserveColumnsGrowsTheEditorsCapacityOnly) {
  TRecordingEditor ed;
  ed.ColumnCapacity = 10;
  ed.WordWrap = false;
  // A text as long as the capacity does not make it grow. One character more does, and the new
  // capacity is the length plus one: 11 gives 12, and 20 gives 21. Shorter texts never lower it.
  ed.Lines.Add(std::string(10, 'x'));
  EXPECT_EQ(ed.TakeCalls(), (Calls{"LinesChanged", "OnChange(Lines)"}));
  ed.Lines.Add(std::string(11, 'x'));
  EXPECT_EQ(ed.TakeCalls(), (Calls{"SetColumnCapacity(12)", "LinesChanged", "OnChange(Lines)"}));
  ed.Lines.Put(0, std::string(20, 'x'));
  EXPECT_EQ(ed.TakeCalls(), (Calls{"SetColumnCapacity(21)", "LinesChanged", "OnChange(Lines)"}));
  ed.Lines.Put(0, "");
  EXPECT_EQ(ed.ColumnCapacity, 21);
}

// Where the column capacity grows among the notifications: Put grows it before Changing,
// inserting and replacing a visual line after it.
TEST(LineStore, ColumnsAreReservedBeforeChangingByPutAndAfterItByTheOtherEdits) {
  struct Case {
    const char* name;
    bool wordWrap;
    std::function<void(TEditorStrings&, const std::string&)> edit;
    Calls calls;
  };
  const Calls before = {"SetColumnCapacity(21)", "OnBeforeChange", "LinesChanged", "OnChange(Lines)"};
  const Calls after = {"OnBeforeChange", "SetColumnCapacity(21)", "LinesChanged", "OnChange(Lines)"};
  // PutLineText without wrapping is expected in the order of Put, the one way in which it differs
  // from the wrapped case.
  const Case cases[] = {
      {"Put", true, [](TEditorStrings& s, const std::string& t) { s.Put(1, t); }, before},
      {"PutLineText, no wrap", false, [](TEditorStrings& s, const std::string& t) { s.PutLineText(1, t); },
       before},
      {"PutLineText", true, [](TEditorStrings& s, const std::string& t) { s.PutLineText(1, t); }, after},
      {"Insert", true, [](TEditorStrings& s, const std::string& t) { s.Insert(1, t); }, after},
      {"Add", true, [](TEditorStrings& s, const std::string& t) { s.Add(t); }, after},
  };
  for (const Case& c : cases) {
    TRecordingEditor ed;
    ed.ColumnCapacity = 10;
    ed.WordWrap = c.wordWrap;
    ed.Lines.SetTextStr("one\r\ntwo");
    // The handler writes into the editor's own record, so OnBeforeChange takes its place among the
    // other calls and the order can be compared.
    ed.Lines.OnBeforeChange = [&](TObject*) { ed.Calls.push_back("OnBeforeChange"); };
    ed.TakeCalls();
    c.edit(ed.Lines, std::string(20, 'x'));
    EXPECT_EQ(ed.TakeCalls(), c.calls) << c.name;
  }
}

TEST(LineStore, ExtendToCaretAddsLinesAndBlanksWithTheirUndoRecords) {
  struct Case {
    const char* name;
    std::string text;
    int caretX, caretY;
    Calls calls;
    std::string after;
  };
  // The second number in each record is the caret's line, even for breaks added further up. The
  // first is the length of the last line at that moment: 2 after "cd", then 0 for the new empty
  // lines. In the empty store two lines are added but one CRLF is recorded.
  const Case cases[] = {
      {"three lines below, five columns right",
       "ab\r\ncd",
       5,
       4,
       {"ReLineUndo(2,4,CRLF)", "ReLineUndo(0,4,CRLF)", "ReLineUndo(0,4,CRLF)", "ReLineUndo(0,4,5 blanks)"},
       "ab\r\ncd\r\n\r\n\r\n     \r\n"},
      {"empty store", "", 2, 1, {"ReLineUndo(0,1,CRLF)", "ReLineUndo(0,1,2 blanks)"}, "\r\n  \r\n"},
      {"inside the text", "abc\r\nd", 3, 0, {}, "abc\r\nd\r\n"},
      {"beyond the end of a line", "abc\r\nd", 3, 1, {"ReLineUndo(1,1,2 blanks)"}, "abc\r\nd  \r\n"},
  };
  for (const Case& c : cases) {
    TRecordingEditor ed;
    ed.WordWrap = false;
    ed.Lines.SetTextStr(c.text);
    ed.CaretX = c.caretX;
    ed.CaretY = c.caretY;
    ed.TakeCalls();
    ed.Lines.ExtendToCaret();
    EXPECT_EQ(ed.TakeCalls(), c.calls) << c.name;  // no notification: the counter is held
    EXPECT_EQ(ed.Lines.Text(), c.after) << c.name;
    EXPECT_EQ(ed.GetUpdateCount(), 0) << c.name;
  }
}

TEST(LineStore, ExtendToCaretReflowsThePaddedLineWhileWrapping) {
  TRecordingEditor ed;
  ed.RightMargin = 3;
  ed.Lines.SetTextStr("ab");
  ed.CaretX = 6;
  ed.CaretY = 0;
  ed.Lines.ExtendToCaret();
  // Four blanks fill "ab" up to column 6. A piece can be one character longer than the margin of
  // 3, which gives 4 and 2.
  EXPECT_EQ(PieceLengths(ed.Lines, 0), (std::vector<int>{4, 2}));  // "ab  ", "  "
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 3));
}

TEST(LineStore, QuietFormsSendNothingAndRestoreTheCounterAlsoOnErrors) {
  TRecordingEditor ed;
  ed.Lines.SetTextStr("a\r\nb");
  ed.TakeCalls();
  int beforeChange = 0;
  ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
  ed.Lines.PutQuiet(0, "x");
  ed.Lines.PutLineTextQuiet(1, "y");
  // The quiet assignment leaves out the ClearUndo, LinesChanged and PlaceCaret that SetTextStr
  // sends when no update is open.
  ed.Lines.SetTextQuiet("p\r\nq\r\nr");
  EXPECT_EQ(ed.TakeCalls(), (Calls{"MoveCaret(0,0)"}));  // from the Clear of the assignment
  EXPECT_EQ(beforeChange, 0);
  EXPECT_EQ(Paragraphs(ed.Lines), (std::vector<std::string>{"p", "q", "r"}));
  EXPECT_THROW(ed.Lines.PutQuiet(3, "x"), EStringListError);
  EXPECT_THROW(ed.Lines.PutLineTextQuiet(-1, "x"), EStringListError);
  // A counter left raised by a failed call would hold back the notifications of later edits, so it
  // must be 0 again after a throw.
  EXPECT_EQ(ed.GetUpdateCount(), 0);
  ed.CaretY = -1;  // no such line: GetLineText fails inside ExtendToCaret
  EXPECT_THROW(ed.Lines.ExtendToCaret(), EStringListError);
  EXPECT_EQ(ed.GetUpdateCount(), 0);
}

TEST(LineStore, BeginUpdateNestsAndNotifiesOnTheOutermostTransitions) {
  TRecordingEditor ed;
  int beforeChange = 0;
  ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
  ed.Lines.BeginUpdate();
  ed.Lines.BeginUpdate();
  // OnBeforeChange fires when the counter leaves 0, not again for the nested call. The calls after
  // a change wait in the same way for the EndUpdate that brings it back to 0.
  EXPECT_EQ(beforeChange, 1);
  ed.Lines.EndUpdate();
  EXPECT_EQ(ed.TakeCalls(), Calls{});
  ed.Lines.EndUpdate();
  EXPECT_EQ(ed.TakeCalls(), (Calls{"LinesChanged", "OnChange(Lines)"}));
}

TEST(LineStore, WorksWithoutAnEditorAsAPlainUnwrappedList) {
  TEditorStrings store;
  // The first paragraph is 96 characters long, more than the margin of 80 that the editors above
  // start with, so one visual line for it shows that nothing is wrapped here.
  store.SetTextStr(
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      "fifteen sixteen\r\nb");
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.VisualLineCount(), 2);
  store.PutLineText(1, "c");
  // There is no editor and so no caret to extend to. The call must return and leave the text as it
  // was.
  store.ExtendToCaret();
  EXPECT_EQ(store.Get(1), "c");
  EXPECT_TRUE(StoreInvariants(store, false, 80));
}
