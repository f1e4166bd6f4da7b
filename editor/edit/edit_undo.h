#pragma once
// Records that revert text edits. Each keeps what its edit inserted or removed and where;
// undoing one takes over the whole run of older records of its exact class and reverts
// the run in one text operation.
#include <string>

#include "editor/edit/undo_buffer.h"

// Text inserted at (CaretX, CaretY).
class TInsertUndo : public TCaretUndo {
 public:
  TInsertUndo(TCustomMemoEx* editor, const std::string& text, int caretX, int caretY);
  std::string Text;
  int TextOffset = 0;       // text offset of (CaretX, CaretY) when the record was made
  int ParagraphColumn = 0;  // column of (CaretX, CaretY) inside its paragraph
  void Undo() override;

 protected:
  // Collects the run of records of this exact class ending at this one: the buffer's
  // Position is left at the oldest record of the run, which is returned; Append adds each
  // record's text (newest first) to the accumulated text.
  template <class Append>
  TInsertUndo& CollectRun(Append append);
};

// Line breaks or blanks added to make the caret position exist.
class TReLineUndo : public TInsertUndo {
 public:
  using TInsertUndo::TInsertUndo;
};

// Text deleted at (CaretX, CaretY), which the deletion did not move.
class TDeleteUndo : public TInsertUndo {
 public:
  using TInsertUndo::TInsertUndo;
  void Undo() override;
};

// Trailing blanks removed; undone together with the records around it.
class TDeleteTrailUndo : public TDeleteUndo {
 public:
  using TDeleteUndo::TDeleteUndo;
};
