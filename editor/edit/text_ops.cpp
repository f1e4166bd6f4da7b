// Text operations: text offsets, selection ranges, block insert, delete and replace.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/edit/edit_undo.h"
#include "editor/edit/text_intake.h"
#include "editor/memo_ex.h"
#include "editor/text/line_breaks.h"
#include "editor/view/scroll_bar.h"
#include "platform/scope_guard.h"

namespace {

// A text cut into paragraphs at its CR LF pairs, added to Lines; what follows the last pair
// is one more paragraph unless it is empty. A lone CR or LF and NUL bytes stay inside their
// paragraph, so that the paragraphs followed by CR LF give the text back byte for byte.
void CutAtLineBreaks(std::string_view text, std::vector<std::string_view>& lines) {
  const char* const end = text.data() + text.size();
  const char* start = text.data();
  for (const char* p = FindLineBreak(start, end); p != end; p = FindLineBreak(p, end)) {
    if (p[0] == '\r' && p + 1 != end && p[1] == '\n') {
      lines.emplace_back(start, static_cast<size_t>(p - start));
      start = p += 2;
    } else {
      ++p;  // a lone CR or LF stays in its paragraph
    }
  }
  if (start != end) lines.emplace_back(start, static_cast<size_t>(end - start));
}

// Where the CR LF pairs of Text begin and end: the end of the first one and the start of
// the last one's successor (both npos when it holds none).
std::pair<size_t, size_t> OuterLineBreaks(std::string_view text) {
  const size_t first = text.find("\r\n");
  if (first == std::string_view::npos) return {first, first};
  return {first + 2, text.rfind("\r\n") + 2};
}

}  // namespace

// ---- offsets

int TCustomMemoEx::ParagraphAtOffset(int Offset) const { return FLines->ParagraphAtOffset(Offset); }

TCaretPos TCustomMemoEx::OffsetToCaret(int Offset) const {
  const TEditorStrings& lines = *FLines;
  if (lines.VisualLineCount() == 0) return TCaretPos{-1, -1};
  const int paragraph = ParagraphAtOffset(Offset);
  if (paragraph >= lines.Count()) {
    const int last = lines.VisualLineCount() - 1;
    return TCaretPos{static_cast<int>(lines.GetLineText(last).size()), last};
  }
  // Inside the paragraph the first visual line whose end reaches the column; a column of
  // -1 (between the previous paragraph's CR and LF) lands on its first line.
  return lines.ParagraphPosToCaret(paragraph, Offset - lines.ParagraphStartOffset(paragraph));
}

int TCustomMemoEx::CaretToOffset(int X, int Y) const {
  const TEditorStrings& lines = *FLines;
  if (Y > lines.VisualLineCount() - 1) return lines.GetTextLength();
  if (Y < 0) return -1;
  const TParagraphPos pos = lines.CaretToParagraphPos(X, Y);
  return lines.ParagraphStartOffset(pos.Paragraph) + pos.X;
}

int TCustomMemoEx::ClampToLineEnd(int X, int Y) const {
  if (!IsLineValid(Y)) return X;
  const int length = static_cast<int>(FLines->GetLineText(Y).size());
  if (length == 0) return 0;
  return std::min(X, length);
}

std::string TCustomMemoEx::TextRange(int From, int To) const {
  const TEditorStrings& lines = *FLines;
  const int length = lines.GetTextLength();
  From = std::clamp(From, 0, length);
  To = std::clamp(To, From, length);
  if (To == From) return std::string();
  if (To - From > length / 2) {
    // Most of the text: one pass over the store, then trimmed in place.
    std::string text = lines.GetTextStr();
    text.resize(static_cast<size_t>(To));
    text.erase(0, static_cast<size_t>(From));
    return text;
  }
  std::string text;
  text.reserve(static_cast<size_t>(To - From));
  int paragraph = ParagraphAtOffset(From - 1);  // the paragraph whose text or CR LF holds From
  int start = lines.ParagraphStartOffset(paragraph);
  for (; start < To && paragraph < lines.Count(); ++paragraph) {
    const std::string item = lines.Get(paragraph) + "\r\n";
    const int itemEnd = start + static_cast<int>(item.size());
    const int a = std::max(From, start), b = std::min(To, itemEnd);
    if (b > a) text.append(item, static_cast<size_t>(a - start), static_cast<size_t>(b - a));
    start = itemEnd;
  }
  return text;
}

// ---- the selection

