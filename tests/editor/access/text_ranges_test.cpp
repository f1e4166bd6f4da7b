// Tracked ranges, natively: what a range becomes after the edits around it (a table), its
// moves, and ranges carried across long random runs of edits against a plain reference
// (a string and offsets moved by the edit each operation stands for).
#include "editor/access/text_ranges.h"

#include <gtest/gtest.h>

#include <climits>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/recording_editor.h"

namespace {

// Each row becomes one test: the paragraphs are added to a new editor, a range is laid over start
// to end, the edit runs once, and the range's text and start are compared. The end isn't compared
// on its own; text and start together fix it.
struct EditCase {
  const char* name;
  std::vector<std::string> paragraphs;
  int start, end;  // the range before the edit
  // A plain function pointer, so the lambdas in the table can't capture anything; an edit works on
  // the editor it is handed.
  void (*edit)(TRecordingEditor&);
  std::string text;  // the range's text after it
  // Needed beside the text because a collapsed range reads as "" wherever it stands.
  int newStart;
};

// Offsets run through the whole text, and a paragraph takes its length plus two for its CR LF. In
// {"one", "alpha beta gamma"} the second paragraph starts at 5, so "beta" is 11 to 15. Put hands
// over a whole new paragraph, yet the range is expected to follow just the part that differs:
// "alphaeta gamma" removes 5 to 7, so a range of 6 to 10 becomes 5 to 8, "eta".
const EditCase EditCases[] = {
    {"its text deleted collapses it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Put(0, "alpha  gamma"); },
     "",
     6},
    {"text typed at its start stays out",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Put(0, "alpha Xbeta gamma"); },
     "beta",
     7},
    {"text typed at its end stays out",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Put(0, "alpha betaX gamma"); },
     "beta",
     6},
    {"text typed inside joins it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Put(0, "alpha beXta gamma"); },
     "beXta",
     6},
    {"a deletion across its start cuts it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Put(0, "alphaeta gamma"); },
     "eta",
     5},
    {"a paragraph deleted before it moves it",
     {"one", "alpha beta gamma"},
     11,
     15,
     [](TRecordingEditor& ed) { ed.Lines.Delete(0); },
     "beta",
     6},
    {"a paragraph inserted before it moves it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Insert(0, "new"); },
     "beta",
     11},
    {"its paragraph deleted collapses it",
     {"one", "alpha beta gamma", "two"},
     11,
     15,
     [](TRecordingEditor& ed) { ed.Lines.DeleteParagraphs(1, 1); },
     "",
     5},
    {"one visual line replaced keeps the rest",
     {"alpha beta gamma delta"},
     17,
     22,
     [](TRecordingEditor& ed) {
       ed.RightMargin = 11;  // lines "alpha beta " and "gamma delta"
       ed.Lines.WrapAll();
       ed.Lines.PutLineText(0, "alpha ");
     },
     "delta",
     12},
    {"the whole text assigned collapses it at the start",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.SetTextStr("x\r\ny"); },
     "",
     0},
    {"clearing collapses it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) { ed.Lines.Clear(); },
     "",
     0},
    {"a new wrap keeps it",
     {"alpha beta gamma"},
     6,
     10,
     [](TRecordingEditor& ed) {
       // A margin narrower than the words forces new visual lines. Those breaks are not characters
       // of the text, so no offset may change.
       ed.RightMargin = 3;
       ed.Lines.WrapAll();
     },
     "beta",
     6},
};

class RangeAfterEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(RangeAfterEdit, FollowsTheEdit) {
  const EditCase& c = GetParam();
  TRecordingEditor ed;
  for (const std::string& p : c.paragraphs) ed.Lines.Add(p);
  TRangeTracker tracker;
  // Attached after the paragraphs are in, since the offsets of the case are for the finished text;
  // the one edit under test is what the tracker gets to see.
  ed.Lines.Watcher = &tracker;
  TTrackedRange range(tracker, c.start, c.end);
  c.edit(ed);
  EXPECT_EQ(range.Text(ed.Lines), c.text);
  EXPECT_EQ(range.Start(ed.Lines), c.newStart);
  // Locals go in reverse order, the tracker before the editor, so the editor must let go of the
  // pointer first.
  ed.Lines.Watcher = nullptr;
}

