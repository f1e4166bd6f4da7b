// Text offsets, the selection as text and offsets, and the block edits with their undo.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/edit/commands.h"
#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "editor/view/scroll_bar.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/failing_allocator.h"
#include "tests/support/selection.h"

namespace {

// Exercises a live memo through its offset conversions, its selection and its block edits, then
// compares the text, caret, selection fields and undo records with literal expected values. The
// usual course is to set the text, place the caret or selection, make the edit and step back with
// UndoStep. Offsets are counted over the text with CR LF after each paragraph, while caret
// positions name visual lines, so the two differ once a paragraph wraps. The changes counter is
// shared by the OnChange handler and the tests, which zero it after their preparation.
class TextOpsTest : public EditorFixture {
 protected:
  // The base SetUp has to run first, since the handler is attached to the memo it provides.
  void SetUp() override {
    EditorFixture::SetUp();
    memo->OnChange = [this](TObject*) { ++changes; };
  }
  void Select(int begX, int begY, int endX, int endY) { SetSelection(*memo, begX, begY, endX, endY); }
  // One undo step as the undo command takes it.
  void UndoStep() {
    // The undo runs inside an update bracket; a test that called Undo() bare would not follow the
    // command's path.
    memo->BeginUpdate();
    memo->UndoBuffer().Undo();
    memo->EndUpdate();
  }
  // Collects the lines as wrapped on screen. Lines().Get() and Lines().Count() work on whole
  // paragraphs instead, so "abcde" at a margin of 2 is one paragraph but two entries here.
  std::vector<std::string> VisualLines() {
    std::vector<std::string> lines;
    for (int y = 0; y < memo->Lines().VisualLineCount(); ++y) lines.push_back(memo->Lines().GetLineText(y));
    return lines;
  }
  int changes = 0;
};

struct OffsetCase {
  int offset;
  int x, y;
};

TEST_F(TextOpsTest, OffsetsCountCrLfAfterEveryParagraphAndNothingBetweenPieces) {
  memo->SetText("ab\r\ncd");
  ASSERT_EQ(memo->Lines().GetTextLength(), 8);
  // The end of a line is that line's end; between CR and LF is -1 on the next line.
  for (const OffsetCase& c : std::vector<OffsetCase>{
           {0, 0, 0}, {2, 2, 0}, {3, -1, 1}, {4, 0, 1}, {6, 2, 1}, {7, 2, 1}, {100, 2, 1}, {-3, -3, 0}}) {
    const TCaretPos pos = memo->OffsetToCaret(c.offset);
    EXPECT_EQ(pos.X, c.x) << "offset " << c.offset;
    EXPECT_EQ(pos.Y, c.y) << "offset " << c.offset;
  }
  EXPECT_EQ(memo->CaretToOffset(0, 1), 4);
  EXPECT_EQ(memo->CaretToOffset(9, 0), 9) << "a column beyond the line is taken as it is";
  EXPECT_EQ(memo->CaretToOffset(0, 2), 8) << "below the last line: the text length";
  EXPECT_EQ(memo->CaretToOffset(0, -1), -1);

  memo->SetRightMargin(2);
  memo->SetText("abcde\r\nf");
  ASSERT_EQ(VisualLines(), (std::vector<std::string>{"abc", "de", "f"}));
  EXPECT_EQ(memo->CaretToOffset(1, 1), 4) << "no character between the pieces of a paragraph";
  // Offset 3 fits both the end of "abc" and the start of "de"; the earlier piece wins, so the
  // answer is (3, 0) and not (0, 1). The paragraph's CR LF takes offsets 5 and 6, which puts "f"
  // at 7.
  for (const OffsetCase& c :
       std::vector<OffsetCase>{{3, 3, 0}, {4, 1, 1}, {5, 2, 1}, {6, -1, 2}, {7, 0, 2}}) {
    const TCaretPos pos = memo->OffsetToCaret(c.offset);
    EXPECT_EQ(pos.X, c.x) << "wrapped, offset " << c.offset;
    EXPECT_EQ(pos.Y, c.y) << "wrapped, offset " << c.offset;
  }

  // An empty text has no line to stand on, so even offset 0 yields -1 for both coordinates.
  memo->SetText("");
  EXPECT_EQ(memo->OffsetToCaret(0).X, -1);
  EXPECT_EQ(memo->OffsetToCaret(0).Y, -1);
}

TEST_F(TextOpsTest, ClampToLineEndLimitsToTheVisualLine) {
  memo->SetText("abc\r\n\r\nde");
  EXPECT_EQ(memo->ClampToLineEnd(5, 0), 3);
  EXPECT_EQ(memo->ClampToLineEnd(2, 0), 2);
  EXPECT_EQ(memo->ClampToLineEnd(5, 1), 0) << "an empty line";
  EXPECT_EQ(memo->ClampToLineEnd(5, 7), 5) << "no such line: unchanged";
}

TEST_F(TextOpsTest, SelectionAcrossTheParagraphEndAndItsDeletion) {
  memo->SetText("abc\r\ndefg");
  memo->PlaceCaret(2, 1);
  Select(5, 0, 2, 1);
  EXPECT_EQ(memo->SelectedText(), "\r\nde");
  EXPECT_EQ(memo->SelectionLength(), 2) << "columns beyond the line end count";
  EXPECT_EQ(memo->SelectionStart(), 4) << "1-based, from the clamped start";

  changes = 0;
  // The deletion starts from the clamped column 3, joining "abc" with "fg", and the caret goes to
  // that join.
  memo->DeleteSelection();
  EXPECT_EQ(memo->Lines().Text(), "abcfg\r\n");
  EXPECT_FALSE(memo->HasSelection);
  EXPECT_EQ(memo->SelBegX, 5) << "the selection fields keep their values";
  EXPECT_EQ(memo->CaretX, 3);
  EXPECT_EQ(memo->CaretY, 0);
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(memo->UndoBuffer().Count(), 1) << "one record, no caret move of a whole-text assignment";

  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "abc\r\ndefg\r\n");
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelBegX, 5);
  EXPECT_EQ(memo->SelBegY, 0);
  EXPECT_EQ(memo->SelEndX, 2);
  EXPECT_EQ(memo->SelEndY, 1);
  EXPECT_EQ(memo->CaretX, 2) << "the caret from before the deletion";
  EXPECT_EQ(memo->CaretY, 1);
}

