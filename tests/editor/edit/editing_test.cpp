// Editing commands with real key input: Enter with auto-indent and OnBreakLine, Backspace
// with its unindent and joins, Delete, the insert switch, word and line deletion, and the
// undo step each of them leaves.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/edit/edit_undo.h"
#include "platform/forms.h"
#include "platform/scope_guard.h"
#include "tests/editor/edit/command_fixture.h"
#include "tests/support/undo_kinds.h"

namespace {

class EditingTest : public CommandFixture {
 protected:
  void Undo() { Keys('Z', 1, true); }
  void ExpectCaret(int x, int y, const std::string& what) {
    EXPECT_EQ(memo->CaretX, x) << what;
    EXPECT_EQ(memo->CaretY, y) << what;
  }
};

struct BreakCase {
  const char* name;
  int margin;  // 0: no word wrap
  const char* text;
  int x, y;
  std::vector<std::string> paragraphs;
  int caretX, caretY;
};

TEST_F(EditingTest, EnterBreaksTheParagraphWithAutoIndentAndOneUndoRestoresIt) {
  const BreakCase cases[] = {
      {"end of an indented line", 0, "    foo", 7, 0, {"    foo", "    "}, 4, 1},
      {"middle of an indented line", 0, "    foo bar", 8, 0, {"    foo ", "    bar"}, 4, 1},
      {"tail already indented deeper", 0, "  foo    bar", 5, 0, {"  foo", "    bar"}, 2, 1},
      {"line of blanks only", 0, "   ", 3, 0, {"   ", ""}, 3, 1},
      {"start of a line", 0, "    foo", 0, 0, {"", "    foo"}, 0, 1},
      {"under a line", 0, "a\r\n  b c", 4, 1, {"a", "  b ", "  c"}, 2, 2},
      {"end of a wrapped paragraph", 10, "aaaa bbbb cccc dddd", 9, 1, {"aaaa bbbb cccc dddd", ""}, 0, 2},
      {"middle of a wrapped paragraph", 10, "aaaa bbbb cccc dddd", 5, 1, {"aaaa bbbb cccc ", "dddd"}, 0, 2},
      {"start of a continuation line", 10, "aaaa bbbb cccc dddd", 0, 1, {"aaaa bbbb ", "cccc dddd"}, 0, 1},
  };
  for (const BreakCase& c : cases) {
    memo->SetRightMargin(c.margin == 0 ? 80 : c.margin);
    memo->SetText(c.text);
    const std::string before = memo->Text();
    Caret(c.x, c.y);
    const int changesBefore = changes;
    Keys(VK_RETURN);
    EXPECT_EQ(Paragraphs(), c.paragraphs) << c.name;
    ExpectCaret(c.caretX, c.caretY, c.name);
    EXPECT_GE(changes, changesBefore + 1) << c.name;
    Undo();
    EXPECT_EQ(memo->Text(), before) << c.name;
    ExpectCaret(c.x, c.y, std::string(c.name) + ", undone");
  }
}

TEST_F(EditingTest, EnterWithoutAutoIndentAndOverASelection) {
  memo->AutoIndent = false;
  memo->SetText("    foo bar");
  Caret(8, 0);
  Keys(VK_RETURN);
  EXPECT_EQ(Paragraphs(), (Lines{"    foo ", "bar"}));
  ExpectCaret(0, 1, "no indent");

  // Over a selection: the selection goes and the paragraph breaks, one undo step for both.
  memo->AutoIndent = true;
  memo->SetText("one two three");
  Select(4, 0, 8, 0);
  Keys(VK_RETURN);
  EXPECT_EQ(Paragraphs(), (Lines{"one ", "three"}));
  Undo();
  EXPECT_EQ(memo->Text(), "one two three\r\n");
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelBegX, 4);
  EXPECT_EQ(memo->SelEndX, 8);
}

TEST_F(EditingTest, OnBreakLineChangingTheTailReplacesTheParagraphAsOneUndoStep) {
  std::string original, offered;
  memo->OnBreakLine = [&](TObject* sender, const std::string& Original, std::string& _New) {
    EXPECT_EQ(sender, memo.get());
    original = Original;
    offered = _New;
    _New = "x";
  };
  memo->SetText("first\r\nabcdef\r\nlast");
  Caret(3, 1);
  Keys(VK_RETURN);
  EXPECT_EQ(original, "abcdef");
  EXPECT_EQ(offered, "def");
  EXPECT_EQ(Paragraphs(), (Lines{"first", "abc", "x", "last"}));
  ExpectCaret(0, 2, "start of the new paragraph");
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"first", "abcdef", "last"}));
  ExpectCaret(3, 1, "undone");

  // A handler that leaves the tail as it is: the usual break.
  memo->OnBreakLine = [](TObject*, const std::string&, std::string&) {};
  Caret(3, 1);
  Keys(VK_RETURN);
  EXPECT_EQ(Paragraphs(), (Lines{"first", "abc", "def", "last"}));
}

