// Word wrap: the cutting rule, the margins 0 and below, WrapAll and the two
// property changes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/text/editor_strings.h"
#include "editor/text/recut.h"
#include "store_check.h"
#include "tests/support/recording_editor.h"
#include "tests/support/reference_model.h"

using Calls = std::vector<std::string>;

namespace {
// Text without a blank, so that only the character limit can cut it.
std::string Letters(int n) { return std::string(static_cast<size_t>(n), 'x'); }
}  // namespace

// A piece holds at most margin + 1 characters. When more text is left than that, the piece ends
// after the last blank among those characters, or at the full margin + 1 if there is none. A blank
// that is the first character of a piece does not count, since cutting after it would leave a
// piece of one blank.
TEST(WordWrap, CutsAtTheLastBlankOrAfterMarginPlusOneCharacters) {
  struct Case {
    const char* name;
    std::string text;
    int margin;
    std::vector<int> pieces;
  };
  // With margin 80 the limit is 81. 70 letters, a blank and 20 letters make 91 characters, the
  // blank is the 71st, so the pieces are 71 and 20. With 79 letters, three blanks and 10 letters
  // the first 81 characters take two of the blanks, and the third one starts the next piece of 11.
  // With margin 0 a piece after the first also takes a following blank, so "ab c" gives "a", "b "
  // and "c".
  const Case cases[] = {
      {"80 characters", Letters(80), 80, {80}},
      {"81 without a blank", Letters(81), 80, {81}},
      {"82 without a blank", Letters(82), 80, {81, 1}},
      {"200 without a blank", Letters(200), 80, {81, 81, 38}},
      {"70, a blank, 20", Letters(70) + " " + Letters(20), 80, {71, 20}},
      {"80, a blank, 5", Letters(80) + " " + Letters(5), 80, {81, 5}},
      {"a leading blank only", std::string(" ").append(Letters(199)), 80, {81, 81, 38}},
      {"tabs never cut", std::string(100, '\t') + Letters(100), 80, {81, 81, 38}},
      {"punctuation never cuts", std::string(200, ','), 80, {81, 81, 38}},
      {"empty", "", 80, {0}},
      {"blanks straddling the cut", Letters(79) + "   " + Letters(10), 80, {81, 11}},
      {"only blanks", std::string(170, ' '), 80, {81, 81, 8}},
      {"blank at the start of a later piece", Letters(81) + " " + Letters(85), 80, {81, 81, 5}},
      {"margin 1", "abcd", 1, {2, 2}},
      {"margin 0: one character each", "abc", 0, {1, 1, 1}},
      {"margin 0: two when the second is a blank", "ab c", 0, {1, 2, 1}},
      {"margin 0: the first piece is one character", "a bc", 0, {1, 1, 1, 1}},
      {"negative margin: no cut", "abc def ghi", -1, {11}},
      {"very negative margin: no cut", Letters(500), -1000, {500}},
  };
  for (const Case& c : cases) {
    TRecordingEditor ed;
    // The margin has to be set before Add, because the paragraph is cut as it is added and no
    // WrapAll follows here.
    ed.RightMargin = c.margin;
    ed.Lines.Add(c.text);
    EXPECT_EQ(PieceLengths(ed.Lines, 0), c.pieces) << c.name;
    // The cuts are only a view of the paragraph: reading it back joins the pieces without adding
    // or losing a character.
    EXPECT_EQ(ed.Lines.Get(0), c.text) << c.name;
    EXPECT_TRUE(StoreInvariants(ed.Lines, true, c.margin)) << c.name;
  }
}

TEST(WordWrap, ABlankAtTheCutStaysAtTheEndOfTheUpperPiece) {
  TRecordingEditor ed;
  ed.RightMargin = 10;
  ed.Lines.Add("one two three four five");
  // The limit is 11 characters. "one two thr" has its last blank at the 8th, so the first piece
  // has 8 characters. "three four " is exactly 11 and ends in a blank, so the second piece is
  // full, and "five" is what remains.
  EXPECT_EQ(PiecesOf(ed.Lines, 0), (std::vector<std::string>{"one two ", "three four ", "five"}));
}

TEST(WordWrap, WordWrapOffKeepsEveryParagraphOnePiece) {
  TRecordingEditor ed;
  // Switched off before the text is set, so the 300 letters, which would make four pieces at 81
  // each, are never cut.
  ed.WordWrap = false;
  ed.Lines.SetTextStr(Letters(300) + "\r\n" + Letters(90));
  EXPECT_EQ(ed.Lines.VisualLineCount(), 2);
  EXPECT_EQ(PieceLengths(ed.Lines, 0), (std::vector<int>{300}));
}

