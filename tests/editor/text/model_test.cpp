// A randomized model-based test of the line store and the document layer's replace: long
// random sequences of edits, replaces, whole-text assignments, WordWrap toggles and
// RightMargin changes, applied to the store and to
// a plain reference (a vector of paragraphs and a cutter written from the wrap rules),
// compared after every step. TEXT_MODEL_SEQUENCES and TEXT_MODEL_STEPS make a run longer.
// With allocation failure injected, every change runs with its 1st, 2nd, 3rd, ... allocation
// failing until it runs through, and each failure must leave the store as it was.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor/text/document.h"
#include "editor/text/editor_strings.h"
#include "platform/sysutils.h"
#include "store_check.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

namespace {

// The recording editor, with the calls that come after a change (its notifications, the
// caret placed after a clear) kept out of the injected failures: they are the editor's, and
// a failure there is not one of the store's change. Its calls before a change (the column
// capacity, the undo records of ExtendToCaret) may fail like any allocation of the store.
class TFailingEditor : public TRecordingEditor {
 public:
  void LinesChanged() override {
    failing_allocator::TPause pause;
    TRecordingEditor::LinesChanged();
  }
  void FireChange(TObject* sender) override {
    failing_allocator::TPause pause;
    TRecordingEditor::FireChange(sender);
  }
  void MoveCaret(int x, int y) override {
    failing_allocator::TPause pause;
    TRecordingEditor::MoveCaret(x, y);
  }
  void PlaceCaret(int x, int y) override {
    failing_allocator::TPause pause;
    TRecordingEditor::PlaceCaret(x, y);
  }
  void ClearUndo() override {
    failing_allocator::TPause pause;
    TRecordingEditor::ClearUndo();
  }
};

// Everything a caller can read of the store: the text, the paragraphs with their cuts,
// objects and first lines, every visual line, the counts and the capacity.
struct TSnapshot {
  std::string Text;
  int Count, Lines, Length, Capacity;
  std::vector<std::vector<int>> Cuts;
  std::vector<TObject*> Objects;
  std::vector<int> FirstLines;
  std::vector<std::string> LineTexts;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snapshot(const TEditorStrings& store) {
  failing_allocator::TPause pause;
  TSnapshot s{store.Text(),
              store.Count(),
              store.VisualLineCount(),
              store.GetTextLength(),
              store.Capacity(),
              {},
              {},
              {},
              {}};
  for (int i = 0; i < store.Count(); ++i) {
    s.Cuts.push_back(PieceLengths(store, i));
    s.Objects.push_back(store.GetObject(i));
    s.FirstLines.push_back(store.ParagraphFirstLine(i));
  }
  for (int y = 0; y < store.VisualLineCount(); ++y) s.LineTexts.push_back(store.GetLineText(y));
  return s;
}

// Runs Op with allocation failure injected at every allocation in turn until it runs
// through; each failure must leave the store as it was and the editor's counter at 0.
// Returns the number of failures.
template <class Op>
long AllOrNothing(const TRecordingEditor& ed, const TEditorStrings& store, Op&& RunOp) {
  const TSnapshot before = Snapshot(store);
  long failures = 0;
  failing_allocator::UntilItRunsThrough(RunOp, [&](long n) {
    failing_allocator::TPause pause;
    ++failures;
    EXPECT_EQ(ed.UpdateCount, 0) << "allocation " << n;
    const bool same = Snapshot(store) == before;
    EXPECT_TRUE(same) << "allocation " << n << " failed and left the store changed";
    return same && ed.UpdateCount == 0;
  });
  return failures;
}

class Runner {
 public:
  explicit Runner(unsigned seed, bool injectFailures = false) : rng(seed), inject(injectFailures) {}
  // Small blocks: a few paragraphs already span several, so every edit meets block edges.
  Runner(unsigned seed, int blockParagraphs, int blockBytes, bool injectFailures = false)
      : rng(seed), inject(injectFailures) {
    store.SetBlockLimits(blockParagraphs, blockBytes);
  }

  // With long paragraphs: a part of the steps makes paragraphs of many pieces and edits them
  // where they have edges of their own (see LongStep); the other steps stay as they are.
  Runner& WithLongParagraphs(int WideOnes) {
    longParagraphs = true;
    wideOnes = WideOnes;
    return *this;
  }

  void Run(int steps) {
    for (int step = 0; step < steps; ++step) {
      std::string what;
      try {
        what = longParagraphs && Chance(35) ? LongStep() : Step();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "step " << step << " raised: " << e.what() << " (after " << last << ")";
        return;
      }
      SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
      last = what;
      Compare();
      if (::testing::Test::HasFailure()) return;
    }
  }

  long Failures() const { return failures; }
  std::string last;  // the last step run, for a step that raises

  // A change that is not all-or-nothing (two appends where one should be), run as Step runs
  // a change: the check must catch it.
  void RunBrokenChange() {
    Apply([&] {
      store.Add("first half");
      store.Add(std::string(5000, 'x'));  // a block of its own
    });
  }

 private:
  std::mt19937 rng;
  const bool inject;
  long failures = 0;
  TFailingEditor ed;
  TEditorStrings& store = ed.Lines;
  Reference ref;
  TObject objectA, objectB;
  bool longParagraphs = false;
  int wideOnes = 0;  // percent of the long paragraphs made that are over 64 KB

  // Runs one change of the store: as it is, or with the failures injected.
  template <class Op>
  void Apply(Op&& RunOp) {
    if (!inject) {
      RunOp();
      return;
    }
    failures += AllOrNothing(ed, store, RunOp);
  }

  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool Chance(int percent) { return Random(0, 99) < percent; }

  std::string RandomString(int maxLength, bool breaks) {
    static const char plain[] = "abcde    \t,";
    std::string s;
    // One string in ten may be three times as long, for example up to 120 bytes for a maximum of
    // 40, so that some paragraphs wrap into many pieces.
    const int length = Chance(10) ? Random(0, maxLength * 3) : Random(0, maxLength);
    for (int i = 0; i < length; ++i) {
      if (breaks && Chance(6)) {
        static const char breakChars[] = {'\r', '\n', '\r', '\n', '\0'};
        s += breakChars[Random(0, 4)];
      } else {
        // The array has 11 characters and a closing NUL, so sizeof is 12 and the last index is 10.
        // Four of the 11 are blanks, which gives the wrap scan many places to cut.
        s += plain[Random(0, sizeof plain - 2)];
      }
    }
    return s;
  }