TEST_F(EditingTest, BackspaceUnindentsDeletesAndJoins) {
  memo->SetText("foo\r\n  bar\r\n      baz");
  Caret(6, 2);
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(2), "  baz");
  ExpectCaret(2, 2, "back to the indentation above");
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(2), "baz");
  ExpectCaret(0, 2, "then to the one above that");
  Undo();
  EXPECT_EQ(memo->Lines().Get(2), "      baz");
  ExpectCaret(6, 2, "one undo for the run of backspaces");

  memo->BackSpaceUnindents = false;
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(2), "     baz") << "one column without the unindent rule";
  memo->BackSpaceUnindents = true;

  memo->SetText("ab");
  Caret(2, 0);
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(0), "a") << "after text only one character";

  // Nothing before the start of the text.
  Caret(0, 0);
  Keys(VK_BACK);
  EXPECT_EQ(memo->Text(), "a\r\n");
  // With the caret beyond the line end the gap is filled first and one blank goes.
  memo->SetText("ab");
  Caret(5, 0);
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(0), "ab  ");
  ExpectCaret(4, 0, "beyond the end");
}

TEST_F(EditingTest, BackspaceAtAContinuationLineDeletesTheLastCharacterOfThePieceBefore) {
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbbb cccc");
  ASSERT_EQ(VisualLines(), (Lines{"aaaa bbbbb ", "cccc"}));
  Caret(0, 1);
  Keys(VK_BACK);
  EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbbbcccc");
  const TCaretPos seam = memo->Lines().ParagraphPosToCaret(0, 10);
  ExpectCaret(seam.X, seam.Y, "where the character was");
  Undo();
  EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbbb cccc");
  // The end of the first piece: the same text position as the start of the second.
  EXPECT_EQ(memo->CaretToOffset(memo->CaretX, memo->CaretY), 11) << "undone";
}

TEST_F(EditingTest, BackspaceAtAParagraphStartJoinsThroughOnConcatLine) {
  std::vector<std::string> seen;
  memo->OnConcatLine = [&](TObject*, const std::string& Original, std::string& _New) {
    seen = {Original, _New};
  };
  memo->SetText("one\r\ntwo\r\nthree");
  Caret(0, 1);
  Keys(VK_BACK);
  EXPECT_EQ(seen, (Lines{"one", "two"}));
  EXPECT_EQ(Paragraphs(), (Lines{"one"
                                 "two",
                                 "three"}));
  ExpectCaret(3, 0, "at the seam");
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"one", "two", "three"}));
  ExpectCaret(0, 1, "undone");

  // The handler may change the joined text; undo brings the stored texts back.
  memo->OnConcatLine = [](TObject*, const std::string&, std::string& _New) { _New = "-" + _New; };
  Keys(VK_BACK);
  EXPECT_EQ(Paragraphs(), (Lines{"one-two", "three"}));
  ExpectCaret(3, 0, "at the seam");
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"one", "two", "three"}));

  // Joining paragraphs of a wrapped text.
  memo->OnConcatLine = nullptr;
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbb cccc\r\ndd");
  Caret(0, 2);
  Keys(VK_BACK);
  EXPECT_EQ(Paragraphs(), (Lines{"aaaa bbbb ccccdd"}));
  const TCaretPos seam = memo->Lines().ParagraphPosToCaret(0, 14);
  ExpectCaret(seam.X, seam.Y, "seam of a wrapped paragraph");
}