// GoogleTest accepts no blanks or punctuation in a parameter's name, so these are dropped. Two
// rows whose names differ in nothing else would collide.
INSTANTIATE_TEST_SUITE_P(Edits, RangeAfterEdit, ::testing::ValuesIn(EditCases), [](const auto& info) {
  std::string name;
  // The cast in the loop matters because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

// These tests leave the tracker unattached to the editor: the text stays as SetUp made it, and the
// ranges move by their own calls alone.
class OneParagraph : public ::testing::Test {
 protected:
  void SetUp() override { ed.Lines.Add("alpha beta gamma"); }  // words at 0, 6 and 11; 18 in all
  TRecordingEditor ed;
  TRangeTracker tracker;
};

// The word units start at 0, 6, 11 and 16, the last being the CR LF. A range that holds a unit
// stops at 16, because a start at 18 would leave nothing to hold. Going back by five therefore
// passes three starts: 11, 6 and 0.
TEST_F(OneParagraph, MoveKeepsOneUnitUntilNoWholeUnitIsLeft) {
  TTrackedRange range(tracker, 8, 8);
  range.ExpandToUnit(ed.Lines, TTextUnit::Word);
  EXPECT_EQ(range.Text(ed.Lines), "beta ");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Word, 1), 1);
  EXPECT_EQ(range.Text(ed.Lines), "gamma");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Word, 1), 1);
  EXPECT_EQ(range.Text(ed.Lines), "\r\n");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Word, 1), 0);
  EXPECT_EQ(range.Text(ed.Lines), "\r\n");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Word, -5), -3);
  EXPECT_EQ(range.Text(ed.Lines), "alpha ");
}

// An empty range has no unit to keep, so unlike a filled one it may reach 18, the end of the text.
// From inside "beta" one word back is the word's own start, 6.
TEST_F(OneParagraph, CollapsedRangeMovesAsAPoint) {
  TTrackedRange range(tracker, 8, 8);
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Word, -1), -1);
  EXPECT_EQ(range.Start(ed.Lines), 6);
  EXPECT_EQ(range.End(ed.Lines), 6);
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Document, 3), 1);
  EXPECT_EQ(range.Start(ed.Lines), 18);
}

// The end goes from 11 to 9, leaving "bet". Then the start goes from 6 to 11, past 9, and pulls
// the end to 11. Setting the end to 3 pulls the start back the same way, so start never exceeds
// end.
TEST_F(OneParagraph, AnEndpointMovedPastTheOtherTakesItAlong) {
  TTrackedRange range(tracker, 6, 11);
  EXPECT_EQ(range.MoveEndpointByUnit(ed.Lines, TEndpoint::End, TTextUnit::Character, -2), -2);
  EXPECT_EQ(range.Text(ed.Lines), "bet");
  EXPECT_EQ(range.MoveEndpointByUnit(ed.Lines, TEndpoint::Start, TTextUnit::Character, 5), 5);
  EXPECT_EQ(range.Start(ed.Lines), 11);
  EXPECT_EQ(range.End(ed.Lines), 11);
  range.SetEndpoint(TEndpoint::End, 3);
  EXPECT_EQ(range.Start(ed.Lines), 3);
  EXPECT_EQ(range.End(ed.Lines), 3);
}

TEST_F(OneParagraph, AStaleRangeReadsInsideTheText) {
  TTrackedRange range(tracker, 0, 0);
  // Set is given no text to check against, so offsets past the end are accepted here and limited
  // to 18 when the range is read or moved.
  range.Set(100, 4000);
  EXPECT_EQ(range.Start(ed.Lines), 18);
  EXPECT_EQ(range.Text(ed.Lines), "");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Line, -1), -1);
  EXPECT_EQ(range.Start(ed.Lines), 0);
}

TEST_F(OneParagraph, AnEmptyRangeAtTheEndStaysEmptyWhenExpanded) {
  const int length = ed.Lines.GetTextLength();
  // At the very end UnitAt answers with the last unit, but ExpandToUnit must not: an empty range
  // there stays empty. Document is left out of this loop because it takes in the whole text from
  // anywhere.
  for (TTextUnit unit : {TTextUnit::Character, TTextUnit::Word, TTextUnit::Line, TTextUnit::Paragraph}) {
    TTrackedRange range(tracker, length, length);
    range.ExpandToUnit(ed.Lines, unit);
    EXPECT_EQ(range.Start(ed.Lines), length) << static_cast<int>(unit);
    EXPECT_EQ(range.End(ed.Lines), length) << static_cast<int>(unit);
  }
  TTrackedRange range(tracker, length, length);
  range.ExpandToUnit(ed.Lines, TTextUnit::Document);
  EXPECT_EQ(range.Text(ed.Lines), "alpha beta gamma\r\n");
  // The last line moved on by a line: an empty range at the end, which reads nothing.
  TTrackedRange last(tracker, 0, 0);
  EXPECT_EQ(last.Move(ed.Lines, TTextUnit::Line, 1), 1);
  last.ExpandToUnit(ed.Lines, TTextUnit::Line);
  EXPECT_EQ(last.Text(ed.Lines), "");
}