  // Counts the notifications since the list was last emptied and empties it again, so a second
  // call in the same step starts from zero.
  int Changes() {
    int n = 0;
    for (const std::string& call : ed.Calls) n += call == "OnChange(Lines)";
    ed.Calls.clear();
    return n;
  }

  // Expects f to throw the index error with this number in its message, leave the text as it was
  // and notify nobody. The callers leave the reference unchanged as well, so the following Compare
  // checks the rest of the store.
  template <class F>
  bool ExpectIndexError(F&& f, int number) {
    const std::string before = store.Text();
    try {
      f();
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), FormatInt(SListIndexError, number));
      EXPECT_EQ(store.Text(), before);
      EXPECT_EQ(Changes(), 0);
      return true;
    }
    ADD_FAILURE() << "no index error for " << number;
    return false;
  }

  // One random operation on the store and the reference; returns its description.
  std::string Step() {
    const int count = static_cast<int>(ref.paragraphs.size());
    const int op = Random(0, 114);
    ed.Calls.clear();
    if (op >= 110) return InsertIncoming();
    if (op >= 100) return Replace();
    if (op < 18) {
      std::string s = RandomString(40, false);
      int index = -1;
      Apply([&] { index = store.Add(s); });
      EXPECT_EQ(index, count);
      ref.paragraphs.push_back(s);
      ref.objects.push_back(nullptr);
      EXPECT_EQ(Changes(), 1);
      return "Add";
    }
    if (op < 32) {
      const int index = Random(-1, count + 1);
      std::string s = RandomString(40, false);
      if (index < 0 || index > count) {
        ExpectIndexError([&] { store.Insert(index, s); }, index);
        return "Insert out of range";
      }
      if (Chance(20)) {
        // Many at once (a block paste), cut in blocks of their own with the small blocks.
        std::vector<std::string> added(static_cast<size_t>(Random(0, 20)));
        for (std::string& paragraph : added) paragraph = RandomString(40, false);
        const std::vector<std::string_view> views(added.begin(), added.end());
        Apply([&] { store.InsertParagraphs(index, views); });
        ref.paragraphs.insert(ref.paragraphs.begin() + index, added.begin(), added.end());
        ref.objects.insert(ref.objects.begin() + index, added.size(), nullptr);
        EXPECT_EQ(Changes(), added.empty() ? 0 : 1);
        return "InsertParagraphs " + std::to_string(index) + ", " + std::to_string(added.size());
      }
      Apply([&] { store.Insert(index, s); });
      ref.paragraphs.insert(ref.paragraphs.begin() + index, s);
      ref.objects.insert(ref.objects.begin() + index, nullptr);
      EXPECT_EQ(Changes(), 1);
      return "Insert " + std::to_string(index);
    }
    if (op < 44) {
      const int index = Random(-1, count);
      if (index < 0 || index >= count) {
        ExpectIndexError([&] { store.Delete(index); }, index);
        return "Delete out of range";
      }
      if (Chance(20)) {
        const int n = Random(0, count - index);
        Apply([&] { store.DeleteParagraphs(index, n); });
        ref.paragraphs.erase(ref.paragraphs.begin() + index, ref.paragraphs.begin() + index + n);
        ref.objects.erase(ref.objects.begin() + index, ref.objects.begin() + index + n);
        EXPECT_EQ(Changes(), n == 0 ? 0 : 1);
        return "DeleteParagraphs " + std::to_string(index) + ", " + std::to_string(n);
      }
      Apply([&] { store.Delete(index); });
      ref.paragraphs.erase(ref.paragraphs.begin() + index);
      ref.objects.erase(ref.objects.begin() + index);
      EXPECT_EQ(Changes(), 1);
      return "Delete " + std::to_string(index);
    }
    if (op < 56) {
      const int index = Random(-1, count);
      std::string s = RandomString(60, false);
      if (index < 0 || index >= count) {
        ExpectIndexError([&] { store.Put(index, s); }, index);
        return "Put out of range";
      }
      if (Chance(50)) {
        Apply([&] { store.Put(index, s); });
        EXPECT_EQ(Changes(), 1);
      } else {
        Apply([&] { store.PutQuiet(index, s); });
        EXPECT_EQ(Changes(), 0);
      }
      ref.paragraphs[static_cast<size_t>(index)] = s;
      ref.objects[static_cast<size_t>(index)] = nullptr;
      return "Put " + std::to_string(index);
    }
    if (op < 74) {
      const std::vector<Reference::Line> lines = ref.Lines();
      const int lineCount = static_cast<int>(lines.size());
      const int y = Random(-1, lineCount);
      std::string s = RandomString(30, false);
      if (y < 0 || y >= lineCount) {
        ExpectIndexError([&] { store.PutLineText(y, s); }, y);
        return "PutLineText out of range";
      }
      const Reference::Line& line = lines[static_cast<size_t>(y)];
      std::string& paragraph = ref.paragraphs[static_cast<size_t>(line.paragraph)];
      paragraph = paragraph.substr(0, static_cast<size_t>(line.start)) + s +
                  paragraph.substr(static_cast<size_t>(line.start) + line.text.size());
      if (!ref.wordWrap) ref.objects[static_cast<size_t>(line.paragraph)] = nullptr;  // it is Put
      if (Chance(50)) {
        Apply([&] { store.PutLineText(y, s); });
        EXPECT_EQ(Changes(), 1);
      } else {
        Apply([&] { store.PutLineTextQuiet(y, s); });
        EXPECT_EQ(Changes(), 0);
      }
      return "PutLineText " + std::to_string(y);
    }
    if (op < 80) {
      const int index = Random(0, count);
      if (index < count) {
        TObject* object = Chance(50) ? &objectA : &objectB;
        Apply([&] { store.PutObject(index, object); });
        ref.objects[static_cast<size_t>(index)] = object;
      }
      return "PutObject";
    }
    if (op < 86) {
      std::string text;
      const int lines = Random(0, 12);
      for (int i = 0; i < lines; ++i) text += RandomString(50, true) + (Chance(80) ? "\r\n" : "\n");
      const bool quiet = !Chance(50);
      if (!quiet) {
        Apply([&] { store.SetTextStr(text); });
        EXPECT_EQ(ed.CaretX, 0);
        EXPECT_EQ(ed.CaretY, 0);
      } else {
        Apply([&] { store.SetTextQuiet(text); });
      }
      EXPECT_EQ(Changes(), 0);
      ref.SetText(text, quiet);
      return "SetTextStr";
    }
    if (op < 91) {
      Rewrap(!ed.WordWrap, ed.RightMargin);
      ref.wordWrap = ed.WordWrap;
      EXPECT_EQ(Changes(), 1);
      return ed.WordWrap ? "WordWrap on" : "WordWrap off";
    }
    if (op < 96) {
      static const int margins[] = {-5, -1, 0, 1, 2, 3, 5, 8, 13, 20, 80};
      Rewrap(ed.WordWrap, margins[Random(0, static_cast<int>(std::size(margins)) - 1)]);
      ref.margin = ed.RightMargin;
      EXPECT_EQ(Changes(), 1);
      return "RightMargin " + std::to_string(ed.RightMargin);
    }
    if (op < 98) {
      Apply([&] { store.Clear(); });
      ref.paragraphs.clear();
      ref.objects.clear();
      return "Clear";
    }
    // Making a caret position exist, a little beyond the text.
    const int lineCount = static_cast<int>(ref.Lines().size());
    ed.CaretY = Random(0, lineCount + 2);
    ed.CaretX = Random(0, 30);
    ExtendToCaret();
    while (static_cast<int>(ref.Lines().size()) <= ed.CaretY) {
      ref.paragraphs.push_back("");
      ref.objects.push_back(nullptr);
    }
    const std::vector<Reference::Line> lines = ref.Lines();
    const Reference::Line& line = lines[static_cast<size_t>(ed.CaretY)];
    if (static_cast<int>(line.text.size()) < ed.CaretX) {
      std::string& paragraph = ref.paragraphs[static_cast<size_t>(line.paragraph)];
      paragraph.insert(static_cast<size_t>(line.start) + line.text.size(),
                       static_cast<size_t>(ed.CaretX) - line.text.size(), ' ');
      if (!ref.wordWrap) ref.objects[static_cast<size_t>(line.paragraph)] = nullptr;
    }
    EXPECT_EQ(Changes(), 0);
    return "ExtendToCaret";
  }