// The records a join leaves, newest last: the kind, the caret, and for the text records the
// offset, the length, whether the text holds a line break and the text a deletion keeps.
std::vector<std::string> RecordsFrom(TUndoBuffer& buffer, int first) {
  std::vector<std::string> records;
  for (int i = first; i < buffer.Count(); ++i) {
    const TUndo& record = *buffer.Items(i);
    std::string r = record.Kind == TUndoKind::TBeginCompoundUndo ? "begin"
                    : record.Kind == TUndoKind::TEndCompoundUndo ? "end"
                    : record.Kind == TUndoKind::TCaretUndo       ? "caret"
                    : record.Kind == TUndoKind::TDeleteUndo      ? "delete"
                    : record.Kind == TUndoKind::TInsertUndo      ? "insert"
                                                                 : KindName(record.Kind);
    if (auto* caret = dynamic_cast<const TCaretUndo*>(&record))
      r += " " + std::to_string(caret->CaretX) + "," + std::to_string(caret->CaretY);
    if (auto* text = dynamic_cast<const TInsertUndo*>(&record))
      r += " @" + std::to_string(text->TextOffset) + "+" + std::to_string(text->TextLength) +
           (text->LineBreak ? " break" : "") + (text->Text.empty() ? "" : " [" + text->Text + "]");
    records.push_back(r);
  }
  return records;
}

TEST_F(EditingTest, AJoinIsOneGroupThatKeepsBothParagraphsAndTheJoinedLength) {
  struct JoinCase {
    const char* name;
    WORD key;
    int x, y;
    bool handler;  // OnConcatLine puts "-" before the second paragraph
    std::vector<std::string> records;
  };
  const JoinCase cases[] = {
      {"Backspace",
       VK_BACK,
       0,
       2,
       false,
       {"begin", "caret 0,2", "delete 0,1 @5+9 break [cd\r\nefg\r\n]", "insert 0,1 @5+7 break", "end"}},
      {"Delete",
       VK_DELETE,
       2,
       1,
       false,
       {"begin", "caret 2,1", "delete 0,1 @5+9 break [cd\r\nefg\r\n]", "insert 0,1 @5+7 break", "end"}},
      {"Backspace through the handler",
       VK_BACK,
       0,
       2,
       true,
       {"begin", "caret 0,2", "delete 0,1 @5+9 break [cd\r\nefg\r\n]", "insert 0,1 @5+8 break", "end"}},
      {"Delete through the handler",
       VK_DELETE,
       2,
       1,
       true,
       {"begin", "caret 2,1", "delete 0,1 @5+9 break [cd\r\nefg\r\n]", "insert 0,1 @5+8 break", "end"}},
  };
  for (const JoinCase& c : cases) {
    memo->OnConcatLine = nullptr;
    if (c.handler)
      memo->OnConcatLine = [](TObject*, const std::string&, std::string& _New) { _New = "-" + _New; };
    memo->SetText("one\r\ncd\r\nefg\r\nlast");
    Caret(c.x, c.y);
    const int first = memo->UndoBuffer().Count();
    Keys(c.key);
    EXPECT_EQ(Paragraphs(), (Lines{"one", c.handler ? "cd-efg" : "cdefg", "last"})) << c.name;
    EXPECT_EQ(RecordsFrom(memo->UndoBuffer(), first), c.records) << c.name;
    Undo();
    EXPECT_EQ(Paragraphs(), (Lines{"one", "cd", "efg", "last"})) << c.name;
    ExpectCaret(c.x, c.y, std::string(c.name) + ", undone");
  }
}

TEST_F(EditingTest, DeleteRemovesAtTheCaretAndJoinsAtAParagraphEnd) {
  std::vector<std::string> seen;
  memo->OnConcatLine = [&](TObject*, const std::string& Original, std::string& _New) {
    seen = {Original, _New};
  };
  memo->SetText("abc\r\ndef");
  Caret(1, 0);
  Keys(VK_DELETE, 2);
  EXPECT_EQ(memo->Lines().Get(0), "a");
  ExpectCaret(1, 0, "the caret stays");
  Undo();
  EXPECT_EQ(memo->Lines().Get(0), "abc");
  ExpectCaret(1, 0, "restored in order, caret before them");

  Caret(3, 0);
  Keys(VK_DELETE);
  EXPECT_EQ(seen, (Lines{"abc", "def"}));
  EXPECT_EQ(Paragraphs(), (Lines{"abcdef"}));
  ExpectCaret(3, 0, "at the seam");
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"abc", "def"}));
  ExpectCaret(3, 0, "undone");

  // Nothing after the end of the text.
  Caret(3, 1);
  Keys(VK_DELETE);
  EXPECT_EQ(memo->Text(), "abc\r\ndef\r\n");

  // At the end of a wrapped piece the first character of the next piece goes.
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbb cccc dddd\r\nz");
  ASSERT_EQ(VisualLines(), (Lines{"aaaa bbbb ", "cccc dddd", "z"}));
  Caret(10, 0);
  Keys(VK_DELETE);
  EXPECT_EQ(Paragraphs(), (Lines{"aaaa bbbb ccc dddd", "z"}));
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"aaaa bbbb cccc dddd", "z"}));
  ExpectCaret(10, 0, "undone at the end of a piece");

  // Beyond the end of a line the next paragraph comes up to the caret column.
  memo->SetText("ab\r\ncd");
  Caret(4, 0);
  Keys(VK_DELETE);
  EXPECT_EQ(Paragraphs(), (Lines{"ab  cd"}));
}