TEST(WordWrap, WrapAllRecutsEverythingAndNotifiesOnceWithoutChanging) {
  TRecordingEditor ed;
  ed.Lines.SetTextStr(Letters(200) + "\r\nshort\r\n" + Letters(90));
  // 200 letters give 81 + 81 + 38, "short" is one piece, and 90 letters give 81 + 9.
  ASSERT_EQ(ed.Lines.VisualLineCount(), 3 + 1 + 2);
  // Drops the calls recorded while the text was set, so that the comparison below sees those of
  // WrapAll alone.
  ed.TakeCalls();
  int beforeChange = 0;
  ed.Lines.OnBeforeChange = [&](TObject*) { ++beforeChange; };
  ed.RightMargin = 100;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.TakeCalls(), (Calls{"LinesChanged", "OnChange(Lines)"}));
  // Cutting again alters no text, so the event announcing a change must stay silent even though
  // the views are told to refresh.
  EXPECT_EQ(beforeChange, 0);
  EXPECT_EQ(PieceLengths(ed.Lines, 0), (std::vector<int>{101, 99}));
  EXPECT_EQ(PieceLengths(ed.Lines, 2), (std::vector<int>{90}));
  EXPECT_EQ(ed.Lines.VisualLineCount(), 4);
  EXPECT_EQ(ed.Lines.GetParagraph(2).FirstLine, 3);
  EXPECT_TRUE(StoreInvariants(ed.Lines, true, 100));
}

TEST(WordWrap, SwitchingWordWrapOffJoinsEveryParagraphAndOnAgainCutsIt) {
  TRecordingEditor ed;
  const std::string text = Letters(200) + "\r\n" + Letters(82) + "\r\nend\r\n";
  ed.Lines.SetTextStr(text);
  // 3 + 2 + 1 visual lines. The line break after "end" closes the third paragraph and does not
  // open a fourth.
  ASSERT_EQ(ed.Lines.VisualLineCount(), 6);
  ed.WordWrap = false;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.VisualLineCount(), ed.Lines.Count());
  EXPECT_EQ(ed.Lines.GetLineText(1), Letters(82));
  EXPECT_EQ(ed.Lines.Text(), text);
  EXPECT_TRUE(StoreInvariants(ed.Lines, false, 80));
  ed.WordWrap = true;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.VisualLineCount(), 6);
  EXPECT_EQ(ed.Lines.Text(), text);
}

TEST(WordWrap, AShortOnePieceParagraphIsLeftUntouched) {
  TRecordingEditor ed;
  ed.Lines.Add(std::string(60, 'y'));
  // Compares the address of the characters, not their value: a rebuilt piece with equal text would
  // pass a comparison of strings. The 60 characters fit in one piece at the old margin and at 70,
  // so there is nothing to cut.
  const char* before = ed.Lines.GetParagraph(0).Pieces[0].data();
  ed.RightMargin = 70;
  ed.Lines.WrapAll();
  EXPECT_EQ(ed.Lines.GetParagraph(0).Pieces[0].data(), before);
}

TEST(WordWrap, AHundredMegabyteParagraphWithoutABlankIsCutInto81CharacterPieces) {
  TRecordingEditor ed;
  const int size = 100 * 1000 * 1000;
  std::string text(static_cast<size_t>(size), 'z');
  ed.Lines.SetTextStr(text);
  // Division rounded up: 100,000,000 characters make 1,234,568 pieces, of which the last has 73
  // characters.
  const int pieces = (size + 80) / 81;
  EXPECT_EQ(ed.Lines.VisualLineCount(), pieces);
  EXPECT_EQ(ed.Lines.GetLineText(pieces - 1).size(), static_cast<size_t>(size - (pieces - 1) * 81));
  // The length counts two characters of line break after the paragraph, although the text that was
  // set had none.
  EXPECT_EQ(ed.Lines.GetTextLength(), size + 2);
  TCaretPos end = ed.Lines.ParagraphPosToCaret(0, size);
  EXPECT_EQ(end.Y, pieces - 1);
  std::string back = ed.Lines.Text();
  // Compared as a bool, so a mismatch does not print two strings of 100 MB.
  EXPECT_TRUE(back.size() == text.size() + 2 && back.compare(0, text.size(), text) == 0);
}

