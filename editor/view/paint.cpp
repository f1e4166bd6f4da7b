// Painting: one visual line at a time through a bitmap one cell high, runs of equal
// attributes drawn with one fill and one string, the right-margin line, the paint handler,
// the line-range painters used after edits.
#include <algorithm>
#include <cstdlib>

#include "editor/memo_ex.h"
#include "editor/view/editor_client.h"
#include "editor/view/gutter.h"

void TCustomMemoEx::GetLineAttrs(int ParagraphIndex, int Line, int LineStart, int LineLength, int, int,
                                 const std::string& ParagraphText, TLineAttrs& Attrs) {
  const int count = static_cast<int>(ParagraphText.size()) + 1;
  if (AttrCount != count) {
    AttrCount = count;
    SelAttrs.resize(static_cast<size_t>(count));
  }
  std::fill(SelAttrs.begin(), SelAttrs.end(), false);
  // The selected columns of this visual line; nothing when either end falls outside.
  const TColumnSpan selected = FSelection.SelectedColumns(Line, LineLength);
  const int from = LineStart + selected.From, to = LineStart + selected.To;
  if (!selected.Empty() && from >= 0 && from < AttrCount && to < AttrCount)
    std::fill(SelAttrs.begin() + from, SelAttrs.begin() + to + 1, true);
  // The system colours, whatever the editor's Color: a host colours text through the event.
  const TCharAttr defaultAttr{clWindowText, clWindow, 0, 0};
  Attrs.assign(static_cast<size_t>(AttrCount), defaultAttr);
  if (!ParagraphText.empty() && OnGetLineAttr) {
    OnGetLineAttr(this, ParagraphText, ParagraphIndex, SelAttrs, Attrs);
    // The painter reads one entry per position: entries a handler removed come back
    // with the default attribute.
    if (Attrs.size() != static_cast<size_t>(AttrCount))
      Attrs.resize(static_cast<size_t>(AttrCount), defaultAttr);
  }
}

void TCustomMemoEx::AttributeForPaint(const TLineView& View, int Line, int FromCol, int ToCol) {
  if (FPaintPasses > 0 && FAttributedParagraph == View.Paragraph) return;
  const std::string paragraph = View.Pieces.Join();
  const bool wrap = FWordWrap;
  GetLineAttrs(View.Paragraph, Line, View.LineStart, static_cast<int>(View.Text.size()), wrap ? 0 : FromCol,
               wrap ? static_cast<int>(paragraph.size()) : ToCol, paragraph, FLineAttrs);
  // The painter reads an entry per position, also of an override that left some out.
  const TCharAttr defaultAttr{clWindowText, clWindow, 0, 0};
  if (FLineAttrs.size() < paragraph.size() + 1) FLineAttrs.resize(paragraph.size() + 1, defaultAttr);
  FAttributedParagraph = FPaintPasses > 0 ? View.Paragraph : -1;
}

