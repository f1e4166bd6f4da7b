// Text operations: text offsets, selection ranges, block insert, delete and replace.
#include "editor/memo_ex.h"

TCaretPos TCustomMemoEx::OffsetToCaret(int Offset) const {
  const TEditorStrings& lines = *FLines;
  if (lines.Count() == 0) return TCaretPos{-1, -1};
  const int p = lines.ParagraphAtOffset(Offset);
  if (p < lines.Count()) return lines.ParagraphPosToCaret(p, Offset - lines.ParagraphStartOffset(p));
  const int y = lines.VisualLineCount() - 1;
  return TCaretPos{static_cast<int>(lines.GetLineText(y).size()), y};
}

int TCustomMemoEx::CaretToOffset(int X, int Y) const {
  const TEditorStrings& lines = *FLines;
  if (Y > lines.VisualLineCount() - 1) return lines.GetTextLength();
  if (Y < 0) return -1;
  const TParagraphPos pos = lines.CaretToParagraphPos(X, Y);
  return lines.ParagraphStartOffset(pos.Paragraph) + pos.X;
}