TEST_F(EditingTest, DeleteBeyondTheEndOfTheTextWhoseFillingWrapsJoinsNothing) {
  // The blanks that make the caret column exist wrap onto a new last line; there is still
  // no paragraph after the caret's, and the filling is undone with the key.
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  auto restore = Finally([] { Application->OnException = nullptr; });
  memo->CursorBeyondEOL = true;
  memo->SetRightMargin(4);
  for (bool insert : {true, false}) {
    memo->SetInsertMode(insert);
    memo->SetText("ab\r\n  board text");
    const std::string before = memo->Text();
    const int last = memo->Lines().VisualLineCount() - 1;
    Caret(8, last);
    Keys(VK_DELETE);
    EXPECT_EQ(errors, (Lines{})) << insert;
    EXPECT_EQ(memo->Lines().Count(), 2) << insert;
    Undo();
    EXPECT_EQ(memo->Text(), before) << insert;
    errors.clear();
  }
}

TEST_F(EditingTest, KeysBeyondALineEndWhoseFillingWrapsEditAtTheCaretsTextPosition) {
  // The blanks that make the caret column exist wrap in part onto the next line, which
  // leaves the caret's line shorter than the caret column: the keys edit at the caret's
  // position in the paragraph, and one undo gives the text back.
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  auto restore = Finally([] { Application->OnException = nullptr; });
  memo->CursorBeyondEOL = true;
  memo->SmartTab = false;
  memo->TabStops = "4";
  memo->SetRightMargin(4);
  struct KeyCase {
    const char* name;
    WORD key;
    bool backSpaceUnindents;
    const char* paragraph;  // the paragraph after the key
  };
  for (const KeyCase& c :
       {KeyCase{"Tab", VK_TAB, false, "xx ab      "}, KeyCase{"Backspace", VK_BACK, false, "xx ab   "},
        KeyCase{"Backspace unindenting", VK_BACK, true, "xx ab   "}}) {
    memo->BackSpaceUnindents = c.backSpaceUnindents;
    memo->SetText("xx ab");
    const std::string before = memo->Text();
    ASSERT_EQ(VisualLines(), (Lines{"xx ", "ab"}));
    Caret(6, 1);
    Keys(c.key);
    EXPECT_EQ(errors, (Lines{})) << c.name;
    EXPECT_EQ(Paragraphs(), (Lines{c.paragraph})) << c.name;
    Undo();
    EXPECT_EQ(memo->Text(), before) << c.name;
    errors.clear();
  }
}

TEST_F(EditingTest, TypingOverASelectionThatStartsBeyondTheLineEndIsUndoneWithItsSelection) {
  // The caret at the selection's start beyond the end of its line: blanks fill the gap,
  // then the typed character replaces the selection. One undo removes both and shows the
  // selection again.
  memo->CursorBeyondEOL = true;
  for (bool insert : {true, false}) {
    memo->SetInsertMode(insert);
    memo->SetText("abc\r\ndefgh");
    Select(6, 0, 2, 1);
    Caret(6, 0);
    Keys('X');
    EXPECT_EQ(Paragraphs(), (Lines{insert ? "abc   xfgh" : "abc   xgh"})) << insert;
    Undo();
    EXPECT_EQ(Paragraphs(), (Lines{"abc", "defgh"})) << insert;
    EXPECT_TRUE(memo->HasSelection) << insert;
    EXPECT_EQ(memo->SelectedText(), "\r\nde") << insert;
  }
}