std::string TCustomMemoEx::SelectedText() {
  if (!HasSelection) return std::string();
  if (!IsLineValid(SelBegY) || !IsLineValid(SelEndY)) {
    MessageBeep(0);
    return std::string();
  }
  const int b = ClampToLineEnd(SelBegX, SelBegY);
  const int e = ClampToLineEnd(SelEndX, SelEndY);
  if (b == e && SelBegY == SelEndY) return std::string();
  if (SelBegY == SelEndY) {
    const std::string line = FLines->GetLineText(SelBegY);
    const int from = std::max(b, 0);
    if (e <= from) return std::string();
    return line.substr(static_cast<size_t>(from), static_cast<size_t>(e - from));
  }
  return TextRange(CaretToOffset(b, SelBegY), CaretToOffset(e, SelEndY));
}

int TCustomMemoEx::SelectionLength() const {
  if (!HasSelection || !IsLineValid(SelBegY) || !IsLineValid(SelEndY)) return 0;
  return CaretToOffset(SelEndX, SelEndY) - CaretToOffset(SelBegX, SelBegY);
}

int TCustomMemoEx::SelectionStart() const {
  if (HasSelection) return CaretToOffset(ClampToLineEnd(SelBegX, SelBegY), SelBegY) + 1;
  return CaretToOffset(ClampToLineEnd(CaretX, CaretY), CaretY) + 1;
}

void TCustomMemoEx::SetSelectionStart(int S) {
  SetHasSelection(true);
  const TCaretPos begin = OffsetToCaret(S - 1);
  SetSelectionRange(begin.X, begin.Y, SelEndX, SelEndY);
  PlaceCaret(SelBegX, SelBegY);
  SetSelectionLength(0);
  CenterLineIfHidden(SelBegY);
}

void TCustomMemoEx::SetSelectionLength(int N) {
  SetHasSelection(N > 0);
  const TCaretPos end = OffsetToCaret(SelectionStart() + N - 1);
  SetSelectionEnd(end.X, end.Y);
  PlaceCaret(SelEndX, SelEndY);
  Invalidate();
}

void TCustomMemoEx::CenterLineIfHidden(int Y) {
  if (Y < TopLine || Y > LastVisibleLine) ScrollTo(LeftCol, std::max(CaretY - VisibleLineCount / 2, 0));
}

// ---- block edits

void TCustomMemoEx::ReplaceTextQuiet(int Offset, int Count, const std::string& Text) {
  TEditorStrings& lines = *FLines;
  const int length = lines.GetTextLength();
  const int from = std::clamp(Offset, 0, length);
  const int to = from + std::clamp(Count, 0, length - from);
  const int count = lines.Count();
  // The paragraphs whose text or CR LF holds From and To, with their CR LF: the edit stays
  // inside them, and the text around them keeps its paragraphs.
  const int first = ParagraphAtOffset(from - 1);
  int last = std::min(ParagraphAtOffset(to - 1), count - 1);
  const int start = lines.ParagraphStartOffset(first);
  // What the edit leaves of them is the first one's text before From, Text, and the last
  // one's after To (the paragraphs between go whole). Its paragraphs are those of its
  // three parts: the text up to Text's first CR LF pair and that after its last one are
  // put together here; the paragraphs between them are read from Text where it stands, so
  // that a block of megabytes is not copied.
  std::string front, back;
  std::string_view middle;
  const auto [firstBreakEnd, lastBreakEnd] = OuterLineBreaks(Text);
  if (first <= last) {
    const std::string firstItem = lines.Get(first) + "\r\n";
    const std::string lastItem = last == first ? firstItem : lines.Get(last) + "\r\n";
    const size_t tail = static_cast<size_t>(to - lines.ParagraphStartOffset(last));
    front.assign(firstItem, 0, static_cast<size_t>(from - start));
    back.assign(lastItem, tail);
  }
  if (firstBreakEnd == std::string::npos) {
    // No CR LF pair of its own: one run from the first paragraph's text to the last one's.
    front.append(Text).append(back);
    back.clear();
  } else {
    front.append(Text, 0, firstBreakEnd);
    middle = std::string_view(Text).substr(firstBreakEnd, lastBreakEnd - firstBreakEnd);
    back.insert(0, Text, lastBreakEnd);
  }
  std::string& ending = firstBreakEnd == std::string::npos ? front : back;  // where the edit's text ends
  const bool endsWithBreak = ending.empty() ? firstBreakEnd != std::string::npos : ending.ends_with("\r\n");
  if (!endsWithBreak && last + 1 < count) {
    // Only part of the last CR LF was deleted: what is left runs on into the next paragraph.
    ++last;
    ending += lines.Get(last) + "\r\n";
  }
  std::vector<std::string_view> replacement;
  replacement.reserve(Text.size() / 32 + 2);  // lines seldom are shorter
  CutAtLineBreaks(front, replacement);
  CutAtLineBreaks(middle, replacement);
  CutAtLineBreaks(back, replacement);

  const int oldCount = std::max(last - first + 1, 0);
  const int newCount = static_cast<int>(replacement.size());
  const int common = std::min(oldCount, newCount);
  THoldCount::TScope hold(FQuietHolds);
  for (int i = 0; i < common; ++i) {
    const std::string_view line = replacement[static_cast<size_t>(i)];
    if (lines.Get(first + i) != line) lines.Put(first + i, std::string(line));
  }
  if (newCount > common) {
    replacement.erase(replacement.begin(), replacement.begin() + common);
    lines.InsertParagraphs(first + common, replacement);
  }
  lines.DeleteParagraphs(first + newCount, oldCount - common);
}