// Characters start at 0 to 15, with the CR LF as one more at 16. From 2 the last start is 14 steps
// away, and from 16 the first is 16 back. INT_MIN has no positive counterpart, so a count can't
// simply be negated. The end, going from 1, may also pass the CR LF to 18, which makes 16 steps.
TEST_F(OneParagraph, ACharacterRangeMovesByCountingToTheLastCharacter) {
  TTrackedRange range(tracker, 2, 3);
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Character, INT_MAX), 14);  // to the CR LF
  EXPECT_EQ(range.Text(ed.Lines), "\r\n");
  EXPECT_EQ(range.Move(ed.Lines, TTextUnit::Character, INT_MIN), -16);
  EXPECT_EQ(range.Text(ed.Lines), "a");
  EXPECT_EQ(range.MoveEndpointByUnit(ed.Lines, TEndpoint::End, TTextUnit::Character, INT_MAX), 16);
  EXPECT_EQ(range.End(ed.Lines), 18);
}

// "abc defgh ij" wrapped at 4: lines "abc ", "defgh", " ij"; offset 4 is a cut.
TEST(RangeAtALineEnd, ReadsAndMovesFromTheUpperLine) {
  TRecordingEditor ed;
  // Set before the paragraph is added, so that it is wrapped at this margin.
  ed.RightMargin = 4;
  ed.Lines.Add("abc defgh ij");
  TRangeTracker tracker;
  TTrackedRange range(tracker, 4, 4);
  // Offset 4 is both the end of "abc " and the start of "defgh". The mark says the upper line is
  // meant; without it the offset reads as the lower line's start.
  range.SetAtLineEnd(true);
  EXPECT_TRUE(range.AtLineEnd());
  // Copies are moved from here on, so the marked range stays as it is for the last check. The copy
  // must carry the mark, or expanding it would give "defgh".
  TTrackedRange copy(range);
  copy.ExpandToUnit(ed.Lines, TTextUnit::Line);
  EXPECT_EQ(copy.Text(ed.Lines), "abc ");
  TTrackedRange down(range);
  EXPECT_EQ(down.Move(ed.Lines, TTextUnit::Line, 1), 1);  // to the lower line's start
  EXPECT_EQ(down.Start(ed.Lines), 4);
  EXPECT_FALSE(down.AtLineEnd());
  down.ExpandToUnit(ed.Lines, TTextUnit::Line);
  EXPECT_EQ(down.Text(ed.Lines), "defgh");
  TTrackedRange up(range);
  EXPECT_EQ(up.Move(ed.Lines, TTextUnit::Line, -1), -1);
  EXPECT_EQ(up.Start(ed.Lines), 0);
  TTrackedRange end(range);
  // One line on from the upper line's end is the cut itself, so the end stays at 4 and the move
  // still counts as one; from the lower line it would go to 9.
  EXPECT_EQ(end.MoveEndpointByUnit(ed.Lines, TEndpoint::End, TTextUnit::Line, 1), 1);
  EXPECT_EQ(end.End(ed.Lines), 4);
  // Only an empty range stands at a line's end, and an edit before it ends that.
  TTrackedRange wide(tracker, 2, 4);
  wide.SetAtLineEnd(true);
  EXPECT_FALSE(wide.AtLineEnd());
  // Attached just for the insertion, which puts three characters ("x" and its CR LF) before the
  // range.
  ed.Lines.Watcher = &tracker;
  ed.Lines.Insert(0, "x");
  ed.Lines.Watcher = nullptr;
  EXPECT_FALSE(range.AtLineEnd());
}

// A copy registers itself like a range made from offsets, so a, b and c count as three. The
// destructor takes a range out again.
TEST_F(OneParagraph, RangesLeaveTheTrackerWhenTheyGo) {
  auto a = std::make_unique<TTrackedRange>(tracker, 1, 2);
  {
    TTrackedRange b(*a);
    TTrackedRange c(tracker, 3, 4);
    EXPECT_EQ(tracker.LiveRanges(), 3);
  }
  EXPECT_EQ(tracker.LiveRanges(), 1);
  a.reset();
  EXPECT_EQ(tracker.LiveRanges(), 0);
}

// ---- random edits against a reference