TEST_F(TextOpsTest, SelectedTextCases) {
  memo->SetText("hello world\r\nsecond\r\nthird");
  struct Case {
    int bx, by, ex, ey;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{6, 0, 11, 0, "world"},
                                         {3, 1, 3, 1, ""},
                                         {20, 0, 30, 0, ""},
                                         {0, 1, 0, 2, "second\r\n"},
                                         {6, 0, 2, 2, "world\r\nsecond\r\nth"},
                                         {0, 0, 0, 3, ""},
                                         {0, -1, 2, 0, ""}}) {
    Select(c.bx, c.by, c.ex, c.ey);
    EXPECT_EQ(memo->SelectedText(), c.text) << c.bx << "," << c.by << " - " << c.ex << "," << c.ey;
  }
  // Only the Active flag is cleared; the coordinates stay, which shows that the flag decides
  // whether there is a selection.
  TSelection unselected = memo->Selection();
  unselected.Active = false;
  memo->PutSelection(unselected);
  EXPECT_EQ(memo->SelectedText(), "");
  EXPECT_EQ(memo->SelectionLength(), 0);
  memo->PlaceCaret(9, 1);
  // Two paragraphs' worth of counting: "hello world" with its CR LF is 13, column 9 clamps to the
  // 6 of "second", and 1 is added because SelectionStart is 1-based.
  EXPECT_EQ(memo->SelectionStart(), 13 + 6 + 1) << "the caret, clamped to its line";
}

TEST_F(TextOpsTest, SelectionByOffsets) {
  memo->SetText("one\r\ntwo\r\nthree");
  // "one" with its CR LF takes 5 characters, so "wo" begins at zero-based offset 6, which is 7
  // here.
  memo->SetSelectionStart(7);  // before "wo"
  EXPECT_FALSE(memo->HasSelection);
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 1);
  EXPECT_EQ(memo->SelectionStart(), 7);
  // The CR LF counts towards the length: 2 + 2 + 2 = 6. The caret moves to the end of the
  // selection.
  memo->SetSelectionLength(6);
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelectedText(), "wo\r\nth");
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->CaretY, 2);
  memo->SetSelectionLength(0);
  EXPECT_FALSE(memo->HasSelection);
}