void TCustomMemoEx::PaintLine(int Line, int FromCol, int ToCol) {
  if (Line < TopLine || Line > TopLine + VisibleLineCount || UpdateCount() > 0) return;
  if (!HandleAllocated() || CellWidth <= 0 || CellHeight <= 0) return;
  if (FromCol < LeftCol) FromCol = LeftCol;
  if (ToCol < 0 || ToCol > LeftCol + VisibleColCount) ToCol = LeftCol + VisibleColCount;
  if (ToCol > ColumnCapacity - 1) ToCol = ColumnCapacity - 1;

  TCanvas& bitmap = LineBitmap->Canvas();
  const int textLeft = Client->TextLeft();
  const bool stripping = FStripInvisible && FReadOnly;
  int hidden = 0;
  int pos = FromCol;
  auto fillLeftColumn = [&] {
    bitmap.Brush().SetColor(Color());
    bitmap.FillRect(RECT{textLeft, 0, textLeft + 1, CellHeight});
  };

  if (Line < 0 || Line >= FLines->VisualLineCount()) {
    fillLeftColumn();
  } else {
    const TLineView view = FLines->GetLineView(Line);
    const std::string_view text = view.Text;
    const int length = static_cast<int>(text.size());
    const int start = view.LineStart;
    // Positions with attributes: the paragraph's characters and the one after them.
    const int count = view.Pieces.TextLength() + 1;
    // Without a host handler and an override that colours, every character has the default
    // attribute: only the painted columns are looked at, whatever the paragraph's length.
    const bool asked = OnGetLineAttr || HasCustomLineAttrs();
    if (asked) AttributeForPaint(view, Line, FromCol, ToCol);
    fillLeftColumn();
    const int end = std::min(ToCol, length);
    const TCharAttr defaultAttr{clWindowText, clWindow, 0, 0};
    auto baseAttr = [&](int p) { return asked ? FLineAttrs[static_cast<size_t>(p)] : defaultAttr; };
    // The selected columns, as GetLineAttrs marks them in SelAttrs.
    const TColumnSpan selected = FSelection.SelectedColumns(Line, length);
    const bool marked = !selected.Empty() && start + selected.From >= 0 && start + selected.From < count &&
                        start + selected.To < count;
    if (stripping && FromCol > 0 && asked) {
      for (int p = start; p < start + FromCol && p < count; ++p)
        if (FLineAttrs[p].ForeColor == FLineAttrs[p].BackColor) ++hidden;
    }
    auto attrAt = [&](int col) {
      TCharAttr attr = baseAttr(start + col);
      if (marked && col >= selected.From && col <= selected.To) {
        attr.ForeColor = SelForeColor;
        attr.BackColor = SelBackColor;
      }
      return attr;
    };
    while (pos < end) {
      const TCharAttr run = attrAt(pos);
      int runEnd = pos + 1;
      while (runEnd < end && attrAt(runEnd) == run) ++runEnd;
      const int runLength = runEnd - pos;
      if (stripping && run.ForeColor == run.BackColor) {
        hidden += runLength;  // the text after it closes the gap
      } else {
        bitmap.Brush().SetColor(run.BackColor);
        bitmap.Font().SetColor(run.ForeColor);
        bitmap.Font().SetStyle(run.FontStyle);
        const int left = textLeft + (pos - LeftCol - hidden) * CellWidth + 1;
        bitmap.FillRect(RECT{left, 0, left + runLength * CellWidth, CellHeight});
        bitmap.TextOut(left, 0, text.substr(static_cast<size_t>(pos), static_cast<size_t>(runLength)),
                       FCodePage);
      }
      pos = runEnd;
    }
  }

  // The rest of the line, up to the right edge and beyond the partial last cell.
  const int restLeft = CellRect(pos - hidden - LeftCol, 0).left;
  bitmap.Brush().SetColor(Color());
  bitmap.FillRect(
      RECT{restLeft, 0, restLeft + (LeftCol + VisibleColCount - pos + 10) * CellWidth, CellHeight});

  if (FRightMarginVisible && LeftCol < FRightMargin && FRightMargin < LastVisibleCol + 3) {
    const int x = CellRect(FRightMargin - LeftCol, 0).left;
    bitmap.Pen().SetWidth(Scaled(1));
    bitmap.Pen().SetColor(FRightMarginColor);
    bitmap.MoveTo(x, 0);
    bitmap.LineTo(x, CellHeight);
  }

  const int width = (VisibleColCount + 2) * CellWidth;
  const int y = (Line - TopLine) * CellHeight;
  ++FPaintStamp;
  Canvas().CopyRect(RECT{textLeft, y, textLeft + width, y + CellHeight}, bitmap,
                    RECT{textLeft, 0, textLeft + width, CellHeight});
}

void TCustomMemoEx::Paint() {
  if (UpdateCount() > 0) return;
  if (CellWidth <= 0 || CellHeight <= 0) return;
  UpdateCaret(false);
  RECT clip = Canvas().ClipRect();
  OffsetRect(&clip, -GutterPixels(), 0);
  if (FullRepaint) clip = Client->PaintRect();
  const int c1 = clip.left / CellWidth - 1;
  const int c2 = clip.right / CellWidth + 1;
  const int r1 = clip.top / CellHeight;
  const int r2 = clip.bottom / CellHeight + 1;
  const TPaintPass pass(*this);
  for (int r = r1; r <= r2; ++r) PaintLine(TopLine + r, LeftCol + c1, LeftCol + c2);
  UpdateCaret(true);
  Gutter->Paint();
  SetFullRepaint(false);
}

void TCustomMemoEx::RepaintSelectionSpan() {
  const TPaintPass pass(*this);
  for (int l = RepaintFromLine; l <= RepaintToLine; ++l) PaintLine(l, -1, -1);
}

void TCustomMemoEx::PaintLinesFrom(int Line) {
  const TPaintPass pass(*this);
  for (int l = Line - 1; l <= LastVisibleLine + 1; ++l) PaintLine(l, -1, -1);
}

int TCustomMemoEx::PaintParagraphLines(int Line) {
  const TLineLocation location = FLines->LocateLine(Line);
  if (location.Paragraph < 0) return Line;
  const int first = Line - location.Piece;
  const int last = first + FLines->PieceCount(location.Paragraph) - 1;
  const int to = std::min(last, LastVisibleLine + 1);
  const TPaintPass pass(*this);
  for (int l = std::max(0, std::max(first, TopLine - 1)); l <= to; ++l) PaintLine(l, -1, -1);
  return to;
}

