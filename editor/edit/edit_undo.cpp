#include "editor/edit/edit_undo.h"

#include <algorithm>
#include <typeinfo>

namespace {
// Deletes up to count characters at position, which may lie outside the text.
void EraseAt(std::string& text, int position, size_t count) {
  const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), text.size());
  text.erase(at, count);
}
void InsertAt(std::string& text, int position, const std::string& what) {
  const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), text.size());
  text.insert(at, what);
}
}  // namespace

TInsertUndo::TInsertUndo(TCustomMemoEx* editor, const std::string& text, int caretX, int caretY)
    : TCaretUndo(editor, caretX, caretY), Text(text) {
  const TEditorStrings& lines = editor->Lines();
  if (caretY >= lines.VisualLineCount() && lines.Count() > 0 && lines.VisualLineCount() != lines.Count()) {
    // A line below the end while some paragraph is wrapped: such a record stands for
    // what was added at the end of the text, so it points there.
    const int last = lines.Count() - 1;
    ParagraphColumn = lines.ParagraphLength(last);
    TextOffset = lines.ParagraphStartOffset(last) + ParagraphColumn;
    return;
  }
  const TParagraphPos pos = lines.CaretToParagraphPos(caretX, caretY);
  ParagraphColumn = pos.X;
  TextOffset = lines.ParagraphStartOffset(pos.Paragraph) + ParagraphColumn;
}

template <class Append>
TInsertUndo& TInsertUndo::CollectRun(Append append) {
  TUndoBuffer& buffer = *OwnerBuffer();
  while (buffer.Position >= 0 && typeid(*buffer.Items(buffer.Position)) == typeid(*this)) {
    append(static_cast<TInsertUndo&>(*buffer.Items(buffer.Position)));
    --buffer.Position;
  }
  ++buffer.Position;
  return static_cast<TInsertUndo&>(*buffer.Items(buffer.Position));
}

void TInsertUndo::Undo() {
  std::string inserted;
  TInsertUndo& oldest = CollectRun([&](TInsertUndo& record) { inserted.insert(0, record.Text); });
  TEditorStrings& lines = Editor->Lines();
  if (inserted.find('\r') == std::string::npos) {
    // Inside one paragraph.
    const int paragraph = lines.LocateLine(oldest.CaretY).Paragraph;
    if (paragraph >= 0) {
      std::string text = lines.Get(paragraph);
      EraseAt(text, oldest.ParagraphColumn, inserted.size());
      lines.Put(paragraph, text);
    }
  } else {
    std::string text = lines.GetTextStr();
    EraseAt(text, oldest.TextOffset, inserted.size());
    lines.SetTextQuiet(text);
  }
  Editor->PlaceCaret(oldest.CaretX, oldest.CaretY);
}

void TDeleteUndo::Undo() {
  std::string deleted;
  CollectRun([&](TInsertUndo& record) { deleted.insert(0, record.Text); });
  // The newest record's position, in the text as it is now.
  const int position = Editor->CaretToOffset(CaretX, CaretY);
  std::string text = Editor->Lines().GetTextStr();
  InsertAt(text, position, deleted);
  Editor->Lines().SetTextQuiet(text);
  const TCaretPos caret = Editor->OffsetToCaret(position);
  Editor->PlaceCaret(caret.X, caret.Y);
}