void TCustomMemoEx::InsertTextAtCaret(std::string T) {
  if (T.empty()) return;
  UpdateCaret(false);
  BeginUpdate();
  auto end = Finally([this] {
    EndUpdate();
    UpdateCaret(true);
  });
  ExtendToCaret();
  // The record keeps the text and the edit reads it there: a pasted block of megabytes is
  // not copied. While an undo runs nothing is recorded, and the text stays here.
  const bool recorded = !UndoBuffer().Undoing;
  const std::string& text = recorded ? AddUndo<TInsertUndo>(this, std::move(T), CaretX, CaretY)->Text : T;
  const int position = CaretToOffset(CaretX, CaretY);
  if (text.find('\r') == std::string::npos) {
    int x = CaretX, y = CaretY;
    std::string line = FLines->GetLineText(y);
    if (static_cast<int>(line.size()) < x) {
      // A wrapped line cut again after its filling: the caret's paragraph column stands
      // further down the paragraph now. Padding here would add blanks no record knows.
      const TParagraphPos column = FLines->CaretToParagraphPos(x, y);
      if (column.X <= static_cast<int>(FLines->Get(column.Paragraph).size())) {
        const TCaretPos at = FLines->ParagraphPosToCaret(column.Paragraph, column.X);
        x = at.X, y = at.Y;
        line = FLines->GetLineText(y);
      }
    }
    if (static_cast<int>(line.size()) < x) line.resize(static_cast<size_t>(x), ' ');
    line.insert(static_cast<size_t>(x), text);
    FLines->PutLineTextQuiet(y, line);
  } else {
    ReplaceTextQuiet(position, 0, text);
  }
  const TCaretPos caret = OffsetToCaret(position + static_cast<int>(text.size()));
  PlaceCaret(caret.X, caret.Y);
  TextChanged();
}

void TCustomMemoEx::DeleteSelection() {
  if (!HasSelection) return;
  const std::string deleted = SelectedText();
  SetHasSelection(false);
  if (deleted.empty()) return;
  UpdateCaret(false);
  auto show = Finally([this] { UpdateCaret(true); });
  const int begin = ClampToLineEnd(SelBegX, SelBegY);
  const int position = CaretToOffset(begin, SelBegY);
  AddUndo<TDeleteSelectedUndo>(this, CaretX, CaretY, deleted, SelBlock, SelBegX, SelBegY, SelEndX, SelEndY,
                               position);
  if (SelBegY == SelEndY) {
    std::string line = FLines->GetLineText(SelBegY);
    line.erase(static_cast<size_t>(std::max(begin, 0)), deleted.size());
    FLines->PutLineTextQuiet(SelBegY, line);
  } else {
    ReplaceTextQuiet(position, static_cast<int>(deleted.size()), std::string());
  }
  const TCaretPos caret = OffsetToCaret(position);
  PlaceCaret(caret.X, caret.Y);
  TextChanged();
  UpdateMetrics(false, true);
  if (UpdateCount() == 0) Invalidate();
}

std::string TCustomMemoEx::NormalizeLineBreaks(std::string Text, UINT CodePage) {
  // A text that needs no change (a paste from this editor, for one) is given back as it is.
  TTextIntake how;
  how.NormalizeBreaks = true;
  how.CodePage = CodePage;
  std::string result;
  return TakeText(Text, how, result, true) ? result : Text;
}

void TCustomMemoEx::InsertTextBlock(std::string T) {
  InsertNormalizedBlock(NormalizeLineBreaks(std::move(T)));
}

void TCustomMemoEx::InsertNormalizedBlock(std::string T) {
  BeginUpdate();
  {
    auto end = Finally([this] { EndUpdate(); });
    if (OnTextInsert) OnTextInsert(this, T);
    DeleteSelection();
    InsertTextAtCaret(std::move(T));
  }
  VertScrollBar->SetValue(2, TopLine);
}

void TCustomMemoEx::ReplaceSelection(const std::string& T) {
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  BeginCompound();
  auto group = Finally([this] { EndCompound(); });
  DeleteSelection();
  if (T.empty()) return;
  InsertTextAtCaret(T);
  SetHasSelection(true);
  SetSelectionStart(1 + CaretToOffset(ClampToLineEnd(SelBegX, SelBegY), SelBegY));
  SetSelectionLength(static_cast<int>(T.size()));
}