void TCustomMemoEx::PaintParagraphPieces(int Paragraph, int First, int Last) {
  const int first = FLines->GetParagraph(Paragraph).FirstLine;
  const int to = std::min(first + Last, LastVisibleLine + 1);
  const TPaintPass pass(*this);
  for (int l = std::max(first + First, TopLine - 1); l <= to; ++l) PaintLine(l, -1, -1);
}

TCustomMemoEx::TViewSnapshot TCustomMemoEx::SnapshotView() const {
  TViewSnapshot view;
  view.TopLine = TopLine, view.LeftCol = LeftCol, view.VisualLines = FLines->VisualLineCount();
  view.VisibleLineCount = VisibleLineCount, view.VisibleColCount = VisibleColCount;
  view.ColumnCapacity = ColumnCapacity, view.PaintStamp = FPaintStamp, view.Paragraphs = FLines->Count();
  view.Selection = FSelection;
  view.SelForeColor = SelForeColor, view.SelBackColor = SelBackColor;
  const int last = std::min(LastVisibleLine + 1, view.VisualLines - 1);
  for (int l = std::max(TopLine, 0); l <= last; ++l) view.Rows.push_back(FLines->GetLineText(l));
  return view;
}

// ---- the repaint of an edit

TCustomMemoEx::TRepaint::TRepaint(TCustomMemoEx& Memo, bool Snapshot) : FMemo(Memo), FTaken(false) {
  if (Snapshot) Take();
}

void TCustomMemoEx::TRepaint::Take() {
  FBefore = FMemo.SnapshotView();
  FTaken = true;
}

void TCustomMemoEx::TRepaint::Paragraph(int L, int Paragraph, int OldPieceCount,
                                        const TRewrittenPieces& Rewritten) {
  // A paragraph that now wraps into more or fewer lines moves every line below it.
  if (Paragraph >= 0 && Paragraph < FMemo.FLines->Count() &&
      FMemo.FLines->GetParagraph(Paragraph).PieceCount == OldPieceCount) {
    // With the editor's own attributes a line's picture follows from its own text, so only
    // the rewritten pieces change; a handler may colour a line by all of its paragraph.
    if (Rewritten.Paragraph == Paragraph && !FMemo.OnGetLineAttr && !FMemo.HasCustomLineAttrs()) {
      FMemo.PaintParagraphPieces(Paragraph, Rewritten.First, Rewritten.Last);
      return;
    }
    FMemo.PaintParagraphLines(L);
    return;
  }
  FMemo.UpdateMetrics(false, true);
  LinesBelow(L);
}

void TCustomMemoEx::TRepaint::LinesFrom(int L) {
  FMemo.UpdateMetrics(false, true);
  LinesBelow(L);
}

void TCustomMemoEx::TRepaint::LinesBelow(int L) {
  const TPaintPass pass(FMemo);
  // The lines below keep their text, moved up or down: their pixels move with them where
  // that shows what painting them would.
  if (FTaken && FMemo.RepaintMovedRows(FBefore)) return;
  const int last = FMemo.PaintParagraphLines(L);
  FMemo.PaintLinesFrom(last + 1);
}

void TCustomMemoEx::TRepaint::Changed() {
  if (FTaken) {
    FMemo.RepaintChangedSince(FBefore);
    return;
  }
  // Nothing to compare with: everything.
  FMemo.UpdateMetrics(false, true);
  if (FMemo.Showing() && FMemo.UpdateCount() == 0) FMemo.Invalidate();
}

void TCustomMemoEx::RepaintChangedSince(const TViewSnapshot& Before) {
  UpdateMetrics(false, true);
  if (!Showing() || UpdateCount() != 0) return;
  if (RepaintMovedRows(Before)) return;
  const TViewSnapshot now = SnapshotView();
  const bool sameSelection = now.Selection.SameRange(Before.Selection);
  if (FullRepaint || now.TopLine != Before.TopLine || now.LeftCol != Before.LeftCol || !sameSelection) {
    Invalidate();
    return;
  }
  const size_t rows = std::max(now.Rows.size(), Before.Rows.size());
  const auto differs = [&](size_t r) {
    return r >= now.Rows.size() || r >= Before.Rows.size() || now.Rows[r] != Before.Rows[r];
  };
  size_t first = 0;
  while (first < rows && !differs(first)) ++first;
  if (first == rows) return;
  // The lines below stay where they were only when no line and no paragraph came or went:
  // a paragraph's colours may depend on its index too.
  const bool staying = now.VisualLines == Before.VisualLines && now.Paragraphs == Before.Paragraphs;
  size_t last = rows - 1;
  if (staying)
    while (last > first && !differs(last)) --last;
  // Whole paragraphs, as the editing commands repaint them: a paragraph's colours may
  // depend on all of its text.
  int from = now.TopLine + static_cast<int>(first);
  int to = staying ? now.TopLine + static_cast<int>(last) : LastVisibleLine + 1;
  const TLineLocation top = FLines->LocateLine(from);
  if (top.Paragraph >= 0) from = std::max(from - top.Piece, TopLine);
  const TLineLocation bottom = FLines->LocateLine(to);
  if (bottom.Paragraph >= 0)
    to = std::min(to - bottom.Piece + FLines->PieceCount(bottom.Paragraph) - 1, LastVisibleLine + 1);
  UpdateCaret(false);
  const TPaintPass pass(*this);
  for (int l = from; l <= to; ++l) PaintLine(l, -1, -1);
  UpdateCaret(true);
}