TEST_F(EditingTest, UndoPaintsWhatAWholeRepaintWouldShow) {
  // An undo repaints only the paragraphs it changed (and what moved below them); the
  // window must look as after a repaint of everything.
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += std::string(static_cast<size_t>(i % 3) * 2, ' ') + "line " + std::to_string(i) +
            (i % 5 == 0 ? " with words enough to wrap at the margin of thirty" : "") + "\r\n";
  struct UndoCase {
    const char* name;
    int x, y;
    std::function<void()> keys;
  };
  const std::vector<UndoCase> cases = {
      {"Delete", 2, 6, [&] { Keys(VK_DELETE); }},
      {"Backspace joining", 0, 7, [&] { Keys(VK_BACK); }},
      {"Enter", 3, 2, [&] { Keys(VK_RETURN); }},
      {"Enter in a wrapped paragraph", 4, 1, [&] { Keys(VK_RETURN); }},
      {"a typed word", 1, 3, [&] { Keys('A', 3); }},
      {"Tab on a block", 0, 4,
       [&] {
         Select(0, 4, 0, 9);
         Keys(VK_TAB);
       }},
      {"Delete line at the bottom", 0, 20, [&] { Keys('Y', 1, true); }},
  };
  memo->SetRightMargin(30);
  for (const UndoCase& c : cases) {
    memo->SetText(text);
    memo->ScrollTo(0, 1);
    Caret(c.x, c.y);
    Repaint();
    const std::vector<uint32_t> before = ClientPixels();
    c.keys();
    Repaint();
    ASSERT_NE(ClientPixels(), before) << c.name << ": the key changed nothing on screen";
    Undo();
    Repaint();
    const std::vector<uint32_t> undone = ClientPixels();
    memo->Invalidate();
    Repaint();
    EXPECT_TRUE(undone == ClientPixels()) << c.name;
    EXPECT_EQ(memo->Text(), text) << c.name;
  }
}

TEST_F(EditingTest, DeleteThatRewrapsTheLineIsUndoneAtItsTextPosition) {
  // The deletion pulls the caret's word up onto the line before; the undo puts the
  // character back where it was, not at the old visual coordinates.
  memo->SetRightMargin(10);
  for (const char* text : {"aaaa bbbbbb", "aaaa bbbbbb\r\nnext"}) {
    memo->SetText(text);
    const std::string before = memo->Text();
    const Lines wrapped = VisualLines();
    ASSERT_EQ(wrapped.size() >= 2 ? wrapped[1].substr(0, 6) : "", "bbbbbb") << text;
    Caret(1, 1);
    Keys(VK_DELETE);
    EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbbb") << text;
    Undo();
    EXPECT_EQ(memo->Text(), before) << text;
    EXPECT_EQ(memo->CaretToOffset(memo->CaretX, memo->CaretY), 6) << text;
  }
}

TEST_F(EditingTest, InsertKeyTogglesTheModeWithAStatusNotificationAlsoReadOnly) {
  int status = 0;
  memo->OnChangeStatus = [&](TObject*) { ++status; };
  ASSERT_TRUE(memo->InsertMode());
  Keys(VK_INSERT);
  EXPECT_FALSE(memo->InsertMode());
  EXPECT_GE(status, 1);
  memo->SetReadOnly(true);
  status = 0;
  Keys(VK_INSERT);
  EXPECT_TRUE(memo->InsertMode());
  EXPECT_GE(status, 1);
}

struct WordDeleteCase {
  const char* name;
  int margin;  // 0: no word wrap
  const char* text;
  int x, y;
  const char* keys;  // T: Ctrl+T, B: Ctrl+Backspace, #: "#" typed
  std::vector<std::string> paragraphs;
  int caretX, caretY;
};