  // A paragraph of many pieces at the usual margins: words of random lengths; a text with no
  // blank (its cuts stand at fixed places, so a re-cut after an edit never meets an old cut
  // again); or words of one length, so that an edit shifts every later cut by the same step
  // until a blank lines up again, far on (or never).
  std::string LongText(int length) {
    std::string s;
    const int kind = Random(0, 3);
    const int word = Random(1, 12);
    while (static_cast<int>(s.size()) < length) {
      if (kind == 0) {
        s += std::string(static_cast<size_t>(Random(1, 9)), "abcdefg"[Random(0, 6)]);
        s += Chance(5) ? "  " : " ";
      } else if (kind == 1) {
        s += "abcdefg"[Random(0, 6)];
      } else if (kind == 2) {
        s += std::string(static_cast<size_t>(word), 'w') + ' ';
      } else {
        s += Chance(97) ? std::string(1, "xyz"[Random(0, 2)]) : std::string(" ");
      }
    }
    s.resize(static_cast<size_t>(length));
    return s;
  }

  // The index of a paragraph of many pieces, or -1.
  int LongParagraph() {
    std::vector<int> found;
    for (size_t i = 0; i < ref.paragraphs.size(); ++i)
      if (ref.paragraphs[i].size() > 200) found.push_back(static_cast<int>(i));
    return found.empty() ? -1 : found[static_cast<size_t>(Random(0, static_cast<int>(found.size()) - 1))];
  }

