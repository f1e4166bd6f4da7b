// Text operations: text offsets, selection ranges, block insert, delete and replace.
#include "editor/memo_ex.h"

TCaretPos TCustomMemoEx::OffsetToCaret(int Offset) const {
  const TEditorStrings& lines = *FLines;
  int sum = 0;
  int y = 0;
  for (int p = 0; p < lines.Count(); ++p) {
    const TParagraph& paragraph = lines.GetParagraph(p);
    for (int piece = 0; piece < paragraph.PieceCount; ++piece, ++y) {
      const int before = sum;
      sum += static_cast<int>(paragraph.Pieces[piece].size());
      if (sum >= Offset) return TCaretPos{Offset - before, y};
    }
    sum += 2;
  }
  if (y == 0) return TCaretPos{-1, -1};
  return TCaretPos{static_cast<int>(lines.GetLineText(y - 1).size()), y - 1};
}

int TCustomMemoEx::CaretToOffset(int X, int Y) const {
  const TEditorStrings& lines = *FLines;
  if (Y > lines.VisualLineCount() - 1) return lines.GetTextLength();
  if (Y < 0) return -1;
  const TParagraphPos pos = lines.CaretToParagraphPos(X, Y);
  return lines.ParagraphStartOffset(pos.Paragraph) + pos.X;
}