// A word deletion deletes what the word move selects. At a line end (Ctrl+T) or a line
// start (Ctrl+Backspace) that move only passes to the next or previous line: nothing is
// deleted, the caret moves, and the next press deletes the next word. Only an empty line
// goes with its line break; forward onto a line that starts with blanks, the blanks go.
TEST_F(EditingTest, WordDeletionDeletesWhatTheWordMoveSelectsAndAtALineEdgeOnlyMovesTheCaret) {
  const char* twoLines = "foo bar baz\r\nnext line";
  const char* wrapped = "aaaa bbbb cccc dddd";  // "aaaa bbbb " and "cccc dddd" at margin 10
  const WordDeleteCase cases[] = {
      {"forward inside a line", 0, twoLines, 4, 0, "T", {"foo baz", "next line"}, 4, 0},
      {"forward at a line end", 0, "[About]\r\nVersion=1.0", 7, 0, "T#", {"[About]", "#Version=1.0"}, 1, 1},
      {"forward at a line end, twice", 0, "ab\r\nfoo bar", 2, 0, "TT", {"ab", "bar"}, 0, 1},
      {"forward at a line end before blanks", 0, "ab\r\n   cd ef", 2, 0, "T", {"ab", "cd ef"}, 0, 1},
      {"forward on an empty line", 0, "\r\nnext", 0, 0, "T", {"next"}, 0, 0},
      {"forward at the text's end", 0, "foo", 3, 0, "T", {"foo"}, 3, 0},
      {"forward at a wrapped line's end", 10, wrapped, 10, 0, "T", {wrapped}, 0, 1},
      // The caret stays at the text position where the word was, now the first line's end.
      {"forward at a wrapped line's end, twice", 10, wrapped, 10, 0, "TT", {"aaaa bbbb dddd"}, 10, 0},
      {"backward inside a line", 0, twoLines, 8, 0, "B", {"foo baz", "next line"}, 4, 0},
      {"backward at a line start", 0, twoLines, 0, 1, "B#", {"foo bar baz#", "next line"}, 12, 0},
      {"backward at a line start, twice", 0, twoLines, 0, 1, "BB", {"foo bar ", "next line"}, 8, 0},
      {"backward on an empty line", 0, "foo\r\n\r\nbar", 0, 1, "B", {"foo", "bar"}, 3, 0},
      {"backward at the text's start", 0, "foo", 0, 0, "B", {"foo"}, 0, 0},
      {"backward at a wrapped line's start", 10, wrapped, 0, 1, "B", {wrapped}, 10, 0},
      {"backward at a wrapped line's start, twice", 10, wrapped, 0, 1, "BB", {"aaaa cccc dddd"}, 5, 0},
  };
  for (const WordDeleteCase& c : cases) {
    memo->SetWordWrap(c.margin != 0);
    memo->SetRightMargin(c.margin == 0 ? 80 : c.margin);
    memo->SetText(c.text);
    const std::string before = memo->Text();
    Caret(c.x, c.y);
    const std::string keys = c.keys;
    for (char key : keys) {
      if (key == '#')
        Keys('3', 1, false, true);
      else
        Keys(key == 'T' ? 'T' : VK_BACK, 1, true);
    }
    EXPECT_EQ(Paragraphs(), c.paragraphs) << c.name;
    ExpectCaret(c.caretX, c.caretY, c.name);
    EXPECT_FALSE(memo->HasSelection) << c.name;
    // Each key is one undo step.
    for (size_t i = 0; i < keys.size(); ++i) Undo();
    EXPECT_EQ(memo->Text(), before) << c.name;
    ExpectCaret(c.x, c.y, std::string(c.name) + ", undone");
  }
}

TEST_F(EditingTest, DeleteLineRemovesTheVisualLine) {
  memo->SetText("one\r\ntwo\r\nthree");
  Caret(1, 1);
  Keys('Y', 1, true);
  EXPECT_EQ(Paragraphs(), (Lines{"one", "three"}));
  ExpectCaret(0, 1, "line start");
  Undo();
  EXPECT_EQ(Paragraphs(), (Lines{"one", "two", "three"}));
  ExpectCaret(1, 1, "undone");
  Caret(2, 2);
  Keys('Y', 1, true);
  EXPECT_EQ(Paragraphs(), (Lines{"one", "two", ""})) << "the last line is emptied";

  // One visual line of a wrapped paragraph loses only its text.
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbb cccc dddd\r\nz");
  Caret(0, 0);
  Keys('Y', 1, true);
  EXPECT_EQ(Paragraphs(), (Lines{"cccc dddd", "z"}));
}

struct CaseCase {
  const char* name;
  WORD first, second;  // Ctrl+first, Ctrl+second
  const char* converted;
};