  std::string LongStep() {
    const int count = static_cast<int>(ref.paragraphs.size());
    const int index = LongParagraph();
    ed.Calls.clear();
    if (index < 0 || Chance(8)) {
      // Now and then one of more than 64 KB (a block whose ends take four bytes).
      const int length = Chance(wideOnes) ? Random(65536, 70000) : Random(201, 3000);
      const int at = Random(0, count);
      const std::string s = LongText(length);
      Apply([&] { store.Insert(at, s); });
      ref.paragraphs.insert(ref.paragraphs.begin() + at, s);
      ref.objects.insert(ref.objects.begin() + at, nullptr);
      EXPECT_EQ(Changes(), 1);
      return "Insert long " + std::to_string(at) + ", " + std::to_string(length) + " bytes";
    }
    const std::vector<Reference::Line> lines = ref.Lines();
    int first = 0;
    while (lines[static_cast<size_t>(first)].paragraph != index) ++first;
    int pieces = 0;
    while (first + pieces < static_cast<int>(lines.size()) &&
           lines[static_cast<size_t>(first + pieces)].paragraph == index)
      ++pieces;
    std::string& paragraph = ref.paragraphs[static_cast<size_t>(index)];
    const int kind = Random(0, 7);
    if (kind == 7) {
      // A few characters replaced where they lie, as Backspace and Delete at a cut, the
      // undo of typing and an auto-change replace them: at a cut, about one, anywhere.
      const int size = static_cast<int>(paragraph.size());
      const int from = Chance(40) && pieces > 1
                           ? lines[static_cast<size_t>(first + Random(1, pieces - 1))].start - Random(0, 1)
                           : Random(-2, size + 2);
      const int n = Random(-1, 4);
      const std::string text = Chance(50) ? std::string() : RandomString(Chance(20) ? 200 : 3, false);
      Apply([&] { store.ReplaceInParagraphQuiet(index, from, n, text); });
      const size_t at = static_cast<size_t>(std::clamp(from, 0, size));
      paragraph.replace(at, static_cast<size_t>(std::clamp(n, 0, size - static_cast<int>(at))), text);
      ref.objects[static_cast<size_t>(index)] = nullptr;
      EXPECT_EQ(Changes(), 0);
      return "ReplaceInParagraphQuiet " + std::to_string(index) + ", " + std::to_string(from) + ", " +
             std::to_string(n) + ", " + std::to_string(text.size()) + " bytes";
    }
    if (kind == 5) {
      // Split where Enter would (anywhere, at a cut too), or joined with the next, as
      // Backspace at the next one's start would.
      const int at = Chance(30) ? lines[static_cast<size_t>(first + Random(0, pieces - 1))].start
                                : Random(-2, static_cast<int>(paragraph.size()) + 2);
      const size_t cut = static_cast<size_t>(std::clamp(at, 0, static_cast<int>(paragraph.size())));
      Apply([&] { store.SplitParagraph(index, at); });
      const std::string tail = paragraph.substr(cut);
      paragraph.resize(cut);
      ref.paragraphs.insert(ref.paragraphs.begin() + index + 1, tail);
      ref.objects[static_cast<size_t>(index)] = nullptr;
      ref.objects.insert(ref.objects.begin() + index + 1, nullptr);
      EXPECT_EQ(Changes(), 1);
      return "SplitParagraph " + std::to_string(index) + ", " + std::to_string(at);
    }
    if (kind == 6) {
      const int joined = index + 1 < count && Chance(50) ? index : index - 1;
      if (joined < 0) return "nothing to join";
      Apply([&] { store.JoinWithNext(joined); });
      ref.paragraphs[static_cast<size_t>(joined)] += ref.paragraphs[static_cast<size_t>(joined) + 1];
      ref.paragraphs.erase(ref.paragraphs.begin() + joined + 1);
      ref.objects[static_cast<size_t>(joined)] = nullptr;
      ref.objects.erase(ref.objects.begin() + joined + 1);
      EXPECT_EQ(Changes(), 1);
      return "JoinWithNext " + std::to_string(joined);
    }
    if (kind <= 2) {
      // One line of it changed a little, mostly at its ends: an edit at a cut.
      const int y = first + Random(0, pieces - 1);
      const Reference::Line& line = lines[static_cast<size_t>(y)];
      std::string text = line.text;
      const int size = static_cast<int>(text.size());
      const int where = Chance(60) ? (Chance(50) ? 0 : size) : Random(0, size);
      if (kind == 0 || text.empty()) {
        text.insert(static_cast<size_t>(where),
                    Chance(50) ? std::string(1, "a b"[Random(0, 2)]) : RandomString(6, false));
      } else if (kind == 1) {
        const int from = std::min(where, size - 1);
        text.erase(static_cast<size_t>(from), static_cast<size_t>(Random(1, 3)));
      } else {
        text[static_cast<size_t>(std::min(where, size - 1))] = "a "[Random(0, 1)];
      }
      paragraph = paragraph.substr(0, static_cast<size_t>(line.start)) + text +
                  paragraph.substr(static_cast<size_t>(line.start) + line.text.size());
      if (!ref.wordWrap) ref.objects[static_cast<size_t>(index)] = nullptr;
      Apply([&] { store.PutLineText(y, text); });
      EXPECT_EQ(Changes(), 1);
      return "PutLineText long " + std::to_string(y) + " (piece " + std::to_string(y - first) + " of " +
             std::to_string(pieces) + ")";
    }
    // A range of it, across many pieces, deleted or replaced (with line breaks now and then,
    // which split it).
    for (int i = 0; i < store.Count(); ++i) store.PutObject(i, nullptr);
    const int start = store.ParagraphStartOffset(index);
    const int length = static_cast<int>(paragraph.size());
    const int from = Random(0, length);
    const int n = Random(0, length - from);
    const std::string text = kind == 3 ? std::string() : RandomString(10, Chance(30));
    ++ed.UpdateCount;
    ReplaceText(store, start + from, n, text);
    --ed.UpdateCount;
    EXPECT_EQ(Changes(), 0);
    ref.Replace(start + from, n, text);
    return "ReplaceText long " + std::to_string(start + from) + ", " + std::to_string(n) + ", " +
           std::to_string(text.size()) + " bytes";
  }

  // The document layer's replace, with the editor's updates held as the editor holds them:
  // a random range of the whole text replaced by a text with line breaks of every kind.
  std::string Replace() {
    const int length = static_cast<int>(ref.Text().size());
    const int offset = Random(-2, length + 2);
    const int count = Chance(20) ? Random(-2, length + 2) : Random(-1, 8);
    std::string text = RandomString(20, true);
    if (Chance(40)) text += "\r\n" + RandomString(20, true);
    if (Chance(10)) text = RandomString(40, true) + "\r\n" + RandomString(40, true) + "\r\n";
    for (int i = 0; i < store.Count(); ++i) store.PutObject(i, nullptr);
    ++ed.UpdateCount;
    ReplaceText(store, offset, count, text);
    --ed.UpdateCount;
    EXPECT_EQ(Changes(), 0);
    ref.Replace(offset, count, text);
    return "ReplaceText " + std::to_string(offset) + ", " + std::to_string(count) + ", " +
           std::to_string(text.size()) + " bytes";
  }

  // A paste's insertion: a text put right on its way into the store (control characters
  // blanked, breaks made CR LF, double-byte characters kept whole, each rule now and then)
  // gives what ReplaceText of the text put right first gives, and a failure leaves the store
  // as it was.
  std::string InsertIncoming() {
    const int length = static_cast<int>(ref.Text().size());
    const int offset = Random(-2, length + 2);
    std::string raw = RandomString(20, true);
    for (int i = 0, n = Chance(15) ? Random(10, 40) : Random(0, 3); i < n; ++i)
      raw += (Chance(50) ? "\r\n" : Chance(50) ? "\n" : "\r") + RandomString(20, true);
    if (Chance(30))
      raw.insert(static_cast<size_t>(Random(0, static_cast<int>(raw.size()))),
                 "\x81\n\x81\x01\x1f\x81\r\r\n");
    TIntakeRules how;
    how.BlankControls = Chance(70);
    how.NormalizeBreaks = Chance(80);
    static const TLeadBytes lead = [] {
      TLeadBytes l{};
      l[0x81] = true;
      return l;
    }();
    const TLeadBytes* leadBytes = Chance(50) ? &lead : nullptr;
    std::string treated;
    if (!TakeText(raw, how, leadBytes, treated, true)) treated = raw;
    for (int i = 0; i < store.Count(); ++i) store.PutObject(i, nullptr);
    Apply([&] {
      TIncomingText incoming(raw, how, leadBytes);
      EXPECT_EQ(incoming.Length(), treated.size());
      ++ed.UpdateCount;
      try {
        InsertIncomingText(store, offset, incoming);
      } catch (...) {
        --ed.UpdateCount;
        throw;
      }
      --ed.UpdateCount;
    });
    EXPECT_EQ(Changes(), 0);
    ref.Replace(offset, 0, treated);
    return "InsertIncomingText " + std::to_string(offset) + ", " + std::to_string(treated.size()) + " bytes";
  }

