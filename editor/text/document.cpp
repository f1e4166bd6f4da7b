// The document layer's offsets, range text and replace (the tab columns are in
// text/tab_columns.cpp).
#include "editor/text/document.h"

#include <algorithm>

#include "editor/text/line_breaks.h"

// ---- offsets and positions

TCaretPos OffsetToCaret(const TEditorStrings& Lines, int Offset) {
  if (Lines.VisualLineCount() == 0) return TCaretPos{-1, -1};
  const int paragraph = Lines.ParagraphAtOffset(Offset);
  if (paragraph >= Lines.Count()) {
    const int last = Lines.VisualLineCount() - 1;
    return TCaretPos{static_cast<int>(Lines.GetLineText(last).size()), last};
  }
  // Inside the paragraph the first visual line whose end reaches the column; a column of
  // -1 (between the previous paragraph's CR and LF) lands on its first line.
  return Lines.ParagraphPosToCaret(paragraph, Offset - Lines.ParagraphStartOffset(paragraph));
}

int CaretToOffset(const TEditorStrings& Lines, int X, int Y) {
  if (Y > Lines.VisualLineCount() - 1) return Lines.GetTextLength();
  if (Y < 0) return -1;
  const TParagraphPos pos = Lines.CaretToParagraphPos(X, Y);
  return Lines.ParagraphStartOffset(pos.Paragraph) + pos.X;
}

int CaretToTextOffset(const TEditorStrings& Lines, int X, int Y) {
  if (Lines.Count() == 0) return 0;
  if (Y >= Lines.VisualLineCount()) {
    const int last = Lines.Count() - 1;
    return Lines.ParagraphStartOffset(last) + Lines.ParagraphLength(last);
  }
  const TLineView line = Lines.GetLineView(std::max(Y, 0));
  return Lines.ParagraphStartOffset(line.Paragraph) + line.LineStart +
         std::clamp(X, 0, static_cast<int>(line.Text.size()));
}

