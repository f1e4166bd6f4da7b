// The text-edit undo records: each run of one kind comes back in one text operation.
#include <string>
#include <typeinfo>

#include "editor/edit/edit_undo.h"
#include "editor/edit/undo_buffer.h"
#include "tests/editor/editor_fixture.h"

namespace {

class EditUndoTest : public EditorFixture {
 protected:
  TUndoBuffer& buffer() { return memo->UndoBuffer(); }
  void UndoStep() {
    memo->BeginUpdate();
    buffer().Undo();
    memo->EndUpdate();
  }
  // Edits line 0 the way the typing and deleting commands do: the line stored quietly,
  // then the record, then the caret placed without a record.
  template <class Record>
  void InsertAt(int x, const std::string& text) {
    std::string line = memo->Lines().Get(0);
    line.insert(static_cast<size_t>(x), text);
    AddUndo<Record>(memo.get(), text, x, 0);
    memo->Lines().PutQuiet(0, line);
    memo->PlaceCaret(x + static_cast<int>(text.size()), 0);
  }
  // Needs a caret past column 0: at 0 the column would become -1 and substr would throw.
  void Backspace() {
    std::string line = memo->Lines().Get(0);
    const int x = memo->CaretX - 1;
    const std::string deleted = line.substr(static_cast<size_t>(x), 1);
    line.erase(static_cast<size_t>(x), 1);
    memo->Lines().PutQuiet(0, line);
    AddUndo<TBackspaceUndo>(memo.get(), deleted, x, 0);
    memo->PlaceCaret(x, 0);
  }
  void Overwrite(char c) {
    std::string line = memo->Lines().Get(0);
    const size_t x = static_cast<size_t>(memo->CaretX);
    // At the end of the line there is no character to replace, so the old text is empty and the
    // replace below appends. Undo then has to remove the character, not restore one.
    const std::string old = x < line.size() ? line.substr(x, 1) : std::string();
    AddUndo<TOverwriteUndo>(memo.get(), memo->CaretX, 0, old, std::string(1, c));
    line.replace(x, old.size(), 1, c);
    memo->Lines().PutQuiet(0, line);
    memo->PlaceCaret(memo->CaretX + 1, 0);
  }
};

TEST_F(EditUndoTest, TypedCharactersAndTabBlanksAreSeparateRuns) {
  memo->SetText("ab");
  memo->PlaceCaret(2, 0);
  InsertAt<TInsertUndo>(2, "x");
  // The change of record type ends the run, so three inserts need three undo steps although they
  // touch each other.
  InsertAt<TInsertTabUndo>(3, "    ");
  InsertAt<TInsertUndo>(7, "y");
  ASSERT_EQ(memo->Lines().Get(0), "abx    y");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "abx    ");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "abx");
  EXPECT_EQ(memo->CaretX, 3);
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "ab");
  EXPECT_EQ(memo->CaretX, 2);
}

TEST_F(EditUndoTest, BackspacesComeBackWithTheCaretWhereTheFirstStarted) {
  memo->SetText("abcd\r\nnext");
  memo->PlaceCaret(4, 0);
  // Deletes d, c and b at columns 3, 2 and 1, so undo has to join the pieces in reverse order of
  // deletion.
  for (int i = 0; i < 3; ++i) Backspace();
  ASSERT_EQ(memo->Lines().Get(0), "a");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "abcd");
  EXPECT_EQ(memo->CaretX, 4);
  EXPECT_EQ(buffer().Position, -1);
}

TEST_F(EditUndoTest, OverwrittenCharactersComeBackAndTheAppendedOneGoes) {
  memo->SetText("ab");
  memo->PlaceCaret(0, 0);
  // The x and y replace a and b; the z lands past the end with nothing under it.
  for (char c : std::string("xyz")) Overwrite(c);
  ASSERT_EQ(memo->Lines().Get(0), "xyz");
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "ab\r\n");
  EXPECT_EQ(memo->CaretX, 0);
}

TEST_F(EditUndoTest, ReplaceRecordPutsTheOldTextBackAtItsPosition) {
  memo->SetText("call pri(x)\r\nend");
  memo->PlaceCaret(8, 0);
  // Completion replaced "pri" (1-based 6..9) by "print\r\n  ".
  AddUndo<TReplaceUndo>(memo.get(), 8, 0, 6, 9, "pri", "print\r\n  ");
  memo->ReplaceTextQuiet(5, 3, "print\r\n  ");
  ASSERT_EQ(memo->Lines().Text(), "call print\r\n  (x)\r\nend\r\n");
  // Moves the caret away from the recorded 8, 0, so the checks below pass only if undo restores
  // it.
  memo->PlaceCaret(2, 1);
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), "call pri(x)\r\nend\r\n");
  EXPECT_EQ(memo->CaretX, 8);
  EXPECT_EQ(memo->CaretY, 0);
}

TEST_F(EditUndoTest, ARunOfEditsAtUnrelatedPlacesIsRevertedPieceByPiece) {
  // Nothing was recorded between the two inserts (the caret was placed, not moved), so the
  // walk reverts both in one step; each must go back at its own place.
  memo->SetText("0123456789");
  InsertAt<TInsertUndo>(2, "ab");
  // Column 9 counts the "ab" already inserted. Without it "cd" would sit at 7, so the later insert
  // must be taken out first.
  InsertAt<TInsertUndo>(9, "cd");
  ASSERT_EQ(memo->Lines().Get(0), "01ab23456cd789");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "0123456789");
  EXPECT_EQ(memo->CaretX, 2);

  memo->PlaceCaret(8, 0);
  // Removes 7 and then 6; the third backspace, at column 3, removes 2.
  for (int i = 0; i < 2; ++i) Backspace();
  memo->PlaceCaret(3, 0);
  Backspace();
  ASSERT_EQ(memo->Lines().Get(0), "0134589");
  UndoStep();
  EXPECT_EQ(memo->Lines().Get(0), "0123456789");
}

TEST_F(EditUndoTest, UndoBringsBackTextWithNulBytesExactly) {
  memo->SetText("x\r\ny");
  // The explicit length keeps the bytes after the NUL, which a plain literal would cut off.
  memo->Lines().Put(0, std::string("a\0b", 3));
  memo->Lines().Put(1, std::string("\0\0c", 3));
  const std::string original = memo->Lines().Text();
  memo->PlaceCaret(1, 0);
  memo->InsertTextAtCaret("one\r\ntwo");
  TSelection sel = memo->Selection();
  sel.Active = true;
  // Spans "two", the NUL and b after it, the line break and two leading NULs, so the deleted text
  // itself holds NUL bytes.
  sel.BegX = 0, sel.BegY = 1, sel.EndX = 2, sel.EndY = 2;
  memo->PutSelection(sel);
  memo->DeleteSelection();
  UndoStep();
  UndoStep();
  EXPECT_EQ(memo->Lines().Text(), original);
  EXPECT_EQ(memo->Lines().Count(), 2);
}

}  // namespace