  // A new wrap setting and the re-cut: when the re-cut fails the setting goes back (as the
  // editor's setter would put it back), and the cuts must be the old ones.
  void Rewrap(bool wordWrap, int margin) {
    const bool oldWrap = ed.WordWrap;
    const int oldMargin = ed.RightMargin;
    Apply([&] {
      ed.WordWrap = wordWrap;
      ed.RightMargin = margin;
      try {
        store.WrapAll();
      } catch (...) {
        ed.WordWrap = oldWrap;
        ed.RightMargin = oldMargin;
        throw;
      }
    });
  }

  // ExtendToCaret is a run of changes, each with its record: a failure part-way keeps the
  // empty paragraphs added so far, each with its line-break record (the first added to an
  // empty store has none), and nothing else; the next attempt goes on from there.
  void ExtendToCaret() {
    if (!inject) {
      store.ExtendToCaret();
      return;
    }
    const TSnapshot before = Snapshot(store);
    failing_allocator::UntilItRunsThrough(
        [&] { store.ExtendToCaret(); },
        [&](long n) {
          failing_allocator::TPause pause;
          ++failures;
          int records = 0;
          for (const std::string& call : ed.Calls) {
            EXPECT_EQ(call.find("blanks"), std::string::npos)
                << "allocation " << n << ": the padding's record";
            records += call.find("CRLF") != std::string::npos;
          }
          const int added = store.Count() - before.Count;
          EXPECT_EQ(ed.UpdateCount, 0);
          EXPECT_EQ(added, records + (before.Count == 0 && added > 0 ? 1 : 0)) << "allocation " << n;
          std::string text = before.Text;
          for (int i = 0; i < added; ++i) text += "\r\n";
          EXPECT_EQ(store.Text(), text) << "allocation " << n;
          EXPECT_TRUE(StoreInvariants(store, ref.wordWrap, ref.margin));
          return !::testing::Test::HasFailure();
        });
  }

  void Compare() {
    ASSERT_EQ(ed.GetUpdateCount(), 0);
    ASSERT_TRUE(StoreInvariants(store, ref.wordWrap, ref.margin));
    const int count = static_cast<int>(ref.paragraphs.size());
    ASSERT_EQ(store.Count(), count);
    ASSERT_EQ(store.Text(), ref.Text());
    ASSERT_EQ(store.GetTextLength(), static_cast<int>(ref.Text().size()));
    int offset = 0;
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(store.Get(i), ref.paragraphs[static_cast<size_t>(i)]) << "paragraph " << i;
      ASSERT_EQ(store.GetObject(i), ref.objects[static_cast<size_t>(i)]) << "paragraph " << i;
      ASSERT_EQ(store.ParagraphStartOffset(i), offset) << "paragraph " << i;
      offset += static_cast<int>(ref.paragraphs[static_cast<size_t>(i)].size()) + 2;
    }
    ASSERT_EQ(store.ParagraphStartOffset(count), offset);
    // The record's fields one by one, and the paragraph of every offset (its CR LF belongs
    // to the next paragraph; past the last paragraph's text it is Count).
    std::vector<int> ofOffset;
    for (int i = 0; i < count; ++i) {
      const std::string& text = ref.paragraphs[static_cast<size_t>(i)];
      const TParagraph p = store.GetParagraph(i);
      ASSERT_EQ(store.PieceCount(i), p.PieceCount) << "paragraph " << i;
      ASSERT_EQ(store.ParagraphFirstLine(i), p.FirstLine) << "paragraph " << i;
      ASSERT_EQ(store.ParagraphLength(i), static_cast<int>(text.size())) << "paragraph " << i;
      ofOffset.resize(ofOffset.size() + text.size() + (i == 0 ? 1 : 2), i);
    }
    for (int o = -2; o < offset + 2; ++o) {
      const int want = o < 0                                   ? 0
                       : o < static_cast<int>(ofOffset.size()) ? ofOffset[static_cast<size_t>(o)]
                                                               : count;
      ASSERT_EQ(store.ParagraphAtOffset(o), want) << "offset " << o;
    }

    const std::vector<Reference::Line> lines = ref.Lines();
    const int lineCount = static_cast<int>(lines.size());
    ASSERT_EQ(store.VisualLineCount(), lineCount);
    for (int y = 0; y < lineCount; ++y) {
      const Reference::Line& line = lines[static_cast<size_t>(y)];
      ASSERT_EQ(store.GetLineText(y), line.text) << "line " << y;
      const TLineLocation at = store.LocateLine(y);
      ASSERT_EQ(at.Paragraph, line.paragraph) << "line " << y;
      ASSERT_EQ(at.Piece, line.piece) << "line " << y;
      const TParagraphOfLine of = store.GetParagraphOfLine(y);
      ASSERT_EQ(of.LineStart, line.start) << "line " << y;
      const int length = static_cast<int>(line.text.size());
      for (int x = 0; x <= length + 1; ++x) {
        const TParagraphPos pos = store.CaretToParagraphPos(x, y);
        ASSERT_EQ(pos.Paragraph, line.paragraph);
        ASSERT_EQ(pos.X, line.start + x);
        if (x > length) continue;
        const TCaretPos back = store.ParagraphPosToCaret(pos.Paragraph, pos.X);
        // A position at a cut belongs to the end of the upper piece.
        const bool atCut = x == 0 && line.piece > 0;
        const int wantY = atCut ? y - 1 : y;
        const int wantX = atCut ? static_cast<int>(lines[static_cast<size_t>(y - 1)].text.size()) : x;
        ASSERT_EQ(back.X, wantX) << "line " << y << " column " << x;
        ASSERT_EQ(back.Y, wantY) << "line " << y << " column " << x;
      }
    }
    // Past the last line: a direct index onto the last paragraph when nothing is wrapped,
    // not found otherwise; the end of the text past the last position.
    const TLineLocation past = store.LocateLine(lineCount);
    if (count == 0 || lineCount != count) {
      ASSERT_EQ(past.Paragraph, -1);
    } else {
      ASSERT_EQ(past.Paragraph, count - 1);
    }
    ASSERT_EQ(store.LocateLine(-1).Paragraph, -1);
    for (int k = 0; k < 8; ++k) {
      const int p = Random(-2, count + 1), px = Random(-3, 150);
      int x = 0, y = 0;
      Reference::PosToCaret(lines, p, px, x, y);
      const TCaretPos at = store.ParagraphPosToCaret(p, px);
      ASSERT_EQ(at.X, x) << "ParagraphPosToCaret(" << p << ", " << px << ")";
      ASSERT_EQ(at.Y, y) << "ParagraphPosToCaret(" << p << ", " << px << ")";
    }
    // Range text: a few slices of the whole text, with ends outside it too.
    const std::string whole = ref.Text();
    for (int k = 0; k < 4; ++k) {
      const int from = Random(-2, offset + 2), to = Random(-2, offset + 2);
      const int a = std::clamp(from, 0, offset), b = std::clamp(to, a, offset);
      ASSERT_EQ(TextRange(store, from, to), whole.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)))
          << "TextRange(" << from << ", " << to << ")";
    }
    const TCaretPos end = store.ParagraphPosToCaret(count, 0);
    ASSERT_EQ(end.Y, lineCount == 0 ? 0 : lineCount - 1);
    ASSERT_EQ(end.X, lineCount == 0 ? 0 : static_cast<int>(lines.back().text.size()));
  }
};