// A paragraph of more than 16 MB of words, edited where a long paragraph has edges of its
// own (at its ends, at a cut, across many pieces, with line breaks that split it and a
// deletion that joins it again), then wrapped again with the margin changed and word wrap
// switched: the pieces, the caret conversions about the edit and the text agree with the
// reference cutter each time.
TEST(WordWrap, AParagraphOfMoreThan16MegabytesIsCutAsTheReferenceAfterEachEdit) {
  TRecordingEditor ed;
  std::string text;
  // Words of 2 to 9 letters, each followed by a blank. The lengths come from arithmetic instead of
  // a random generator, so the text is the same on each run.
  for (unsigned i = 0; text.size() < 17u * 1000 * 1000; ++i)
    text.append(2 + (i * 7919u) % 8, static_cast<char>('a' + i % 26)).push_back(' ');
  ed.Lines.Add(text);
  // Compares the store with the reference cut of the local text, which has to be brought up to
  // date before the call. The position is where the caret conversions are tried. A failed ASSERT
  // leaves only this lambda, and the test goes on with the next edit.
  const auto check = [&](const std::string& what, int around) {
    SCOPED_TRACE(what);
    const std::vector<std::string> want = ReferenceCut(text, ed.WordWrap, ed.RightMargin);
    ASSERT_EQ(ed.Lines.Count(), 1);
    ASSERT_EQ(ed.Lines.VisualLineCount(), static_cast<int>(want.size()));
    const TParagraph p = ed.Lines.GetParagraph(0);
    ASSERT_EQ(p.PieceCount, static_cast<int>(want.size()));
    for (int j = 0; j < p.PieceCount; ++j)
      ASSERT_EQ(p.Pieces[j], want[static_cast<size_t>(j)]) << "piece " << j;
    ASSERT_EQ(ed.Lines.Get(0), text);
    // The caret conversions about the edit.
    int start = 0, line = 0;
    // Walks to the piece that holds the position and leaves its start in start. The last piece is
    // never passed, so the end of the text stays on the last line.
    while (line + 1 < static_cast<int>(want.size()) && start + static_cast<int>(want[line].size()) <= around)
      start += static_cast<int>(want[static_cast<size_t>(line++)].size());
    const TCaretPos caret = ed.Lines.ParagraphPosToCaret(0, around);
    ASSERT_EQ(caret.Y, around == start && line > 0 ? line - 1 : line);
    ASSERT_EQ(ed.Lines.CaretToParagraphPos(caret.X, caret.Y).X, around);
    // With a single paragraph its pieces are numbered as the visual lines are.
    ASSERT_EQ(ed.Lines.LocateLine(line).Piece, line);
  };
  check("loaded", 0);
  // Taken once from the loaded text. The edits change its length, the largest by 500,000
  // characters out of 17 million, so the position stays inside the text.
  const int middle = static_cast<int>(text.size() / 2);
  struct Edit {
    const char* name;
    // A value of -1 stands for the end of the text at the time of the edit, which the earlier
    // edits have moved.
    int at;  // position in the paragraph
    int removed;
    std::string inserted;
  };
  const Edit edits[] = {
      {"a letter typed at the start", 0, 0, "q"},
      {"a letter typed in the middle", middle, 0, "q"},
      {"a blank typed in the middle", middle + 3, 0, " "},
      {"a long word typed at a cut", 80, 0, std::string(30, 'r')},
      {"a letter typed at the end", -1, 0, "q"},
      {"a deletion across many pieces", 1000, 500000, ""},
      {"a blank deleted", middle - 10, 1, ""},
      {"a line break typed in the middle", middle, 0, "\r\n"},
  };
  for (const Edit& e : edits) {
    const int at = e.at < 0 ? static_cast<int>(text.size()) : e.at;
    if (e.inserted == "\r\n") {
      // Split, then joined again by deleting the line break.
      ed.Lines.Insert(1, text.substr(static_cast<size_t>(at)));
      // The tail was inserted as the second paragraph before the first is shortened to its head.
      // Putting the whole text back and deleting the second paragraph undoes the split, so the
      // local text needs no change and the loop continues past the replacement below.
      ed.Lines.Put(0, text.substr(0, static_cast<size_t>(at)));
      ASSERT_EQ(ed.Lines.Get(1), text.substr(static_cast<size_t>(at))) << e.name;
      ed.Lines.Put(0, text);
      ed.Lines.Delete(1);
      check(e.name, at);
      continue;
    }
    const TCaretPos caret = ed.Lines.ParagraphPosToCaret(0, at);
    // The edit goes through the visual line when the removed characters all lie on it. A line has
    // at most 81 characters at this margin, so the deletion of 500,000 has to put the whole
    // paragraph.
    if (e.removed == 0 || e.removed <= static_cast<int>(ed.Lines.GetLineText(caret.Y).size()) - caret.X) {
      // Within one visual line: as typing does it.
      std::string line = ed.Lines.GetLineText(caret.Y);
      line.replace(static_cast<size_t>(caret.X), static_cast<size_t>(e.removed), e.inserted);
      ed.Lines.PutLineText(caret.Y, line);
    } else {
      std::string changed = text;
      changed.replace(static_cast<size_t>(at), static_cast<size_t>(e.removed), e.inserted);
      ed.Lines.Put(0, changed);
    }
    // Repeats the edit on the local text after either way, since the check cuts this text for its
    // expectation.
    text.replace(static_cast<size_t>(at), static_cast<size_t>(e.removed), e.inserted);
    check(e.name, at);
  }
  // From here on the text stays the same and only the cutting changes: pieces of at most 38
  // characters, then one single piece, then the first margin again.
  ed.RightMargin = 37;
  ed.Lines.WrapAll();
  check("margin 37", middle);
  ed.WordWrap = false;
  ed.Lines.WrapAll();
  check("word wrap off", middle);
  ed.WordWrap = true;
  ed.RightMargin = 80;
  ed.Lines.WrapAll();
  check("word wrap on again", middle);
}