TEST_F(TextOpsTest, SetSelectionStartCentresAHiddenLine) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  memo->SetText(text);
  // CaretToOffset counts from 0 and SetSelectionStart from 1, hence the + 1.
  memo->SetSelectionStart(memo->CaretToOffset(0, 150) + 1);
  EXPECT_EQ(memo->CaretY, 150);
  EXPECT_EQ(memo->TopLine, 150 - memo->VisibleLineCount + 1) << "placing the caret scrolled it into view";
  // With the caret already there but the view elsewhere, the caret's line is centred.
  memo->ScrollTo(0, 0);
  memo->SetSelectionStart(memo->CaretToOffset(0, 150) + 1);
  EXPECT_EQ(memo->TopLine, 150 - memo->VisibleLineCount / 2);
  const int top = memo->TopLine;
  memo->PlaceCaret(3, 152);
  memo->CenterLineIfHidden(152);
  EXPECT_EQ(memo->TopLine, top) << "a visible line is left where it is";
}

TEST_F(TextOpsTest, InsertTextAtCaretWithinAndAcrossParagraphs) {
  // With wrapping off, visual lines and paragraphs coincide, so the caret rows below can be read
  // as paragraph numbers.
  memo->SetWordWrap(false);
  memo->SetText("abc\r\ndef");
  memo->PlaceCaret(1, 0);
  changes = 0;
  memo->InsertTextAtCaret("XY");
  EXPECT_EQ(memo->Lines().Text(), "aXYbc\r\ndef\r\n");
  EXPECT_EQ(memo->CaretX, 3);
  EXPECT_GE(changes, 1);

  // MoveCaret leaves an undo record where PlaceCaret above left none, which is why three records
  // are expected and three steps are needed to get back.
  memo->MoveCaret(1, 1);
  memo->InsertTextAtCaret("1\r\n2\r\n3");
  EXPECT_EQ(memo->Lines().Text(), "aXYbc\r\nd1\r\n2\r\n3ef\r\n");
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 3);
  EXPECT_EQ(memo->UndoBuffer().Count(), 3) << "one record each, and the caret move between";

  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "aXYbc\r\ndef\r\n");
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 1);
  UndoStep();
  EXPECT_EQ(memo->CaretX, 3) << "the caret move";
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "abc\r\ndef\r\n");
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 0);

  memo->InsertTextAtCaret("");
  EXPECT_EQ(memo->UndoBuffer().Position, -1) << "an empty text does nothing";
}

TEST_F(TextOpsTest, InsertBeyondTheLineEndFillsTheGapFirst) {
  memo->SetText("ab");
  // Column 5 on a two-character line leaves a gap of three blanks; they and the "x" share one undo
  // step.
  memo->PlaceCaret(5, 0);
  memo->InsertTextAtCaret("x");
  EXPECT_EQ(memo->Lines().Get(0), "ab   x");
  EXPECT_EQ(memo->CaretX, 6);
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "ab\r\n") << "the text and the blanks before it";
}

TEST_F(TextOpsTest, InsertIntoAWrappedParagraphKeepsOffsets) {
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbb cccc dddd eeee\r\nlast");
  const std::string before = memo->Lines().Text();
  memo->PlaceCaret(2, 1);  // inside "cccc"
  // Inserting wraps the paragraph anew, so caret coordinates before and after cannot be compared
  // directly. The offset can: it must grow by the inserted length, 10 + 2 + 4 = 16.
  const int offset = memo->CaretToOffset(2, 1);
  memo->InsertTextAtCaret("12345 6789\r\nnew ");
  EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbb cc12345 6789");
  EXPECT_EQ(memo->Lines().Get(1), "new cc dddd eeee");
  EXPECT_EQ(memo->CaretToOffset(memo->CaretX, memo->CaretY), offset + 16);
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), before);
  EXPECT_EQ(memo->CaretX, 2);
  EXPECT_EQ(memo->CaretY, 1);
}

TEST_F(TextOpsTest, LineBreaksAreNormalisedToCrLf) {
  // The rule's table runs natively (tests/editor/text/document_test.cpp); here the code
  // page reaches it: a lead byte of a double-byte code page takes the next byte with it.
  EXPECT_EQ(TCustomMemoEx::NormalizeLineBreaks("a\n\rb"), "a\r\n\r\nb");
  // In 932 the first LF is the trail byte of \x81 and stays as it is; only the second is a line
  // break. In 1251 the same byte stands alone, so the LF after it is converted.
  EXPECT_EQ(TCustomMemoEx::NormalizeLineBreaks("\x81\n\n", 932), "\x81\n\r\n");
  EXPECT_EQ(TCustomMemoEx::NormalizeLineBreaks("\x81\n", 1251), "\x81\r\n");
}