int EnvOr(const char* name, int fallback) {
  // An unset variable gives the fallback. Text that atoi cannot read as a number counts as 0, and
  // then the loops do not run.
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : fallback;
}

}  // namespace

TEST(LineStoreModel, RandomSequencesAgreeWithTheReference) {
  const int sequences = EnvOr("TEXT_MODEL_SEQUENCES", 60);
  const int steps = EnvOr("TEXT_MODEL_STEPS", 400);
  for (int seed = 1; seed <= sequences; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Each seed starts with an empty store. The defaults make 60 times 400, or 24000, compared
    // steps; the seed in the trace is enough to repeat a failing sequence with the same standard
    // library, as distributions may differ between libraries.
    Runner(static_cast<unsigned>(seed)).Run(steps);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(LineStoreModel, RandomSequencesAgreeWithTheReferenceAcrossSmallBlocks) {
  const int sequences = EnvOr("TEXT_MODEL_SEQUENCES", 60);
  const int steps = EnvOr("TEXT_MODEL_STEPS", 400);
  const int limits[][2] = {{1, 1}, {2, 16}, {3, 40}, {8, 8}};
  for (int seed = 1; seed <= sequences; ++seed) {
    // Seed 1 takes {2, 16} and seed 4 takes {1, 1}, so the default 60 seeds use each pair of
    // limits 15 times.
    const int* limit = limits[seed % 4];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", blocks of " + std::to_string(limit[0]) +
                 " paragraphs, " + std::to_string(limit[1]) + " bytes");
    Runner(static_cast<unsigned>(seed), limit[0], limit[1]).Run(steps);
    if (::testing::Test::HasFailure()) return;
  }
}

// Paragraphs of many pieces among the others: edits at cuts, re-cuts that meet the old cuts
// again only far on or never, deletions across many pieces, paragraphs of more than 64 KB,
// with word wrap switched and margins changed on them by the other steps.
TEST(LineStoreModel, LongParagraphsAgreeWithTheReference) {
  const int sequences = EnvOr("TEXT_MODEL_SEQUENCES", 60) / 6;
  const int steps = EnvOr("TEXT_MODEL_STEPS", 400) / 3;
  for (int seed = 1; seed <= sequences; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Every fourth sequence also makes paragraphs of more than 64 KB (slow to compare).
    const int wide = seed % 4 == 0 ? 4 : 0;
    if (seed % 2 == 0)
      Runner(static_cast<unsigned>(seed), 3, 40).WithLongParagraphs(wide).Run(steps);
    else
      Runner(static_cast<unsigned>(seed)).WithLongParagraphs(wide).Run(steps);
    if (::testing::Test::HasFailure()) return;
  }
}

// The wrap scan written out one step at a time, for margins of 0 and above.
static std::vector<std::string> LiteralScan(const std::string& t, int margin) {
  const size_t m = static_cast<size_t>(margin);
  if (t.size() <= m) return {t};
  std::vector<std::string> pieces;
  size_t start = 0, lastBlank = start, p = 0;
  for (;;) {
    if (p >= t.size()) break;
    if (t[p] == ' ') lastBlank = p;
    if (p - start < m) {
      ++p;
      continue;
    }
    const size_t cut = lastBlank == start ? start + m : lastBlank;
    pieces.push_back(t.substr(start, cut - start + 1));
    start = cut + 1;
    lastBlank = start;
    if (start == t.size()) break;
    p = start + 1;
  }
  if (start < t.size()) pieces.push_back(t.substr(start));
  return pieces;
}

// The same sequences with the failure injected: every change runs with its 1st, 2nd, 3rd, ...
// allocation failing until it runs through, natively under the address sanitizer.
TEST(LineStoreModel, AChangeThatRunsOutOfMemoryLeavesTheStoreAsItWas) {
  const int sequences = EnvOr("TEXT_MODEL_SEQUENCES", 60) / 3;
  const int steps = EnvOr("TEXT_MODEL_STEPS", 400);
  const int limits[][2] = {{1024, 4096}, {1, 1}, {2, 16}, {3, 40}};
  long failures = 0;
  for (int seed = 1; seed <= sequences; ++seed) {
    const int* limit = limits[seed % 4];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", blocks of " + std::to_string(limit[0]) +
                 " paragraphs, " + std::to_string(limit[1]) + " bytes");
    Runner runner(static_cast<unsigned>(seed) + 1000, limit[0], limit[1], true);
    runner.Run(steps);
    failures += runner.Failures();
    if (::testing::Test::HasFailure()) return;
  }
  // The failures reached the store's allocations (not only the test's own).
  EXPECT_GT(failures, sequences * 10L);
}