TEST_F(EditingTest, CaseChordsConvertAMultiLineBlockAsOneUndoStepAndKeepItSelected) {
  const CaseCase cases[] = {
      {"Ctrl+K, Ctrl+O upper", 'K', 'O', "aB HELLO, \xc0\xc1\xc2\r\nWORLD 12\r\nTAIL Rest"},
      {"Ctrl+K, Ctrl+N lower", 'K', 'N', "aB hello, \xe0\xe1\xe2\r\nworld 12\r\ntail Rest"},
      {"Ctrl+O, Ctrl+U toggle", 'O', 'U', "aB hELLO, \xc0\xe1\xc2\r\nwORLD 12\r\nTaIL Rest"},
  };
  // Cyrillic letters of the ANSI code page convert too; the block starts and ends inside lines.
  const std::string original = "aB Hello, \xe0\xc1\xe2\r\nWorld 12\r\ntAil Rest\r\n";
  for (const CaseCase& c : cases) {
    memo->SetText(original);
    Select(3, 0, 4, 2);
    KeyInput chord;
    chord.Down(VK_CONTROL).Tap(c.first).Tap(c.second).Up(VK_CONTROL);
    Send(chord);
    EXPECT_EQ(memo->Text(), std::string(c.converted) + "\r\n") << c.name;
    EXPECT_TRUE(memo->HasSelection) << c.name;
    EXPECT_EQ(memo->SelectedText(), memo->Text().substr(3, memo->Text().size() - 3 - 7)) << c.name;
    Undo();
    EXPECT_EQ(memo->Text(), original) << c.name << ", undone";
    EXPECT_EQ(memo->SelBegX, 3) << c.name;
    EXPECT_EQ(memo->SelEndY, 2) << c.name;
  }
  // The host's conversion, with the conversion number; no selection, no call.
  std::vector<int> asked;
  memo->OnCaseConversion = [&](TObject*, uint8_t Conversion, const std::string& Text) {
    asked.push_back(Conversion);
    return "<" + Text + ">";
  };
  memo->SetText("one two");
  Caret(2, 0);
  Command(mcUpperCaseBlock);
  EXPECT_TRUE(asked.empty());
  Select(4, 0, 7, 0);
  Command(mcToggleCaseBlock);
  EXPECT_EQ(memo->Lines().Get(0), "one <two>");
  EXPECT_EQ(asked, (std::vector<int>{2}));
  memo->SetReadOnly(true);
  Select(0, 0, 3, 0);
  Command(mcLowerCaseBlock);
  EXPECT_EQ(memo->Lines().Get(0), "one <two>") << "read-only";
}

TEST_F(EditingTest, ReadOnlyTextCommandsChangeNothing) {
  memo->SetText("  one\r\ntwo");
  memo->SetReadOnly(true);
  const int records = memo->UndoBuffer().Count();
  Caret(2, 0);
  for (WORD key : {VK_RETURN, VK_BACK, VK_DELETE}) Keys(key);
  Keys('T', 1, true);
  Keys('Y', 1, true);
  Keys(VK_BACK, 1, true);
  Select(0, 0, 3, 0);
  Command(mcDeleteSelection);
  EXPECT_EQ(memo->Text(), "  one\r\ntwo\r\n");
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
}

// ---- what the keys leave on screen

// A text whose paragraphs wrap into one to three lines at a right margin of 24, with the
// view scrolled into it, and the window's client pixels read back.
class EditingPaintTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    memo->SetRightMargin(24);
    std::string text;
    for (int i = 0; i < 80; ++i) {
      std::string paragraph(1, 'p');
      paragraph += std::to_string(i);
      for (int w = 0; w < i % 7; ++w) paragraph += " word" + std::to_string(w);
      text += paragraph + "\r\n";
    }
    // A paragraph that fills the margin exactly: blanks in front of it wrap its last word.
    std::string full;
    while (full.size() < 24) full += "fill ";
    full.resize(24);
    full.back() = 'x';
    text += full + "\r\n" + full + "y\r\n";
    for (int i = 0; i < 40; ++i) text += "tail" + std::to_string(i) + "\r\n";
    base = text;
  }
  void Show(int topLine) {
    memo->SetText(base);
    memo->ScrollTo(0, topLine);
    memo->Invalidate();
    Repaint();
  }
  // Stale pixels in a row below the caret, awaiting their repaint.
  void StaleRowPending(int row) {
    RECT rect = memo->CellRect(0, row);
    rect.right = memo->ClientWidth();
    HDC dc = GetDC(memo->Handle());
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(memo->Handle(), dc);
    InvalidateRect(memo->Handle(), &rect, FALSE);
  }
  TCaretPos At(int paragraph, int x) { return memo->Lines().ParagraphPosToCaret(paragraph, x); }
  int Length(int paragraph) { return static_cast<int>(memo->Lines().Get(paragraph).size()); }
  int First(int paragraph) { return memo->Lines().GetParagraph(paragraph).FirstLine; }
  int FirstWrapped(int from) {
    while (memo->Lines().GetParagraph(from).PieceCount < 2) ++from;
    return from;
  }
  std::string base;
};