TEST(WordWrap, LinesOfLongParagraphsEditedFarApartAndBesideShortOnesReadBackAsTheReference) {
  // A long paragraph is edited where it lies, with room kept at the last edit: edits that jump
  // about it, that outgrow the room, that alternate with edits of its neighbours and of a
  // second long paragraph, and the whole-paragraph reads, splits and joins between them.
  TRecordingEditor ed;
  // The fixed seed lets a failing step be repeated with the same build. The distribution is left
  // to the standard library, so another library may produce other edits.
  std::mt19937 rng(5);
  const auto random = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Whole words, each with its blank, until the size is reached. The result can be up to 9
  // characters longer than asked for, and 0 gives an empty string.
  const auto words = [&](size_t bytes) {
    std::string t;
    while (t.size() < bytes)
      t.append(static_cast<size_t>(random(1, 9)), static_cast<char>('a' + random(0, 25))).push_back(' ');
    return t;
  };
  std::vector<std::string> text = {"short one", words(150000), "", words(5000), "short two", words(70000)};
  for (const std::string& t : text) ed.Lines.Add(t);
  // Checks the entire store against the vector of paragraphs, not just the edited one, so that
  // damage to a neighbour shows at the step that caused it. The running sum gives the first line
  // each paragraph must have.
  const auto check = [&](int step) {
    ASSERT_EQ(ed.Lines.Count(), static_cast<int>(text.size())) << step;
    int lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const TParagraph p = ed.Lines.GetParagraph(static_cast<int>(i));
      const std::vector<std::string> want = ReferenceCut(text[i], true, ed.RightMargin);
      ASSERT_EQ(p.PieceCount, static_cast<int>(want.size())) << "step " << step << ", paragraph " << i;
      for (int j = 0; j < p.PieceCount; ++j)
        ASSERT_EQ(p.Pieces[j], want[static_cast<size_t>(j)])
            << "step " << step << ", paragraph " << i << ", piece " << j;
      ASSERT_EQ(p.FirstLine, lines) << step;
      lines += p.PieceCount;
    }
    ASSERT_EQ(ed.Lines.VisualLineCount(), lines) << step;
  };
  check(0);
  // Of a hundred steps about 75 put a visual line, 7 read, 6 split, 6 join and 6 replace a
  // paragraph.
  for (int step = 1; step <= 600; ++step) {
    const int kind = random(0, 99);
    if (kind < 75) {
      // A visual line put, as typing and the line commands do it.
      const int line = random(0, ed.Lines.VisualLineCount() - 1);
      std::string s = ed.Lines.GetLineText(line);
      // Column 0 of the line, as a position in its paragraph, turns the column of the edit into an
      // offset for the local text. It has to be read before the line is put, because the new cuts
      // may move the start of the line.
      const TParagraphPos pos = ed.Lines.CaretToParagraphPos(0, line);
      const size_t at = static_cast<size_t>(random(0, static_cast<int>(s.size())));
      // One edit in four may remove characters, at most up to the end of the line.
      const size_t removed =
          static_cast<size_t>(random(0, 3) == 0 ? random(0, static_cast<int>(s.size() - at)) : 0);
      // One insertion in ten is 200 characters or more, up to about 9000; the others are a few
      // short words or nothing.
      const std::string inserted = random(0, 9) == 0 ? words(static_cast<size_t>(random(200, 9000)))
                                                     : words(static_cast<size_t>(random(0, 3)));
      s.replace(at, removed, inserted);
      ed.Lines.PutLineText(line, s);
      text[static_cast<size_t>(pos.Paragraph)].replace(static_cast<size_t>(pos.X) + at, removed, inserted);
    } else if (kind < 82) {
      const int i = random(0, static_cast<int>(text.size()) - 1);
      ASSERT_EQ(ed.Lines.Get(i), text[static_cast<size_t>(i)]) << step;
      // Each paragraph counts with a line break of two characters, the last one included.
      ASSERT_EQ(ed.Lines.GetTextStr().size(), [&] {
        size_t n = 0;
        for (const std::string& t : text) n += t.size() + 2;
        return n;
      }()) << step;
    } else if (kind < 88) {
      const int i = random(0, static_cast<int>(text.size()) - 1);
      // Both ends are allowed, so a split may leave an empty paragraph before or behind it.
      const int at = random(0, static_cast<int>(text[static_cast<size_t>(i)].size()));
      ed.Lines.SplitParagraph(i, at);
      // The tail is copied into the new element before the next line cuts it off the old one.
      text.insert(text.begin() + i + 1, text[static_cast<size_t>(i)].substr(static_cast<size_t>(at)));
      text[static_cast<size_t>(i)].resize(static_cast<size_t>(at));
    } else if (kind < 94 && text.size() > 2) {
      const int i = random(0, static_cast<int>(text.size()) - 2);
      ed.Lines.JoinWithNext(i);
      text[static_cast<size_t>(i)] += text[static_cast<size_t>(i) + 1];
      text.erase(text.begin() + i + 1);
    } else {
      const int i = random(0, static_cast<int>(text.size()) - 1);
      const std::string t = words(static_cast<size_t>(random(0, 300)));
      ed.Lines.Put(i, t);
      text[static_cast<size_t>(i)] = t;
    }
    check(step);
  }
  ed.RightMargin = 23;
  ed.Lines.WrapAll();
  // The check reads the margin from the editor, so it now expects pieces of at most 24 characters;
  // -1 only marks this call in a failure message.
  check(-1);
}