// Paragraphs of many pieces with the failure injected: the re-cut from the edit, the split
// and the join are all-or-nothing too.
TEST(LineStoreModel, AChangeOfALongParagraphThatRunsOutOfMemoryLeavesTheStoreAsItWas) {
  const int sequences = EnvOr("TEXT_MODEL_SEQUENCES", 60) / 15;
  const int steps = EnvOr("TEXT_MODEL_STEPS", 400) / 4;
  long failures = 0;
  for (int seed = 1; seed <= sequences; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Runner runner(static_cast<unsigned>(seed) + 2000, seed % 2 ? 1024 : 3, seed % 2 ? 4096 : 40, true);
    runner.WithLongParagraphs(0).Run(steps);
    failures += runner.Failures();
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(failures, sequences * 10L);
}

TEST(LineStoreModel, TheFailureCheckCatchesAChangeThatIsNotAllOrNothing) {
  Runner runner(7, true);
  EXPECT_NONFATAL_FAILURE(runner.RunBrokenChange(), "left the store changed");
}

TEST(LineStoreModel, TheReferenceCutterAgreesWithTheLiteralScan) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    const int margin = std::uniform_int_distribution<int>(0, 12)(rng);
    const int length = std::uniform_int_distribution<int>(0, 60)(rng);
    std::string t;
    for (int k = 0; k < length; ++k) t += "ab  c"[std::uniform_int_distribution<int>(0, 4)(rng)];
    ASSERT_EQ(ReferenceCut(t, true, margin), LiteralScan(t, margin)) << "'" << t << "' at " << margin;
  }
}

TEST(LineStoreModel, TheReferenceCutterFollowsTheWorkedExamples) {
  const std::string x80(80, 'x');
  EXPECT_EQ(ReferenceCut(x80 + "x", true, 80).size(), 1u);
  EXPECT_EQ(ReferenceCut(std::string(70, 'x') + " " + std::string(20, 'x'), true, 80)[0].size(), 71u);
  EXPECT_EQ(ReferenceCut("ab c", true, 0), (std::vector<std::string>{"a", "b ", "c"}));
  EXPECT_EQ(ReferenceCut("abc", true, -3), (std::vector<std::string>{"abc"}));
}