TEST_F(TextOpsTest, InsertTextBlockNormalisesThenLetsTheHandlerChangeIt) {
  memo->SetText("start");
  memo->PlaceCaret(5, 0);
  std::string seen;
  // The handler receives the text by reference after the breaks were normalised, and what it
  // leaves there is what gets inserted.
  memo->OnTextInsert = [&](TObject* sender, std::string& text) {
    EXPECT_EQ(sender, memo.get());
    seen = text;
    text += "!";
  };
  memo->InsertTextBlock(" one\ntwo");
  EXPECT_EQ(seen, " one\r\ntwo");
  EXPECT_EQ(memo->Lines().Text(), "start one\r\ntwo!\r\n");
  EXPECT_EQ(memo->VertScrollBar->Position, memo->TopLine);
}

TEST_F(TextOpsTest, InsertTextBlockOverASelectionIsTwoUndoSteps) {
  memo->SetText("keep this text");
  Select(5, 0, 9, 0);
  memo->PlaceCaret(9, 0);
  // Removing the selection and inserting the text are recorded separately, so the first undo stops
  // at the state between them, with two blanks in a row. ReplaceSelection joins both into one
  // step.
  memo->InsertTextBlock("that");
  EXPECT_EQ(memo->Lines().Get(0), "keep that text");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "keep  text");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "keep this text");
  EXPECT_TRUE(memo->HasSelection);
}

TEST_F(TextOpsTest, ReplaceSelectionSelectsTheNewTextAndUndoesInOneStep) {
  memo->SetText("one two three");
  Select(4, 0, 7, 0);
  memo->PlaceCaret(7, 0);
  memo->ReplaceSelection("2\r\n2");
  EXPECT_EQ(memo->Lines().Text(), "one 2\r\n2 three\r\n");
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelectedText(), "2\r\n2");
  EXPECT_EQ(memo->CaretX, 1);
  EXPECT_EQ(memo->CaretY, 1);
  // A depth left above 0 would mean that the compound step was never closed.
  EXPECT_EQ(memo->CompoundDepth, 0);

  // Works on the selection the first replacement left behind, so it also proves that "2\r\n2" was
  // selected across two lines.
  memo->ReplaceSelection("xyz");
  EXPECT_EQ(memo->Lines().Text(), "one xyz three\r\n");
  EXPECT_EQ(memo->SelectedText(), "xyz");
  EXPECT_EQ(memo->CaretX, 7);
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "one 2\r\n2 three\r\n");
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "one two three\r\n");
  EXPECT_EQ(memo->SelectedText(), "two");
  EXPECT_EQ(memo->CaretX, 7);
}

TEST_F(TextOpsTest, ReplaceTextQuietLeavesExactlyTheEditedText) {
  // Paragraphs end at the CR LF pairs; a CR or LF left alone stays inside its paragraph.
  struct Case {
    const char* text;
    int offset, count;
    std::string insert;
  };
  // The first text is 12 characters long with its final CR LF, so offset 12 is its end. An
  // insertion at 3 lands between CR and LF: "\nX\r\nY\r" there completes a pair on both sides,
  // giving the five paragraphs ab, X, Y, cd and ef. The string with NULs needs its explicit length
  // of 6, or it would end at the first one.
  for (const Case& c : std::vector<Case>{{"ab\r\ncd\r\nef", 1, 0, "X\r\nY"},
                                         {"ab\r\ncd\r\nef", 2, 2, ""},
                                         {"ab\r\ncd\r\nef", 3, 1, ""},
                                         {"ab\r\ncd\r\nef", 0, 3, ""},
                                         {"ab\r\ncd\r\nef", 2, 1, "\n"},
                                         {"ab\r\ncd\r\nef", 0, 12, ""},
                                         {"ab\r\ncd\r\nef", 12, 0, "new\rline\r\n"},
                                         {"ab\r\ncd\r\nef", 4, 0, "\r\n"},
                                         {"ab\r\ncd\r\nef", 5, 100, "z\r\n"},
                                         {"ab\r\ncd\r\nef", -4, 1, "<"},
                                         {"ab\r\ncd\r\nef", 1, 0, std::string("\0x\r\ny\0", 6)},
                                         // Line breaks made across the seams around the text.
                                         {"ab\r\ncd\r\nef", 3, 0, "\nX\r\nY\r"},
                                         {"ab\r\ncd\r\nef", 3, 0, "1\r\n2\r\n3"},
                                         {"ab\r\ncd\r\nef", 3, 2, "\r\n"},
                                         {"ab\r\ncd\r\nef", 2, 1, "x\r\ny"},
                                         {"ab\r\ncd\r\nef", 4, 4, "x\r\n\r\ny\r"},
                                         {"a\r\nb", 1, 0, "\r\n\r\n"},
                                         {"a\r\nb", 3, 0, "\r\n\n"},
                                         {"", 0, 0, "a\r\n\r\nb\n\r\n"}}) {
    memo->SetText(c.text);
    std::string expected = memo->Lines().Text();
    // The same edit on a plain string serves as the model. A negative offset becomes 0 with the
    // count unchanged, so -4 with count 1 removes the "a"; replace() cuts a count that runs past
    // the end.
    const size_t at = std::min<size_t>(std::max(c.offset, 0), expected.size());
    expected.replace(at, static_cast<size_t>(c.count), c.insert);
    int breaks = 0;
    // The step of 2 passes over the whole pair. In these cases the result is empty or ends in CR
    // LF, so the number of pairs equals the number of paragraphs.
    for (size_t i = expected.find("\r\n"); i != std::string::npos; i = expected.find("\r\n", i + 2)) ++breaks;
    memo->ReplaceTextQuiet(c.offset, c.count, c.insert);
    EXPECT_EQ(memo->Lines().Text(), expected) << c.text << " @" << c.offset << " -" << c.count;
    EXPECT_EQ(memo->Lines().Count(), breaks);
  }
}