bool TCustomMemoEx::PaintPending() const {
  // The queue status answers "nothing pending" cheaply; only when some window of the thread
  // awaits a paint is the window asked (its update region costs half its update rectangle).
  if ((HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT) == 0) return false;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetUpdateRgn(FHandle, region, FALSE);
  DeleteObject(region);
  return kind != NULLREGION;  // (an error counts as pending)
}

bool TCustomMemoEx::RepaintMovedRows(const TViewSnapshot& Before) {
  if (UpdateCount() != 0 || !HandleAllocated() || FullRepaint || CellHeight <= 0) return false;
  // A line's picture follows from its text and the columns its selection marks only with
  // the editor's own attributes (a handler, or a subclass that says so, may colour by
  // paragraph index or by anything else).
  if (OnGetLineAttr || HasCustomLineAttrs()) return false;
  const TSelection& was = Before.Selection;
  if (std::min({was.BegX, was.BegY, was.EndX, was.EndY, SelBegX, SelBegY, SelEndX, SelEndY}) < 0)
    return false;
  // The window shows Before: nothing drew on the text area since, the rows are where they
  // were in the same selection colours, and no invalid area holds pixels that still await
  // their repaint.
  if (Before.PaintStamp != FPaintStamp || Before.TopLine != TopLine || Before.LeftCol != LeftCol ||
      Before.VisibleLineCount != VisibleLineCount || Before.VisibleColCount != VisibleColCount ||
      Before.ColumnCapacity != ColumnCapacity || Before.SelForeColor != SelForeColor ||
      Before.SelBackColor != SelBackColor || PaintPending())
    return false;

  const TViewSnapshot now = SnapshotView();
  const int rows = VisibleLineCount + 1;  // the last one partly visible
  // What a row shows: its text (none below the end of the text) and the columns of it that
  // the selection marks, as GetLineAttrs marks them.
  struct TRowPicture {
    const std::string* Text = nullptr;
    TColumnSpan Selected;
    bool operator==(const TRowPicture& other) const {
      return (Text && other.Text ? *Text == *other.Text : Text == other.Text) && Selected == other.Selected;
    }
  };
  auto picture = [this](const TViewSnapshot& view, int row) {
    TRowPicture result;
    if (row >= static_cast<int>(view.Rows.size())) return result;
    result.Text = &view.Rows[static_cast<size_t>(row)];
    result.Selected = view.Selection.SelectedColumns(TopLine + row, static_cast<int>(result.Text->size()));
    return result;
  };
  // The band of rows, from the bottom up, that show what the row delta lines above or below
  // them showed.
  const int delta = now.VisualLines - Before.VisualLines;
  int first = rows, last = rows - 1;
  if (delta != 0 && std::abs(delta) < rows) {
    last = delta > 0 ? rows - 1 : rows - 1 + delta;
    first = last + 1;
    while (first - 1 >= std::max(delta, 0) && picture(now, first - 1) == picture(Before, first - 1 - delta))
      --first;
  }
  UpdateCaret(false);
  RECT uncovered{};
  if (first <= last) {
    const RECT area = Client->TextRect();
    // The band with the rows its pixels come from. What cannot be moved into the band (from
    // below the window's edge, or hidden) comes back as uncovered; the rows the band leaves
    // keep their pixels.
    const RECT rect{area.left, std::min(first, first - delta) * CellHeight, area.right,
                    std::min<LONG>((std::max(last, last - delta) + 1) * CellHeight, area.bottom)};
    ScrollDC(Canvas().Handle(), 0, delta * CellHeight, &rect, &rect, nullptr, &uncovered);
    ++FPaintStamp;
  }
  const TPaintPass pass(*this);
  for (int r = 0; r < rows; ++r) {
    const int top = r * CellHeight;
    const bool moved = r >= first && r <= last;
    const bool repaint = moved ? top < uncovered.bottom && top + CellHeight > uncovered.top
                               : !(picture(now, r) == picture(Before, r));
    if (repaint) PaintLine(TopLine + r, -1, -1);
  }
  UpdateCaret(true);
  return true;
}