// The bulk changes on a large text (default blocks, long and wrapped paragraphs among
// short ones), each run with every allocation failing in turn, then checked against the
// same change made on plain strings.
TEST(LineStoreModel, BulkChangesThatRunOutOfMemoryLeaveTheStoreAsItWas) {
  std::mt19937 rng(11);
  auto paragraph = [&](int i) {
    const int length = i % 97 == 0 ? 300 + i % 3000 : std::uniform_int_distribution<int>(0, 70)(rng);
    std::string s;
    for (int k = 0; k < length; ++k) s += "abcd  efg,"[std::uniform_int_distribution<int>(0, 9)(rng)];
    return s;
  };
  auto textOf = [&](int count) {
    std::vector<std::string> paragraphs;
    for (int i = 0; i < count; ++i) paragraphs.push_back(paragraph(i));
    return paragraphs;
  };
  TFailingEditor ed;
  TEditorStrings& store = ed.Lines;
  Reference ref;
  ed.RightMargin = 60;
  ref.margin = 60;
  std::vector<std::string> many = textOf(1000);
  auto join = [](const std::vector<std::string>& paragraphs) {
    std::string text;
    for (const std::string& p : paragraphs) text += p + "\r\n";
    return text;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<void()> onReference;
    bool needsMemory = true;
  };
  const std::vector<std::string> pasted = textOf(800);
  const std::string first = join(many), second = join(textOf(1100));
  const std::vector<std::string_view> pastedViews(pasted.begin(), pasted.end());
  const Case cases[] = {
      {"SetTextStr of 1,000 paragraphs", [&] { store.SetTextStr(first); }, [&] { ref.SetText(first); }},
      {"SetTextQuiet of another text over it", [&] { store.SetTextQuiet(second); },
       [&] { ref.SetText(second); }},
      {"InsertParagraphs of 800 in the middle", [&] { store.InsertParagraphs(600, pastedViews); },
       [&] { ref.paragraphs.insert(ref.paragraphs.begin() + 600, pasted.begin(), pasted.end()); }},
      {"InsertParagraphs of 800 at the end", [&] { store.InsertParagraphs(store.Count(), pastedViews); },
       [&] { ref.paragraphs.insert(ref.paragraphs.end(), pasted.begin(), pasted.end()); }},
      {"DeleteParagraphs of 1,000 from the middle", [&] { store.DeleteParagraphs(234, 1000); },
       [&] { ref.paragraphs.erase(ref.paragraphs.begin() + 234, ref.paragraphs.begin() + 1234); }, false},
      {"Put of a long paragraph", [&] { store.Put(700, std::string(9000, 'w') + " x"); },
       [&] { ref.paragraphs[700] = std::string(9000, 'w') + " x"; }},
      {"Delete of the long paragraph", [&] { store.Delete(700); },
       [&] { ref.paragraphs.erase(ref.paragraphs.begin() + 700); }, false},
      {"WrapAll at a new margin",
       [&] {
         ed.RightMargin = 20;
         try {
           store.WrapAll();
         } catch (...) {
           ed.RightMargin = 60;
           throw;
         }
       },
       [&] { ref.margin = 20; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long failures = AllOrNothing(ed, store, c.change);
    // A deletion needs no memory: it cannot fail.
    EXPECT_EQ(failures > 0, c.needsMemory) << failures << " failures";
    ref.objects.assign(0, nullptr);
    c.onReference();
    ASSERT_EQ(store.Text(), ref.Text());
    ASSERT_EQ(store.VisualLineCount(), static_cast<int>(ref.Lines().size()));
    ASSERT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
  }
}

// At the text's limit a change that would take the text past it fails with ETextTooLong
// before it changes anything (the store, the editor's column capacity, its calls); the same
// change one byte smaller brings the text to the limit exactly; changes that shorten the
// text run at the limit. Without wrapping on small blocks (InsertParagraphs in bulk), with
// wrapping on larger ones (InsertParagraphs one by one).
TEST(LineStoreLimit, AChangePastTheLimitFailsAndLeavesTheStoreAsItWas) {
  constexpr int limit = 1000;
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
    TRecordingEditor ed;
    ed.WordWrap = wrap;
    ed.RightMargin = 30;
    TEditorStrings& store = ed.Lines;
    if (wrap)
      store.SetBlockLimits(64, 256);
    else
      store.SetBlockLimits(2, 64);
    store.SetTextLimit(limit);
    // 990 bytes: 30 paragraphs of 28 characters and one of 88 (wrapped into pieces).
    std::string text;
    for (int i = 0; i < 30; ++i)
      text += std::string(14, static_cast<char>('a' + i % 26)) + " word wrap " + "xyz\r\n";
    text += std::string(40, 'q') + " " + std::string(47, 'r') + "\r\n";
    constexpr int room = 10;
    auto reset = [&] {
      store.SetTextQuiet(text);
      ASSERT_EQ(store.GetTextLength(), limit - room);
      ed.TakeCalls();
    };
    // Each change lengthens the text by n bytes (n >= 4).
    struct Case {
      const char* name;
      std::function<void(int n)> grow;
    };
    const auto chars = [](int n, char c) { return std::string(static_cast<size_t>(n), c); };
    const Case cases[] = {
        {"Add", [&](int n) { store.Add(chars(n - 2, 'a')); }},
        {"Insert in the middle", [&](int n) { store.Insert(5, chars(n - 2, 'b')); }},
        {"InsertParagraph at the start", [&](int n) { store.InsertParagraph(0, chars(n - 2, 'c')); }},
        {"Put", [&](int n) { store.Put(3, store.Get(3) + chars(n, 'd')); }},
        {"PutQuiet", [&](int n) { store.PutQuiet(30, chars(n, 'e') + store.Get(30)); }},
        {"ReplaceParagraph", [&](int n) { store.ReplaceParagraph(7, store.Get(7) + chars(n, 'f')); }},
        {"PutLineText of the first line",
         [&](int n) { store.PutLineText(0, store.GetLineText(0) + chars(n, 'g')); }},
        {"PutLineText of the last line",
         [&](int n) {
           const int last = store.VisualLineCount() - 1;
           store.PutLineText(last, chars(n, 'h') + store.GetLineText(last));
         }},
        {"InsertParagraphs",
         [&](int n) {
           const std::string a = chars(n - 4, 'i');
           store.InsertParagraphs(9, {a, std::string_view()});
         }},
        {"SetTextQuiet", [&](int n) { store.SetTextQuiet(text + chars(n - 2, 'j')); }},
        {"SetTextStr", [&](int n) { store.SetTextStr(text + chars(n - 2, 'k')); }},
        {"ExtendToCaret",
         [&](int n) {
           ed.CaretY = store.VisualLineCount() - 1;
           ed.CaretX = static_cast<int>(store.GetLineText(ed.CaretY).size()) + n;
           store.ExtendToCaret();
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      reset();
      const TSnapshot before = Snapshot(store);
      const int columns = ed.ColumnCapacity;
      EXPECT_THROW(c.grow(room + 1), ETextTooLong);
      EXPECT_TRUE(Snapshot(store) == before) << "the store changed";
      EXPECT_EQ(ed.ColumnCapacity, columns);
      EXPECT_EQ(ed.TakeCalls(), std::vector<std::string>());
      EXPECT_EQ(ed.Holds.Value(), 0);
      c.grow(room);
      EXPECT_EQ(store.GetTextLength(), limit);
      EXPECT_EQ(static_cast<int>(store.Text().size()), limit);
      ASSERT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
      if (::testing::Test::HasFailure()) return;
    }
    // At the limit: what shortens the text, or keeps its length, runs.
    const Case shrinking[] = {
        {"Put of the same length",
         [&](int) { store.Put(2, chars(static_cast<int>(store.Get(2).size()), 'z')); }},
        {"Put shorter", [&](int) { store.Put(2, "z"); }},
        {"PutLineText shorter", [&](int) { store.PutLineText(0, "y"); }},
        {"Delete", [&](int) { store.Delete(4); }},
        {"DeleteParagraphs", [&](int) { store.DeleteParagraphs(1, 3); }},
        {"SetTextQuiet shorter", [&](int) { store.SetTextQuiet("short\r\n"); }},
        {"Clear", [&](int) { store.Clear(); }},
    };
    for (const Case& c : shrinking) {
      SCOPED_TRACE(c.name);
      reset();
      store.Add(chars(room - 2, 'w'));
      ASSERT_EQ(store.GetTextLength(), limit);
      const int length = store.GetTextLength();
      EXPECT_NO_THROW(c.grow(0));
      EXPECT_LE(store.GetTextLength(), length);
      ASSERT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
    }
  }
}

// A split adds a line break: two bytes short of the limit it runs, one byte short it fails
// and leaves the store as it was.
TEST(LineStoreLimit, ASplitPastTheLimitFailsAndLeavesTheStoreAsItWas) {
  TRecordingEditor ed;
  ed.WordWrap = true;
  ed.RightMargin = 10;
  TEditorStrings& store = ed.Lines;
  store.SetTextQuiet("alpha beta gamma\r\nzeta\r\n");
  const int length = store.GetTextLength();
  store.SetTextLimit(length + 1);
  ed.TakeCalls();
  const TSnapshot before = Snapshot(store);
  EXPECT_THROW(store.SplitParagraph(0, 6), ETextTooLong);
  EXPECT_TRUE(Snapshot(store) == before) << "the store changed";
  EXPECT_EQ(ed.TakeCalls(), std::vector<std::string>());
  store.SetTextLimit(length + 2);
  store.SplitParagraph(0, 6);
  EXPECT_EQ(store.GetTextLength(), length + 2);
  EXPECT_EQ(store.Get(0), "alpha ");
  EXPECT_EQ(store.Get(1), "beta gamma");
  EXPECT_TRUE(StoreInvariants(store, ed.WordWrap, ed.RightMargin));
}

TEST(LineStoreLimit, TheLimitIsClampedToTheDefault) {
  TEditorStrings store;
  EXPECT_EQ(store.TextLimit(), TEditorStrings::MaxTextLength);
  store.SetTextLimit(0x7FFFFFFF);
  EXPECT_EQ(store.TextLimit(), TEditorStrings::MaxTextLength);
  store.SetTextLimit(-5);
  EXPECT_EQ(store.TextLimit(), 0);
  EXPECT_THROW(store.Add(""), ETextTooLong);
  EXPECT_EQ(store.Count(), 0);
}