namespace {
// The inner cuts of a text by the reference cutter.
std::vector<uint32_t> ReferenceCuts(const std::string& text, int margin) {
  std::vector<uint32_t> cuts;
  uint32_t end = 0;
  // Adds up the piece lengths, so each entry is the position behind a piece. Lengths 8, 11 and 4
  // give 8, 19 and 23, and the 23 is dropped below because the end of the text is no inner cut.
  // The reference has to return at least one piece, also for an empty text.
  for (const std::string& piece : ReferenceCut(text, true, margin)) cuts.push_back(end += piece.size());
  cuts.pop_back();
  return cuts;
}
}  // namespace

// The re-cut from the edit gives the cuts of a scan of the whole new text: edits at cuts and
// inside pieces, at the ends, across many pieces; texts whose re-cut meets the old cuts again
// at once, only after many pieces (words of one length), or never (no blank).
TEST(WordWrap, TheRecutFromTheEditGivesTheCutsOfAWholeScan) {
  struct Case {
    const char* name;
    std::string text;
    int margin;
    TTextEdit edit;
  };
  std::string sameWords, noBlank(2000, 'x'), words;
  for (int i = 0; i < 300; ++i) sameWords += "abcd ";
  for (int i = 0; words.size() < 2000; ++i) words += std::string(1 + i * 7 % 9, 'w') + ' ';
  // In the text without a blank the old cuts at margin 20 are 21, 42, 63 and so on. One letter
  // typed at 30 leaves the new cuts at the same numbers, while the old ones moved along with the
  // text would be 43, 64 and on, so the two never meet and the scan runs to the end. In the text
  // of words each inner piece ends in a blank, so the character before a cut is that blank.
  const Case cases[] = {
      {"a letter in words", words, 20, {500, 0, "q"}},
      {"a letter at a cut", words, 20, {ReferenceCuts(words, 20)[10], 0, "q"}},
      {"a blank deleted at a cut", words, 20, {ReferenceCuts(words, 20)[10] - 1, 1, ""}},
      {"a letter at the start", words, 20, {0, 0, "q"}},
      {"a letter at the end", words, 20, {words.size(), 0, "q"}},
      {"the last letters deleted", words, 20, {words.size() - 30, 30, ""}},
      {"a deletion across many pieces", words, 20, {100, 1500, ""}},
      {"one letter in words of one length: late", sameWords, 22, {7, 0, "q"}},
      {"no blank: never", noBlank, 20, {30, 0, "q"}},
      {"no blank, a blank typed", noBlank, 20, {30, 0, " "}},
      {"all but a little deleted", words, 20, {5, words.size() - 10, ""}},
      {"margin 0", words.substr(0, 300), 0, {100, 1, " x "}},
      {"margin 1", words.substr(0, 300), 1, {100, 0, " "}},
  };
  for (const Case& c : cases) {
    std::string changed = c.text;
    changed.replace(c.edit.From, c.edit.Removed, c.edit.Inserted);
    const std::vector<uint32_t> old = ReferenceCuts(c.text, c.margin);
    std::vector<uint32_t> cuts;
    // Takes the text and the cuts from before the edit, with the edit described apart; the cuts it
    // returns are positions in the changed text.
    RecutAfterEdit(c.text, old.data(), old.size(), c.edit, static_cast<size_t>(c.margin), cuts);
    EXPECT_EQ(cuts, ReferenceCuts(changed, c.margin)) << c.name;
  }
  // Random edits of random texts.
  std::mt19937 rng(11);
  const auto random = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 20000; ++i) {
    // Small margins, short texts and two blanks among the five letters to draw from bring up runs
    // of blanks, empty texts and edits at a cut often.
    const int margin = random(0, 12);
    std::string text;
    const int length = random(0, 120);
    for (int k = 0; k < length; ++k) text += "ab  c"[random(0, 4)];
    const size_t from = static_cast<size_t>(random(0, length));
    const size_t removed = static_cast<size_t>(random(0, length - static_cast<int>(from)));
    std::string inserted;
    for (int k = random(0, 6); k > 0; --k) inserted += "ab c"[random(0, 3)];
    std::string changed = text;
    changed.replace(from, removed, inserted);
    const std::vector<uint32_t> old = ReferenceCuts(text, margin);
    std::vector<uint32_t> cuts;
    RecutAfterEdit(text, old.data(), old.size(), {from, removed, inserted}, static_cast<size_t>(margin),
                   cuts);
    ASSERT_EQ(cuts, ReferenceCuts(changed, margin))
        << "'" << text << "' at " << margin << ": " << from << ", " << removed << ", '" << inserted << "'";
    // The same as a window: the pieces outside it are the old ones, text for text.
    std::vector<uint32_t> window;
    // The window holds only the new cuts. The first Keep old cuts stay in front of it, and the old
    // cuts from index OldEnd on follow it, moved by the change in length.
    const TRecut recut = RecutWindow(text, old.data(), old.size(), {from, removed, inserted},
                                     static_cast<size_t>(margin), window);
    const auto pieces = [](const std::string& t, const std::vector<uint32_t>& c) {
      std::vector<std::string> result;
      size_t start = 0;
      // One piece more than there are cuts: the last one runs from the last cut to the end of the
      // text.
      for (size_t j = 0; j <= c.size(); ++j) {
        const size_t end = j < c.size() ? c[j] : t.size();
        result.push_back(t.substr(start, end - start));
        start = end;
      }
      return result;
    };
    const std::vector<std::string> before = pieces(text, old), after = pieces(changed, cuts);
    const size_t w = window.size();
    ASSERT_EQ(cuts.size(), recut.Keep + w + old.size() - recut.OldEnd);
    for (size_t j = 0; j < recut.Keep; ++j) {
      ASSERT_EQ(after[j], before[j]) << "piece " << j << " of '" << text << "'";
    }
    if (recut.OldEnd < old.size()) {
      // Piece Keep + w is left out: it ends at an old cut but may begin at a new one. With 6 old
      // cuts, Keep 2, one cut in the window and OldEnd 4 there are 5 new cuts, and the new pieces
      // 4 and 5 must equal the old pieces 5 and 6.
      for (size_t j = recut.Keep + w + 1; j < after.size(); ++j) {
        ASSERT_EQ(after[j], before[j - recut.Keep - w + recut.OldEnd])
            << "piece " << j << " of '" << text << "'";
      }
    }
  }
}