TCaretPos TextOffsetToCaret(const TEditorStrings& Lines, int Offset) {
  if (Lines.Count() == 0) return {0, 0};
  Offset = std::clamp(Offset, 0, Lines.GetTextLength() - 1);
  const TParagraphSpan at = ParagraphHolding(Lines, Offset);
  const int x = std::min(Offset - at.Start, at.Length);
  const TParagraph record = Lines.GetParagraph(at.Paragraph);
  // The last piece that starts at or before x: at a cut, the lower one.
  int lo = 0, hi = record.PieceCount - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (record.Pieces.StartOf(mid) <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  return {x - record.Pieces.StartOf(lo), record.FirstLine + lo};
}

TParagraphSpan ParagraphHolding(const TEditorStrings& Lines, int Offset) {
  int p = std::min(Lines.ParagraphAtOffset(Offset), Lines.Count() - 1);
  int start = Lines.ParagraphStartOffset(p);
  // ParagraphAtOffset counts the LF of a CR LF to the next paragraph; here it ends its own.
  if (start > Offset && p > 0) start = Lines.ParagraphStartOffset(--p);
  return {p, start, Lines.ParagraphLength(p)};
}

TTextPosition TextPositionOf(const TEditorStrings& Lines, int X, int Y) {
  if (Lines.Count() == 0) return {};
  if (Y >= Lines.VisualLineCount() && Lines.VisualLineCount() != Lines.Count()) {
    // A line below the end while some paragraph is wrapped: such a record stands for what
    // was added at the end of the text, so it points there.
    const int last = Lines.Count() - 1;
    const int column = Lines.ParagraphLength(last);
    return {Lines.ParagraphStartOffset(last) + column, column};
  }
  const TParagraphPos pos = Lines.CaretToParagraphPos(X, Y);
  return {Lines.ParagraphStartOffset(pos.Paragraph) + pos.X, pos.X};
}

// ---- range text

std::string TextRange(const TEditorStrings& Lines, int From, int To) {
  const int length = Lines.GetTextLength();
  From = std::clamp(From, 0, length);
  To = std::clamp(To, From, length);
  if (To == From) return std::string();
  if (To - From > length / 2) {
    // Most of the text: one pass over the store, then trimmed in place.
    std::string text = Lines.GetTextStr();
    text.resize(static_cast<size_t>(To));
    text.erase(0, static_cast<size_t>(From));
    return text;
  }
  std::string text;
  text.reserve(static_cast<size_t>(To - From));
  int paragraph = Lines.ParagraphAtOffset(From - 1);  // the paragraph whose text or CR LF holds From
  int start = Lines.ParagraphStartOffset(paragraph);
  for (; start < To && paragraph < Lines.Count(); ++paragraph) {
    // The part of the paragraph and its CR LF that the range holds, read where it lies.
    const TParagraphText body = Lines.GetParagraph(paragraph).Pieces.Text();
    const int length = static_cast<int>(body.Length());
    const int itemEnd = start + length + 2;
    const int a = std::max(From, start) - start, b = std::min(To, itemEnd) - start;
    if (a < length && b > a)
      body.AppendTo(text, static_cast<size_t>(a), static_cast<size_t>(std::min(b, length) - a));
    for (int i = std::max(a, length); i < b; ++i) text.push_back(i == length ? '\r' : '\n');
    start = itemEnd;
  }
  return text;
}

// ---- replace and its line-break cutting

void CutAtLineBreaks(std::string_view Text, std::vector<std::string_view>& Paragraphs) {
  const char* const end = Text.data() + Text.size();
  const char* start = Text.data();
  for (const char* p = FindLineBreak(start, end); p != end; p = FindLineBreak(p, end)) {
    if (p[0] == '\r' && p + 1 != end && p[1] == '\n') {
      Paragraphs.emplace_back(start, static_cast<size_t>(p - start));
      start = p += 2;
    } else {
      ++p;  // a lone CR or LF stays in its paragraph
    }
  }
  if (start != end) Paragraphs.emplace_back(start, static_cast<size_t>(end - start));
}

std::pair<size_t, size_t> OuterLineBreaks(std::string_view Text) {
  const size_t first = Text.find("\r\n");
  if (first == std::string_view::npos) return {first, first};
  return {first + 2, Text.rfind("\r\n") + 2};
}

namespace {
// Bytes From .. To-1 of paragraph Index followed by its CR LF, copied (only that part of a
// paragraph of megabytes).
std::string ItemPart(const TEditorStrings& Lines, int Index, size_t From, size_t To) {
  const TParagraphText body = Lines.GetParagraph(Index).Pieces.Text();
  const size_t length = body.Length();
  std::string part;
  part.reserve(To - From);
  if (From < length) body.AppendTo(part, From, std::min(To, length) - From);
  for (size_t i = std::max(From, length); i < To; ++i) part.push_back(i == length ? '\r' : '\n');
  return part;
}

// Whether paragraph Index is Line, read where it lies.
bool ParagraphIs(const TEditorStrings& Lines, int Index, std::string_view Line) {
  const TParagraphText body = Lines.GetParagraph(Index).Pieces.Text();
  return body.Length() == Line.size() && body.Holds(0, Line);
}
}  // namespace

void ReplaceText(TEditorStrings& Lines, int Offset, int Count, std::string_view Text) {
  const int length = Lines.GetTextLength();
  const int from = std::clamp(Offset, 0, length);
  const int to = from + std::clamp(Count, 0, length - from);
  const int count = Lines.Count();
  // The paragraphs whose text or CR LF holds From and To, with their CR LF: the edit stays
  // inside them, and the text around them keeps its paragraphs.
  const int first = Lines.ParagraphAtOffset(from - 1);
  int last = std::min(Lines.ParagraphAtOffset(to - 1), count - 1);
  const int start = Lines.ParagraphStartOffset(first);
  if (first == last && first < count && Text.find_first_of("\r\n") == std::string_view::npos) {
    // Inside one paragraph's text, with no line break to make or meet: its bytes are replaced
    // where they lie (what the Put below would give, without copying the paragraph).
    const TParagraph p = Lines.GetParagraph(first);
    const TParagraphText body = p.Pieces.Text();
    const int a = from - start, b = to - start;
    const bool breakMet = Text.empty() && a > 0 && b < static_cast<int>(body.Length()) &&
                          body[static_cast<size_t>(a - 1)] == '\r' && body[static_cast<size_t>(b)] == '\n';
    if (a >= 0 && b <= static_cast<int>(body.Length()) && !breakMet) {
      // The bytes replaced are compared where they lie, not copied (undoing a paste of
      // megabytes removes them with no memory of their size).
      if (static_cast<size_t>(b - a) != Text.size() || !body.Holds(static_cast<size_t>(a), Text))
        Lines.ReplaceInParagraph(first, a, b - a, Text);
      return;
    }
  }
  // What the edit leaves of them is the first one's text before From, Text, and the last
  // one's after To (the paragraphs between go whole). Its paragraphs are those of its
  // three parts: the text up to Text's first CR LF pair and that after its last one are
  // put together here; the paragraphs between them are read from Text where it stands, so
  // that a block of megabytes is not copied.
  std::string front, back;
  std::string_view middle;
  const auto [firstBreakEnd, lastBreakEnd] = OuterLineBreaks(Text);
  if (first <= last) {
    // Only the parts that stay are copied: what the edit removes of them is not.
    const size_t tail = static_cast<size_t>(to - Lines.ParagraphStartOffset(last));
    front = ItemPart(Lines, first, 0, static_cast<size_t>(from - start));
    back = ItemPart(Lines, last, tail, static_cast<size_t>(Lines.ParagraphLength(last)) + 2);
  }
  if (firstBreakEnd == std::string::npos) {
    // No CR LF pair of its own: one run from the first paragraph's text to the last one's.
    front.append(Text).append(back);
    back.clear();
  } else {
    front.append(Text, 0, firstBreakEnd);
    middle = Text.substr(firstBreakEnd, lastBreakEnd - firstBreakEnd);
    back.insert(0, Text.substr(lastBreakEnd));
  }
  std::string& ending = firstBreakEnd == std::string::npos ? front : back;  // where the edit's text ends
  const bool endsWithBreak = ending.empty() ? firstBreakEnd != std::string::npos : ending.ends_with("\r\n");
  if (!endsWithBreak && last + 1 < count) {
    // Only part of the last CR LF was deleted: what is left runs on into the next paragraph.
    ++last;
    ending += ItemPart(Lines, last, 0, static_cast<size_t>(Lines.ParagraphLength(last)) + 2);
  }
  // Room for every paragraph there can be (a CR LF pair ends all but the last of each part),
  // counted rather than guessed: for a paste of megabytes the list is the largest thing the
  // edit holds beside the store's own blocks.
  const auto feeds = [](std::string_view part) {
    return static_cast<size_t>(std::count(part.begin(), part.end(), '\n'));
  };
  std::vector<std::string_view> replacement;
  replacement.reserve(feeds(front) + feeds(middle) + feeds(back) + 3);
  CutAtLineBreaks(front, replacement);
  CutAtLineBreaks(middle, replacement);
  CutAtLineBreaks(back, replacement);

  // The paragraphs that stay at either end are not written; what is left is changed with
  // one Put, one insertion and one deletion at most, each of which changes the store or
  // fails without a change. A later step that fails takes the earlier ones back.
  const int oldCount = std::max(last - first + 1, 0);
  int newCount = static_cast<int>(replacement.size());
  const auto same = [&](int paragraph, std::string_view line) { return ParagraphIs(Lines, paragraph, line); };
  int head = 0;
  while (head < oldCount && head < newCount && same(first + head, replacement[static_cast<size_t>(head)]))
    ++head;
  int tail = 0;
  while (tail < oldCount - head && tail < newCount - head &&
         same(first + oldCount - 1 - tail, replacement[static_cast<size_t>(newCount - 1 - tail)]))
    ++tail;
  const int at = first + head;
  const int gone = oldCount - head - tail;
  newCount -= head + tail;
  replacement.resize(static_cast<size_t>(head + newCount));
  replacement.erase(replacement.begin(), replacement.begin() + head);
  if (newCount == 0) {
    Lines.DeleteParagraphs(at, gone);
    return;
  }
  if (gone == 0) {
    Lines.InsertParagraphs(at, replacement);
    return;
  }
  const std::string put(replacement.front());
  replacement.erase(replacement.begin());
  const int added = newCount - 1;
  const int capacity = Lines.Capacity();
  if (added > 0) Lines.InsertParagraphs(at + 1, replacement);
  try {
    Lines.Put(at, put);
  } catch (...) {
    Lines.DeleteParagraphs(at + 1, added);
    Lines.RollBackCapacity(capacity);
    throw;
  }
  // A deletion needs no memory: once the put is in, nothing can fail.
  Lines.DeleteParagraphs(at + newCount, gone - 1);
}

namespace {
// The paragraphs of an insertion: those made of the text before and after it at its two
// ends (Head, Tail), and between them the middle parts of the incoming text, as it gives
// them.
class TInsertedParagraphs : public TParagraphSource {
 public:
  TInsertedParagraphs(std::vector<std::string_view> Head, TIncomingText& Middle, size_t MiddleCount,
                      long long MiddleBytes, std::vector<std::string_view> Tail)
      : FHead(std::move(Head)),
        FTail(std::move(Tail)),
        FMiddle(Middle),
        FMiddleCount(MiddleCount),
        FMiddleBytes(MiddleBytes) {}
  size_t Count() const override { return FHead.size() + FMiddleCount + FTail.size(); }
  long long Bytes() const override {
    long long bytes = FMiddleBytes;
    for (std::string_view p : FHead) bytes += static_cast<long long>(p.size());
    for (std::string_view p : FTail) bytes += static_cast<long long>(p.size());
    return bytes;
  }
  std::string_view Next() override {
    const size_t i = FGiven++;
    if (i < FHead.size()) return FHead[i];
    if (i < FHead.size() + FMiddleCount) return FMiddle.NextPart();
    return FTail[i - FHead.size() - FMiddleCount];
  }
  void Release() override { FMiddle.ReleaseParts(); }

 private:
  std::vector<std::string_view> FHead, FTail;
  TIncomingText& FMiddle;
  size_t FMiddleCount;
  long long FMiddleBytes;
  size_t FGiven = 0;
};
}  // namespace

void InsertIncomingText(TEditorStrings& Lines, int Offset, TIncomingText& Incoming) {
  const int length = Lines.GetTextLength();
  const int from = std::clamp(Offset, 0, length);
  const int first = Lines.ParagraphAtOffset(from - 1);
  const int start = first < Lines.Count() ? Lines.ParagraphStartOffset(first) : 0;
  // Inside a paragraph's text or at its end, with a line break to bring: the first part
  // ends the paragraph's head, the last one starts its tail, and the parts between are whole
  // paragraphs. Anything else (no break, an empty store, between a CR and its LF) is
  // ReplaceText's, with the text put right first.
  if (Incoming.Unchanged() || Incoming.Breaks() == 0 || first >= Lines.Count() ||
      from - start > Lines.ParagraphLength(first)) {
    if (Incoming.Unchanged())
      ReplaceText(Lines, from, 0, Incoming.Source());
    else
      ReplaceText(Lines, from, 0, Incoming.Text());
    return;
  }
  const std::string paragraph = Lines.Get(first);
  const size_t at = static_cast<size_t>(from - start);
  std::string front = paragraph.substr(0, at);
  front.append(Incoming.NextPart()).append("\r\n");
  std::string back = Incoming.LastPart();
  back.append(paragraph, at).append("\r\n");
  std::vector<std::string_view> head, tail;
  CutAtLineBreaks(front, head);
  CutAtLineBreaks(back, tail);
  const size_t middleCount = Incoming.Breaks() - 1;
  const long long middleBytes = static_cast<long long>(Incoming.Length()) -
                                2LL * static_cast<long long>(Incoming.Breaks()) -
                                static_cast<long long>(front.size() - at - 2) -
                                static_cast<long long>(back.size() - (paragraph.size() - at) - 2);
  // As ReplaceText: the paragraph stays when the head or the tail gives it back, else it is
  // put with the head's first paragraph and the rest goes in after it.
  const auto same = [&](std::string_view line) { return line == paragraph; };
  if (same(head.front())) {
    head.erase(head.begin());
    TInsertedParagraphs rest(std::move(head), Incoming, middleCount, middleBytes, std::move(tail));
    Lines.InsertParagraphs(first + 1, rest);
    return;
  }
  if (same(tail.back())) {
    tail.pop_back();
    TInsertedParagraphs rest(std::move(head), Incoming, middleCount, middleBytes, std::move(tail));
    Lines.InsertParagraphs(first, rest);
    return;
  }
  const std::string put(head.front());
  head.erase(head.begin());
  TInsertedParagraphs rest(std::move(head), Incoming, middleCount, middleBytes, std::move(tail));
  const int added = static_cast<int>(rest.Count());
  const int capacity = Lines.Capacity();
  Lines.InsertParagraphs(first + 1, rest);
  try {
    Lines.Put(first, put);
  } catch (...) {
    Lines.DeleteParagraphs(first + 1, added);
    Lines.RollBackCapacity(capacity);
    throw;
  }
}

std::string NormalizeLineBreaks(std::string Text, const TLeadBytes* LeadBytes) {
  // A text that needs no change (a paste from this editor, for one) is given back as it is.
  TIntakeRules how;
  how.NormalizeBreaks = true;
  std::string result;
  return TakeText(Text, how, LeadBytes, result, true) ? result : Text;
}