TEST_F(EditingPaintTest, EditingKeysAndTheirUndoLeaveThePixelsOfAWholeRepaint) {
  struct Case {
    const char* name;
    WORD key;
    std::function<TCaretPos()> caret;  // where the key is pressed, with the view at line 20
    bool moves = true;                 // the lines below move up or down
  };
  const Case cases[] = {
      {"Enter in the middle of a paragraph", VK_RETURN, [&] { return At(30, 3); }},
      {"Enter at the end of a paragraph", VK_RETURN, [&] { return At(30, Length(30)); }},
      {"Enter on the last whole row", VK_RETURN,
       [&] {
         return TCaretPos{2, memo->TopLine + memo->VisibleLineCount - 1};
       }},
      {"Backspace joining two paragraphs", VK_BACK, [&] { return At(29, 0); }},
      {"Backspace joining on the last whole row", VK_BACK,
       [&] {
         return TCaretPos{0, First(memo->Lines().LocateLine(memo->LastVisibleLine).Paragraph)};
       }},
      {"Backspace at the start of a continuation line", VK_BACK,
       [&] {
         return TCaretPos{0, First(FirstWrapped(30)) + 1};
       },
       false},
      {"Delete joining two paragraphs", VK_DELETE, [&] { return At(28, Length(28)); }},
      {"Delete at the end of a wrapped piece", VK_DELETE,
       [&] {
         const int line = First(FirstWrapped(30));
         return TCaretPos{static_cast<int>(memo->Lines().GetLineText(line).size()), line};
       },
       false},
      {"Delete that unwraps the paragraph", VK_DELETE, [&] { return At(81, 0); }},
      {"Tab that wraps the paragraph", VK_TAB, [&] { return At(80, 0); }},
      {"Tab on a selected block", VK_TAB,
       [&] {
         Select(0, 30, 0, 36);
         return TCaretPos{0, 36};
       },
       false},
  };
  struct Variant {
    const char* name;
    bool stale;    // a row below the caret awaits its repaint
    bool colours;  // a handler colours each paragraph by its index
  };
  const Variant variants[] = {
      {"plain", false, false}, {"a row pending", true, false}, {"coloured", false, true}};
  for (const Variant& v : variants) {
    if (v.colours)
      memo->OnGetLineAttr = [](TObject*, const std::string&, int index, const TSelAttrs&, TLineAttrs& attrs) {
        for (TCharAttr& a : attrs) a.BackColor = RGB(index * 3 % 256, 200, 255 - index * 3 % 256);
      };
    for (const Case& c : cases) {
      const std::string what = std::string(c.name) + ", " + v.name;
      Show(20);
      // The wrap cases stand below the others: the view follows them.
      const TCaretPos caret = c.caret();
      if (caret.Y > memo->LastVisibleLine - 2)
        memo->ScrollTo(0, caret.Y - memo->VisibleLineCount / 2), Repaint();
      const int pieces = memo->Lines().VisualLineCount();
      Caret(caret.X, caret.Y);
      memo->Invalidate();
      Repaint();
      if (v.stale) StaleRowPending(memo->CaretY - memo->TopLine + 3);
      Keys(c.key);
      ASSERT_NE(memo->Text(), base) << what;
      if (c.moves) {
        EXPECT_NE(memo->Lines().VisualLineCount(), pieces) << what << ": the lines below did not move";
      }
      ExpectWholeRepaintPixels(what);
      Undo();
      ASSERT_EQ(memo->Text(), base) << what;
      ExpectWholeRepaintPixels(what + ", undone");
    }
  }
}

// The lines below an Enter keep their pixels, one row lower: a mark drawn into a row
// below the caret (and not repainted since) moves with its row.
TEST_F(EditingPaintTest, EnterMovesThePixelsOfTheLinesBelow) {
  Show(20);
  const TCaretPos caret = At(25, 2);
  Caret(caret.X, caret.Y);
  Repaint();
  const int x = memo->ClientWidth() - 3, y = (caret.Y + 4 - memo->TopLine) * memo->CellHeight + 1;
  HDC dc = GetDC(memo->Handle());
  SetPixel(dc, x, y, RGB(255, 0, 0));
  ReleaseDC(memo->Handle(), dc);
  Keys(VK_RETURN);
  EXPECT_EQ(Pixel(x, y + memo->CellHeight), RGB(255, 0, 0));
  EXPECT_NE(Pixel(x, y), RGB(255, 0, 0));
}

}  // namespace