class RangeRunner {
 public:
  // The watcher is attached while the text is still empty, so the tracker sees the same edits as
  // the reference from the first one on. Words of up to 14 characters against a margin of 6 give
  // the visual line edits wrapped paragraphs to work on.
  RangeRunner(unsigned seed, int blockParagraphs, int blockBytes) : rng(seed) {
    ed.Lines.SetBlockLimits(blockParagraphs, blockBytes);
    ed.RightMargin = 6;
    ed.Lines.Watcher = &tracker;
  }
  // Runs before the members are destroyed, so the editor no longer points to the tracker when that
  // goes.
  ~RangeRunner() { ed.Lines.Watcher = nullptr; }

  // After each step the text is compared first, then the number of ranges, then their offsets. An
  // ASSERT leaves Run at the first difference, since later steps would build on a state that is
  // already wrong.
  void Run(int steps) {
    for (int step = 0; step < steps; ++step) {
      const std::string what = Step();
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      ASSERT_EQ(ed.Lines.GetTextStr(), text);
      ASSERT_EQ(tracker.LiveRanges(), static_cast<int>(ranges.size()));
      for (size_t i = 0; i < ranges.size(); ++i) {
        ASSERT_EQ(ranges[i]->Start(ed.Lines), expected[i].first) << "range " << i;
        ASSERT_EQ(ranges[i]->End(ed.Lines), expected[i].second) << "range " << i;
        ASSERT_EQ(ranges[i]->Text(ed.Lines),
                  text.substr(static_cast<size_t>(expected[i].first),
                              static_cast<size_t>(expected[i].second - expected[i].first)));
      }
    }
  }

 private:
  std::mt19937 rng;
  TRecordingEditor ed;
  TRangeTracker tracker;
  std::string text;  // the reference: the whole text
  // Declared after the tracker, so the ranges are destroyed before it and can still sign off.
  std::vector<std::unique_ptr<TTrackedRange>> ranges;
  // The start and end for the range at the same index in ranges; the two vectors must grow and
  // shrink together.
  std::vector<std::pair<int, int>> expected;

  // Both bounds are included, and lo must not exceed hi; callers rule out empty choices before
  // asking.
  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::string Word() {
    static const char chars[] = "ab  c,(";
    std::string s;
    // The size of chars counts the closing zero, so the last usable index is sizeof less 2, here
    // 6. A length of 0 gives an empty paragraph, and no word holds a line break, which keeps
    // paragraph counts predictable.
    for (int i = Random(0, 14); i > 0; --i) s += chars[Random(0, sizeof chars - 2)];
    return s;
  }
  int Count() const { return ed.Lines.GetCount(); }
  int Length() const { return static_cast<int>(text.size()); }
  // The reference's paragraph start, found by counting line breaks.
  int StartOf(int paragraph) const {
    size_t at = 0;
    // Asked for the paragraph count itself, this gives the end of the text, because the last
    // paragraph has its CR LF too. A larger number would find no break and give a wrong offset.
    for (int i = 0; i < paragraph; ++i) at = text.find("\r\n", at) + 2;
    return static_cast<int>(at);
  }
  // What the edit does to the reference's offsets: a range never takes in text inserted at
  // its ends; an empty one stays before it; ends inside deleted text go to its start.
  void Replace(int offset, int removed, const std::string& inserted) {
    const int grow = static_cast<int>(inserted.size()) - removed;
    for (auto& [start, end] : expected) {
      const bool empty = start == end;
      // With one character inserted at 6, the start of 6 to 10 goes to 7, while an empty range at
      // 6 stays. Inserted at 10, it leaves the end at 10. With 5 to 7 deleted, a start of 6 falls
      // to 5 and an end of 10 to 8.
      auto follow = [&](int p, bool after) {
        if (p < offset || (p == offset && removed == 0 && !after)) return p;
        if (p >= offset + removed) return p + grow;
        return offset;
      };
      start = follow(start, !empty);
      end = empty ? start : std::max(start, follow(end, false));
    }
    text.replace(static_cast<size_t>(offset), static_cast<size_t>(removed), inserted);
  }
  // A paragraph's old text replaced by a new one: only what differs between them.
  void ReplaceDiffering(int offset, const std::string& old, const std::string& now) {
    size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    size_t tail = 0;
    // The tail may not reach into the head. For "aab" becoming "ab" the head is 1 and the tail
    // stops at 1, so one "a" is removed at offset 1; without the limit the lengths would go below
    // zero. In a run of equal characters the change thus falls at the run's end, and the tracker
    // must place it there too.
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
      ++tail;
    Replace(offset + static_cast<int>(head), static_cast<int>(old.size() - head - tail),
            now.substr(head, now.size() - head - tail));
  }