// A re-wrap that fails for want of memory keeps the margin and the wrap flag that the cuts
// were made for, so that the next edit finds them agreeing; the attempt that runs through
// takes the new value.
TEST_F(TextOpsTest, AFailedRewrapKeepsTheMarginAndTheWrapFlagOfTheCuts) {
  memo->SetRightMargin(10);
  memo->SetText("alpha beta gamma delta epsilon\r\nzeta eta theta iota kappa");
  const std::vector<std::string> before = VisualLines();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> isOld;
  };
  // Each entry pairs a change with a check that its old setting still holds; both changes give
  // different cuts, so a half-made one would show in VisualLines().
  const Case cases[] = {
      {"SetRightMargin", [&] { memo->SetRightMargin(20); }, [&] { return memo->RightMargin() == 10; }},
      {"SetWordWrap", [&] { memo->SetWordWrap(false); }, [&] { return memo->WordWrap(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks allocate strings themselves, so failures are paused while they run; otherwise a
    // check could fail in place of the re-wrap.
    const long n = failing_allocator::UntilItRunsThrough(c.change, [&](long at) {
      failing_allocator::TPause pause;
      EXPECT_TRUE(c.isOld()) << "failure " << at;
      EXPECT_EQ(VisualLines(), before) << "failure " << at;
      return !::testing::Test::HasFailure();
    });
    ASSERT_GT(n, 1) << "the re-wrap needs memory, so it was tried with a failure first";
    EXPECT_FALSE(c.isOld());
    // The cuts agree with the new setting: typing at the end of the last line works.
    memo->ExecuteCommand(mcEditorBottom);
    memo->ExecuteCommand(mcLineEnd);
    memo->ExecuteCommand('!');
    EXPECT_EQ(memo->Lines().Get(1), "zeta eta theta iota kappa!");
    // Puts back text, wrapping and margin, since the next case compares with the same cuts in
    // before.
    memo->SetText("alpha beta gamma delta epsilon\r\nzeta eta theta iota kappa");
    memo->SetWordWrap(true);
    memo->SetRightMargin(10);
    ASSERT_EQ(VisualLines(), before);
  }
}

// Not only a failed allocation is rolled back: a host handler that throws in the middle of
// a command leaves text, caret, selection and history as they were, and its exception
// passes on.
TEST_F(TextOpsTest, AHostHandlerThatThrowsRollsTheCommandBack) {
  memo->SetText("one two\r\nthree");
  memo->PlaceCaret(3, 0);
  const int records = memo->UndoBuffer().Count();
  bool fail = true;
  // Takes the place of the counting handler from SetUp, so changes stays still in this test.
  memo->OnChange = [&](TObject*) {
    if (fail) throw std::runtime_error("host");
  };
  for (const TEditCommand command : {TEditCommand('x'), TEditCommand(mcBreakLine), TEditCommand(mcDeleteWord)}) {
    SCOPED_TRACE(command);
    EXPECT_THROW(memo->ExecuteCommand(command), std::runtime_error);
    // The handler is disarmed while the state is checked and armed again for the next command. All
    // three commands start from the same text and caret, which holds only if the one before was
    // fully rolled back.
    fail = false;
    EXPECT_EQ(memo->Text(), "one two\r\nthree\r\n");
    EXPECT_EQ(memo->CaretX, 3);
    EXPECT_EQ(memo->CaretY, 0);
    EXPECT_EQ(memo->UndoBuffer().Count(), records);
    fail = true;
  }
}

}  // namespace