  // The reference is changed before the editor in the edits by position, because it needs the old
  // lengths, line starts and text that the editor's own edit replaces.
  std::string Step() {
    const int n = Count();
    switch (Random(0, 11)) {
      case 0:
      case 1: {
        const int i = Random(0, n);
        const std::string s = Word();
        Replace(StartOf(i), 0, s + "\r\n");
        ed.Lines.Insert(i, s);
        return "insert";
      }
      case 2:
        if (n == 0) return "none";
        {
          const int i = Random(0, n - 1);
          Replace(StartOf(i), ed.Lines.ParagraphLength(i) + 2, "");
          ed.Lines.Delete(i);
        }
        return "delete";
      case 3:
      case 4:
        if (n == 0) return "none";
        {
          const int i = Random(0, n - 1);
          const std::string s = Word();
          ReplaceDiffering(StartOf(i), ed.Lines[i], s);
          ed.Lines.Put(i, s);
        }
        return "put";
      case 5:
      case 6:
        if (ed.Lines.VisualLineCount() == 0) return "none";
        {
          const int line = Random(0, ed.Lines.VisualLineCount() - 1);
          const TParagraphOfLine at = ed.Lines.GetParagraphOfLine(line);
          const std::string s = Word();
          // The line's old text and its start in the paragraph give the place of the change; both
          // must be read before the edit wraps the paragraph anew.
          ReplaceDiffering(StartOf(at.Paragraph) + at.LineStart, ed.Lines.GetLineText(line), s);
          ed.Lines.PutLineText(line, s);
        }
        return "put line";
      case 7: {
        const int i = Random(0, n);
        std::vector<std::string> added(static_cast<size_t>(Random(1, 9)));
        std::string joined;
        for (std::string& s : added) joined += (s = Word()) + "\r\n";
        Replace(StartOf(i), 0, joined);
        // The views point into the strings of added, so they are taken once all of these are
        // filled, and added must outlive the call.
        std::vector<std::string_view> views(added.begin(), added.end());
        ed.Lines.InsertParagraphs(i, views);
        return "insert paragraphs";
      }
      case 8:
        if (n == 0) return "none";
        {
          const int i = Random(0, n - 1);
          // The count may reach the last paragraph, in which case StartOf gives the end of the
          // text.
          const int count = Random(1, n - i);
          Replace(StartOf(i), StartOf(i + count) - StartOf(i), "");
          ed.Lines.DeleteParagraphs(i, count);
        }
        return "delete paragraphs";
      case 9: {
        // A new range, a copy of one, or one going away.
        const int kind = Random(0, 2);
        // With no ranges to drop or copy, these kinds fall through and a new range is made
        // instead.
        if (kind == 2 && !ranges.empty()) {
          const size_t k = static_cast<size_t>(Random(0, static_cast<int>(ranges.size()) - 1));
          ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(k));
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k));
          return "range gone";
        }
        if (kind == 1 && !ranges.empty()) {
          const size_t k = static_cast<size_t>(Random(0, static_cast<int>(ranges.size()) - 1));
          ranges.push_back(std::make_unique<TTrackedRange>(*ranges[k]));
          expected.push_back(expected[k]);
          return "range copied";
        }
        int a = Random(0, Length()), b = Random(0, Length());
        if (a > b) std::swap(a, b);
        ranges.push_back(std::make_unique<TTrackedRange>(tracker, a, b));
        expected.emplace_back(a, b);
        return "range made";
      }
      case 10:
        // No reference change goes with this: a new wrap must leave text and ranges alone, but it
        // alters the lines later steps edit.
        ed.RightMargin = Random(0, 12);
        ed.WordWrap = Random(0, 3) != 0;
        ed.Lines.WrapAll();
        return "wrap";
      default:
        // Assigning collapses the ranges to 0, so it is kept rare: one step in 72, about eight in
        // a run of 600.
        if (Random(0, 5) != 0) return "none";
        {
          std::string s;
          for (int i = Random(0, 4); i > 0; --i) s += Word() + "\r\n";
          Replace(0, Length(), "");
          ed.Lines.SetTextStr(s);
          text = ed.Lines.GetTextStr();  // the assignment's own line rule
        }
        return "assign";
    }
  }
};

TEST(RangesAcrossRandomEdits, FollowTheReference) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RangeRunner(seed, 1024, 4096).Run(600);
    RangeRunner(seed + 100, 3, 24).Run(600);  // small blocks: bulk edits, edits at block edges
    // An ASSERT inside Run ends that Run alone, so the loop must look for the failure itself to
    // stop at the first bad seed.
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
