// The line store: paragraphs, their visual lines, notifications, files.
#include "editor/text/editor_strings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "editor/text/line_breaks.h"
#include "platform/scope_guard.h"
#include "platform/sysutils.h"

namespace {
[[noreturn]] void IndexError(int index) { throw EStringListError(FormatInt(SListIndexError, index)); }
}  // namespace

// ---- TPieces ----

std::string_view TPieces::operator[](int Index) const {
  const size_t from = Index == 0 ? 0 : FCuts[static_cast<size_t>(Index - 1)];
  const size_t to = Index == FCount - 1 ? FText.Length : FCuts[static_cast<size_t>(Index)];
  return FText.Run(from, to - from);
}

// ---- The editor's state as the store sees it ----

bool TEditorStrings::WordWrap() const { return Editor != nullptr && Editor->GetWordWrap(); }

int TEditorStrings::RightMargin() const { return Editor != nullptr ? Editor->GetRightMargin() : 80; }

int TEditorStrings::EditorUpdateCount() const {
  return Editor != nullptr ? Editor->GetUpdateCount() : FOwnHolds.Value();
}

THoldCount& TEditorStrings::QuietHolds() { return Editor != nullptr ? Editor->QuietHolds() : FOwnHolds; }

TEditorStrings::~TEditorStrings() { OnBeforeChange = nullptr; }

void TEditorStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) IndexError(Index);
}

// Every change that can lengthen the text passes here before it changes anything.
void TEditorStrings::CheckGrowth(long long Removed, long long Added) const {
  if (Added > Removed && FTextLength - Removed + Added > FTextLimit) throw ETextTooLong(FTextLimit);
}

void TEditorStrings::SetTextLimit(int Bytes) { FTextLimit = std::clamp(Bytes, 0, MaxTextLength); }

// ---- Blocks ----

void TEditorStrings::Report(const TSpan& Span) const {
  if (Watcher != nullptr && (Span.Removed != 0 || Span.Inserted != 0))
    Watcher->TextReplaced(Span.Offset, Span.Removed, Span.Inserted);
}

TEditorStrings::TSpan TEditorStrings::SpanOf(int Offset, std::string_view Old, std::string_view New) {
  return SpanOf(
      Offset,
      TTextView{Old.data(), static_cast<uint32_t>(Old.size()), Old.data(), static_cast<uint32_t>(Old.size())},
      0, Old.size(), New);
}

TEditorStrings::TSpan TEditorStrings::SpanOf(int Offset, const TTextView& Text, size_t From, size_t Count,
                                             std::string_view New) {
  const size_t shorter = std::min(Count, New.size());
  size_t head = 0;
  while (head < shorter && Text[From + head] == New[head]) ++head;
  size_t tail = 0;
  while (tail < shorter - head && Text[From + Count - 1 - tail] == New[New.size() - 1 - tail]) ++tail;
  return {Offset + static_cast<int>(head), static_cast<int>(Count - head - tail),
          static_cast<int>(New.size() - head - tail)};
}

const TBlockTree* TEditorStrings::Tree() const noexcept {
  if (!FTreeValid) {
    // Every change that adds blocks takes the tree's room first, so this needs no memory;
    // should it need some all the same and find none, the lookups walk.
    try {
      FTree.Build(FBlocks);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    FTreeValid = true;
  }
  return &FTree;
}

template <class Pred>
int TEditorStrings::SearchBlocks(Pred&& Keep, TBlockSums& Before) const {
  if (FTreeValid) return FTree.Search(Keep, Before);
  return SearchWithoutTree(Keep, Before);
}

// Kept out of the lookups' own code, which stays small (in a 32-bit build the walk inlined
// there costs every lookup a tenth more).
template <class Pred>
[[gnu::noinline]] int TEditorStrings::SearchWithoutTree(Pred&& Keep, TBlockSums& Before) const {
  if (const TBlockTree* tree = Tree()) return tree->Search(Keep, Before);
  // The same search as a walk over the blocks.
  Before = TBlockSums();
  int block = 0;
  for (const int count = static_cast<int>(FBlocks.size()); block < count; ++block) {
    const TBlockSums next = Before + SumsOf(FBlocks[static_cast<size_t>(block)]);
    if (!Keep(next)) break;
    Before = next;
  }
  return block;
}

void TEditorStrings::SetBlockLimits(int Paragraphs, int Bytes) {
  BlockParagraphs = std::max(Paragraphs, 1);
  BlockBytes = static_cast<uint32_t>(std::max(Bytes, 1));
}

size_t TEditorStrings::StorageBytes() const {
  size_t bytes = (FBlocks.capacity() - FBlocks.size()) * sizeof(TParagraphBlock) + FArena.StorageBytes() +
                 (FCuts.capacity() + FFillWrapped.capacity() + FFillCuts.capacity()) * sizeof(uint32_t);
  for (const TParagraphBlock& block : FBlocks) bytes += block.StorageBytes();
  return bytes;
}

void TEditorStrings::Restructured() {
  FTreeValid = false;
  FLast.Block = -1;
}

TEditorStrings::TPlace TEditorStrings::Find(int Index, bool ReadsText) const {
  // Lookups come in runs over nearby paragraphs (a line and its position, painting): the
  // block of the last one is tried first.
  if (FLast.Block >= 0 && Index >= FLast.Before.Paragraphs &&
      Index < FLast.Before.Paragraphs + FBlocks[static_cast<size_t>(FLast.Block)].Count())
    return {FLast.Block, Index - FLast.Before.Paragraphs, FLast.Before};
  TBlockSums before;
  const auto atOrBefore = [Index](const TBlockSums& sums) { return sums.Paragraphs <= Index; };
  const TBlockTree* const tree = !ReadsText ? nullptr : FTreeValid ? &FTree : Tree();
  const int block =
      tree != nullptr
          ? tree->SearchHinted(atOrBefore, before,
                               [Index](const TBlockHint& hint, const TBlockSums& at, const TBlockSums& own) {
                                 TParagraphBlock::PrefetchParagraphText(hint, own, Index - at.Paragraphs);
                               })
          : SearchBlocks(atOrBefore, before);
  FLast = {block, before};
  return {block, Index - before.Paragraphs, before};
}

TParagraph TEditorStrings::RecordAt(const TPlace& At) const {
  const TParagraphBlock& block = FBlocks[static_cast<size_t>(At.Block)];
  const TBlockParagraph info = block.Info(At.Local);
  TParagraph p;
  p.FirstLine = At.Before.Lines + info.FirstLine;
  p.PieceCount = info.PieceCount;
  p.Pieces = TPieces(block.TextOf(At.Local), info.Cuts, p.PieceCount);
  p.Data = block.Object(At.Local);
  return p;
}

void TEditorStrings::BlockChanged(int Block, const TBlockSums& Old) {
  TBlockSums delta = SumsOf(FBlocks[static_cast<size_t>(Block)]);
  delta -= Old;
  FCount += delta.Paragraphs;
  FVisualLineCount += delta.Lines;
  FTextLength += delta.Bytes + 2LL * delta.Paragraphs;
  if (FTreeValid) {
    FTree.Add(Block, delta);
    FTree.SetHint(Block, FBlocks[static_cast<size_t>(Block)].Hint());
  }
  FLast.Block = -1;
  RenewIndexesIfWasteful();
}

void TEditorStrings::RenewIndexesIfWasteful() noexcept {
  if (!FArena.Wasteful()) return;
  // Without the memory for the fresh chunk the indexes stay where they are until a later
  // change tries again; once begun, the renewal needs no more memory.
  try {
    FArena.BeginRenewal();
  } catch (const std::bad_alloc&) {
    return;
  }
  for (TParagraphBlock& block : FBlocks) block.RenewIndex();
  FArena.EndRenewal();
  if (FTreeValid)
    for (size_t b = 0; b < FBlocks.size(); ++b) FTree.SetHint(static_cast<int>(b), FBlocks[b].Hint());
}

void TEditorStrings::ReserveBlocks(size_t Extra) {
  const size_t need = FBlocks.size() + Extra;
  if (need > FBlocks.capacity()) FBlocks.reserve(std::max(need, FBlocks.capacity() + FBlocks.capacity() / 2));
  FTree.Reserve(FBlocks.capacity());
}

void TEditorStrings::Rebalance(int Block) noexcept {
  TParagraphBlock& block = FBlocks[static_cast<size_t>(Block)];
  const auto at = FBlocks.begin() + Block;
  if (block.Count() == 0) {
    FBlocks.erase(at);
    Restructured();
    return;
  }
  const int count = block.Count();
  if (count > 2 * BlockParagraphs || (count > 1 && block.Size() > 2 * BlockBytes)) {
    // Halves by paragraphs, or by bytes (a long paragraph ends up in a block of its own).
    int split = count / 2;
    if (count <= 2 * BlockParagraphs)
      split = std::clamp(block.ParagraphEndingAtOrAfter(block.Size() / 2), 1, count - 1);
    try {
      ReserveBlocks(1);
      TParagraphBlock tail;
      FBlocks[static_cast<size_t>(Block)].SplitInto(tail, split);
      FBlocks.insert(FBlocks.begin() + Block + 1, std::move(tail));
    } catch (const std::bad_alloc&) {
      return;  // the block stays whole
    }
    Restructured();
    Rebalance(Block + 1);
    Rebalance(Block);
    return;
  }
  // A small block joins a neighbour when both fit in one.
  if (count < BlockParagraphs / 8 && block.Size() < BlockBytes / 4) {
    for (int other : {Block + 1, Block - 1}) {
      if (other < 0 || other >= static_cast<int>(FBlocks.size())) continue;
      TParagraphBlock& first = FBlocks[static_cast<size_t>(std::min(Block, other))];
      TParagraphBlock& second = FBlocks[static_cast<size_t>(std::max(Block, other))];
      if (first.Count() + second.Count() > BlockParagraphs || first.Size() + second.Size() > BlockBytes)
        continue;
      try {
        first.Absorb(second);
      } catch (const std::bad_alloc&) {
        return;  // both stay as they are
      }
      FBlocks.erase(FBlocks.begin() + std::max(Block, other));
      Restructured();
      return;
    }
  }
}

// ---- String-list slots ----

std::string TEditorStrings::Get(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index, true);
  const TTextView text = FBlocks[static_cast<size_t>(at.Block)].TextOf(at.Local);
  std::string out;
  out.reserve(text.Length);
  text.AppendTo(out, 0, text.Length);
  return out;
}

void TEditorStrings::Put(int Index, const std::string& S) {
  AsHostChange([&] {
    CheckIndex(Index);
    CheckGrowth(ParagraphLength(Index), static_cast<long long>(S.size()));
    ReserveColumns(S);
    Changing();
    ReplaceParagraphText(Index, S);
    Changed();
  });
}

TObject* TEditorStrings::GetObject(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  return FBlocks[static_cast<size_t>(at.Block)].Object(at.Local);
}

void TEditorStrings::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  FBlocks[static_cast<size_t>(at.Block)].SetObject(at.Local, AObject);
}

int TEditorStrings::Add(const std::string& S) {
  int index = FCount;
  AsHostChange([&] { InsertParagraphText(index, S); });
  return index;
}

void TEditorStrings::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  AsHostChange([&] { InsertParagraphText(Index, S); });
}

// A line of a whole-text assignment: Add, with the paragraph made straight from the view.
void TEditorStrings::AddLine(std::string_view S) { InsertParagraphText(FCount, S); }

void TEditorStrings::AssignText(std::string_view Value) {
  // Every caller holds the editor's counter, so that adding a line notifies nobody; were it
  // not held, the lines are added one by one with their notifications.
  if (EditorUpdateCount() == 0) {
    TStrings::AssignText(Value);
    return;
  }
  // Every line break counts two bytes and a last line without one gets them: the text is
  // never shorter than Value.
  if (Value.size() > static_cast<size_t>(FTextLimit)) throw ETextTooLong(FTextLimit);
  BeginUpdate();
  auto endUpdate = Finally([this] { EndUpdate(); });
  // The new text is cut into blocks of its own first; only then is the old text let go (its
  // Clear, with the caret placed at the start), so that a text that finds no memory leaves
  // the old one in place.
  std::vector<TParagraphBlock> blocks;
  TTotals totals{0, 0, 0, 0};
  LoadLines(Value, blocks, totals);
  FTree.Reserve(blocks.size());
  if (FCount > 0) Changing();
  if (Editor != nullptr) Editor->MoveCaret(0, 0);
  const int oldLength = GetTextLength();
  FBlocks.swap(blocks);
  FCount = totals.Count;
  FCapacity = totals.Capacity;
  FVisualLineCount = totals.Lines;
  FTextLength = totals.TextLength;
  Restructured();
  // As a clear and a load: what pointed into the old text stays at the start.
  Report({0, oldLength, 0});
  Report({0, 0, GetTextLength()});
  if (!blocks.empty()) Changed();
}

void TEditorStrings::LoadLines(std::string_view Value, std::vector<TParagraphBlock>& Blocks,
                               TTotals& Totals) {
  auto release = Finally([this] { ReleaseCuts(); });
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<size_t>(BlockParagraphs));
  // Blocks of the default size seldom outnumber this (only with many empty lines); the
  // small blocks of the tests are left to grow.
  if (BlockBytes >= 1024) Blocks.reserve(Value.size() / BlockBytes + 1);
  int columns = Editor != nullptr ? Editor->GetColumnCapacity() : 0;
  const char* p = Value.data();
  const char* const end = p + Value.size();
  while (p != end) {
    // The lines of one block: as many as Add would put in it.
    lines.clear();
    uint32_t bytes = 0;
    while (p != end && static_cast<int>(lines.size()) < BlockParagraphs) {
      const char* lineEnd = FindLineBreak(p, end);
      const uint32_t length = static_cast<uint32_t>(lineEnd - p);
      if (!lines.empty() && bytes + length > BlockBytes) break;
      lines.emplace_back(p, length);
      bytes += length;
      p = lineEnd;
      if (p != end) {
        // CR LF is one break; a lone CR or LF is one; LF CR is two.
        if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
        ++p;
      }
    }
    // The new text replaces the whole of the old one: its own length is what counts.
    if (Totals.TextLength + bytes + 2LL * static_cast<long long>(lines.size()) > FTextLimit)
      throw ETextTooLong(FTextLimit);
    TParagraphBlock block(&FArena);
    FillBlock(block, lines.data(), lines.size(), bytes, columns, Totals);
    Blocks.push_back(std::move(block));
  }
  // The guess above is too high for a text of long paragraphs (the room is kept when there
  // is no memory for the smaller copy).
  try {
    Blocks.shrink_to_fit();
  } catch (const std::bad_alloc&) {
  }
}

int TEditorStrings::GrownCapacity(int Capacity) {
  return Capacity <= 256 ? Capacity + 64 : Capacity + Capacity / 4;
}

void TEditorStrings::FillBlock(TParagraphBlock& Block, const std::string_view* Lines, size_t N,
                               uint32_t Bytes, int& Columns, TTotals& Totals, bool Room) {
  // The cuts of every paragraph first, so that the block's index is allocated once.
  FFillWrapped.clear();
  FFillCuts.clear();
  TTotals totals = Totals;
  for (size_t i = 0; i < N; ++i) {
    const std::string_view text = Lines[i];
    if (totals.Count == totals.Capacity) totals.Capacity = GrownCapacity(totals.Capacity);
    const int length = static_cast<int>(text.size());
    if (Editor != nullptr && Columns < length) {
      Editor->SetColumnCapacity(length + 1);
      Columns = Editor->GetColumnCapacity();
    }
    CollectCuts(text, i);
    ++totals.Count;
    totals.Lines += 1 + static_cast<int>(FCuts.size());
    totals.TextLength += length + 2LL;
  }
  // A little room before and after the text, so that the first edits of a block move no
  // buffer.
  Block.Fill(Lines, N, Bytes, Room ? Bytes / 128 : 0, FFillWrapped.data(),
             static_cast<uint32_t>(FFillWrapped.size() / 2), FFillCuts.data(),
             static_cast<uint32_t>(FFillCuts.size()));
  Totals = totals;
}

void TEditorStrings::Delete(int Index) {
  CheckIndex(Index);
  AsHostChange([&] {
    Changing();
    EraseParagraph(Index);
    Changed();
  });
}

// Needs no memory: the block's erase needs none, Find does without the tree and the
// rebalance without memory leaves the blocks as they are.
void TEditorStrings::EraseParagraph(int Index) {
  TSpan span;
  if (Watcher != nullptr) span = {ParagraphStartOffset(Index), ParagraphLength(Index) + 2, 0};
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const TBlockSums old = SumsOf(block);
  block.Erase(at.Local);
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
  Report(span);
}

void TEditorStrings::Clear() {
  AsHostChange([&] { ClearNow(); });
}

void TEditorStrings::ClearNow() {
  if (FCount > 0) {
    Changing();
    const TSpan span{0, GetTextLength(), 0};
    FCount = 0;
    FVisualLineCount = 0;
    FTextLength = 0;
    FCapacity = 0;
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    Restructured();
    Report(span);
    Changed();
  }
  if (Editor != nullptr) Editor->MoveCaret(0, 0);
}

// Count * 2 plus the length of all pieces: kept up to date by every change of the text
// (the same value as summing every piece, without a walk over the paragraphs).
int TEditorStrings::GetTextLength() const { return static_cast<int>(FTextLength); }

std::string TEditorStrings::GetTextStr() const {
  const size_t length = static_cast<size_t>(GetTextLength());
  std::string text(length, '\0');
  char* out = text.data();
  char* const end = out + length;
  for (const TParagraphBlock& block : FBlocks) {
    if (static_cast<size_t>(end - out) < block.Size() + 2 * static_cast<size_t>(block.Count()))
      throw EAssertionFailed(SAssertionFailed);
    out = block.WriteText(out, end);
  }
  if (out != end) throw EAssertionFailed(SAssertionFailed);
  return text;
}
void TEditorStrings::SetTextStr(const std::string& Value) {
  // All or nothing by itself (the new text is made before the old one goes); the history
  // it clears cannot take it back.
  AsHostChange(
      [&] {
        {
          THoldCount::TScope hold(QuietHolds());
          TStrings::SetTextStr(Value);
        }
        if (EditorUpdateCount() == 0 && Editor != nullptr) {
          Editor->ClearUndo();
          Editor->LinesChanged();
          Editor->PlaceCaret(0, 0);
        }
      },
      false);
}

void TEditorStrings::SetParagraphs(const std::vector<std::string_view>& Paragraphs,
                                   const std::vector<TObject*>& Objects) {
  // The new paragraphs, with their objects, go in after the old ones, which then go (that
  // needs no memory but a little room for the block list, taken before anything else): a
  // failure before the end leaves the old text alone in the store.
  AsHostChange([&] {
    THoldCount::TScope hold(QuietHolds());
    const int old = FCount;
    InsertParagraphs(old, Paragraphs);
    try {
      for (size_t i = 0; i < Objects.size() && i < Paragraphs.size(); ++i)
        if (Objects[i] != nullptr) PutObject(old + static_cast<int>(i), Objects[i]);
      DeleteParagraphs(0, old);
    } catch (...) {
      for (int i = FCount - 1; i >= old; --i) EraseParagraph(i);  // (needs no memory)
      throw;
    }
  });
}


void TEditorStrings::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

// ---- Notifications ----

void TEditorStrings::Changed() {
  if (Editor == nullptr) return;
  if (Editor->IsLoading() || Editor->GetUpdateCount() != 0) return;
  Editor->LinesChanged();
  Editor->FireChange(this);
}

void TEditorStrings::Changing() {
  if (EditorUpdateCount() == 0 && OnBeforeChange) OnBeforeChange(this);
}

// ---- Files ----

void TEditorStrings::LoadFromFile(const std::string& FileName) {
  {
    THoldCount::TScope hold(QuietHolds());
    TStrings::LoadFromFile(FileName);
    if (OnAfterLoad) OnAfterLoad(Editor != nullptr ? Editor->AsSender() : nullptr);
  }
  Changed();
}

void TEditorStrings::SaveToFile(const std::string& FileName) {
  if (OnBeforeSave) OnBeforeSave(Editor != nullptr ? Editor->AsSender() : nullptr);
  TStrings::SaveToFile(FileName);
}

// ---- Visual lines ----

TLineLocation TEditorStrings::LocateLine(int Line) const { return LocateLine(Line, false); }

TLineLocation TEditorStrings::LocateLine(int Line, bool ReadsText) const {
  if (!WordWrap() || FVisualLineCount == FCount) {
    // Every paragraph is one visual line. A line past the end maps to the last paragraph;
    // a negative line, like any line of an empty store, is not found.
    if (Line < 0 || FCount == 0) return {-1, -1};
    return {std::min(Line, FCount - 1), 0};
  }
  if (Line < 0 || Line >= FVisualLineCount) return {-1, -1};
  // A line read and then put (an edit) is looked up twice in a row.
  if (FLast.Block >= 0 && Line == FLast.Line) return FLast.At;
  if (FLast.Block < 0 || Line < FLast.Before.Lines ||
      Line >= FLast.Before.Lines + FBlocks[static_cast<size_t>(FLast.Block)].Lines()) {
    TBlockSums before;
    const auto atOrBefore = [Line](const TBlockSums& sums) { return sums.Lines <= Line; };
    int block;
    const TBlockTree* const tree = !ReadsText ? nullptr : FTreeValid ? &FTree : Tree();
    if (tree != nullptr) {
      block = tree->SearchHinted(atOrBefore, before,
                                 [Line](const TBlockHint& hint, const TBlockSums& at, const TBlockSums& own) {
                                   TParagraphBlock::PrefetchLineText(hint, own, Line - at.Lines);
                                 });
    } else {
      // A lookup alone reads the block soon enough: the hint would not save a wait.
      block = SearchBlocks(atOrBefore, before);
      FBlocks[static_cast<size_t>(block)].PrefetchLine(Line - before.Lines);
    }
    FLast = {block, before};
  }
  const TBlockLine at = FBlocks[static_cast<size_t>(FLast.Block)].Locate(Line - FLast.Before.Lines);
  FLast.Line = Line;
  FLast.At = {FLast.Before.Paragraphs + at.Paragraph, at.Piece};
  return FLast.At;
}

std::string TEditorStrings::GetLineText(int Line) const {
  if (WordWrap() && FVisualLineCount != FCount) {
    TLineLocation at = LocateLine(Line, true);
    if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
    return std::string(RecordAt(Find(at.Paragraph)).Pieces[at.Piece]);
  }
  return Get(Line);
}

namespace {
// Characters of the pieces before piece Piece of a paragraph.
int LengthBefore(const TParagraph& p, int Piece) { return p.Pieces.StartOf(Piece); }
}  // namespace

TParagraphOfLine TEditorStrings::GetParagraphOfLine(int Line) const {
  TLineLocation at = LocateLine(Line);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
  const TParagraph p = RecordAt(Find(at.Paragraph));
  return {at.Paragraph, p.Pieces.Join(), LengthBefore(p, at.Piece)};
}

TLineView TEditorStrings::GetLineView(int Line) const {
  if (Line < 0 || Line >= FVisualLineCount) IndexError(Line);
  const TLineLocation at = LocateLine(Line, true);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
  const TParagraph p = RecordAt(Find(at.Paragraph));
  const std::string_view line = p.Pieces[at.Piece];
  return {at.Paragraph, LengthBefore(p, at.Piece), line, p.Pieces};
}

TParagraph TEditorStrings::GetParagraph(int Index) const {
  CheckIndex(Index);
  return RecordAt(Find(Index));
}

// An internal helper; range-checked all the same, as Get is.
std::string TEditorStrings::GetParagraphText(int Index) const { return Get(Index); }

int TEditorStrings::PieceCount(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  return FBlocks[static_cast<size_t>(at.Block)].PieceCount(at.Local);
}

int TEditorStrings::ParagraphLength(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  const TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  return static_cast<int>(block.End(at.Local) - block.Start(at.Local));
}

int TEditorStrings::ParagraphFirstLine(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  return at.Before.Lines + FBlocks[static_cast<size_t>(at.Block)].FirstLine(at.Local);
}

int TEditorStrings::ParagraphAtOffset(int Offset) const {
  // The end offset of paragraph i (before its CR LF) is its text bytes so far plus 2 * i.
  TBlockSums before;
  const int blockIndex = SearchBlocks(
      [Offset](const TBlockSums& sums) { return sums.Bytes + 2LL * sums.Paragraphs - 2 < Offset; }, before);
  if (blockIndex >= static_cast<int>(FBlocks.size())) return FCount;
  const TParagraphBlock& block = FBlocks[static_cast<size_t>(blockIndex)];
  int lo = 0, hi = block.Count() - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (before.Bytes + block.End(mid) + 2LL * (before.Paragraphs + mid) >= Offset)
      hi = mid;
    else
      lo = mid + 1;
  }
  return before.Paragraphs + lo;
}

TParagraphPos TEditorStrings::CaretToParagraphPos(int X, int Y) const {
  TLineLocation at = LocateLine(Y);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Y);
  return {at.Paragraph, X + LengthBefore(RecordAt(Find(at.Paragraph)), at.Piece)};
}

TCaretPos TEditorStrings::ParagraphPosToCaret(int Paragraph, int PX) const {
  if (FCount == 0) return {0, 0};
  // The walk from paragraph P adds up characters only: the position is the first paragraph
  // from P on whose text ends at or after the text bytes before P plus PX.
  const long long totalBytes = FTextLength - 2LL * FCount;
  TPlace at{0, 0, {}};
  long long target = 0;
  bool found = false;
  if (Paragraph < FCount) {
    at = Find(std::max(Paragraph, 0));
    const TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
    target = at.Before.Bytes + block.Start(at.Local) + static_cast<long long>(PX);
    found = target <= at.Before.Bytes + block.End(at.Local);
    if (!found && target <= at.Before.Bytes + block.Size()) {
      at.Local = block.ParagraphEndingAtOrAfter(static_cast<uint32_t>(target - at.Before.Bytes), at.Local);
      found = true;
    } else if (!found && target <= totalBytes) {
      TBlockSums before;
      const int b = SearchBlocks([target](const TBlockSums& sums) { return sums.Bytes < target; }, before);
      const int k = FBlocks[static_cast<size_t>(b)].ParagraphEndingAtOrAfter(
          static_cast<uint32_t>(target - before.Bytes));
      at = {b, k, before};
      found = true;
    }
  }
  if (!found) {
    const TParagraph last = RecordAt(Find(FCount - 1));
    return {static_cast<int>(last.Pieces[last.PieceCount - 1].size()), FVisualLineCount - 1};
  }
  const TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const long long rest = target - (at.Before.Bytes + block.Start(at.Local));
  const TBlockParagraph info = block.Info(at.Local);
  const int pieces = info.PieceCount;
  const TCutsView cuts = info.Cuts;
  // The first piece that ends at or after the position (a position at a cut ends the upper piece).
  int j = 0;
  if (rest > 0) j = FirstCutAtOrAfter(cuts, pieces - 1, static_cast<uint32_t>(rest));
  const long long pieceStart = j == 0 ? 0 : cuts[j - 1];
  return {static_cast<int>(rest - pieceStart), at.Before.Lines + info.FirstLine + j};
}

int TEditorStrings::ParagraphStartOffset(int N) const {
  // N is taken within 0 .. Count (N = Count is the end of the text).
  N = std::clamp(N, 0, FCount);
  if (N == FCount) return GetTextLength();
  const TPlace at = Find(N);
  return static_cast<int>(at.Before.Bytes + FBlocks[static_cast<size_t>(at.Block)].Start(at.Local) + 2LL * N);
}

// ---- Changes ----

void TEditorStrings::InsertParagraph(int Index, const std::string& S) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  InsertParagraphText(Index, S);
}

void TEditorStrings::CollectCuts(std::string_view Text, size_t Paragraph) {
  CutText(Text);
  if (FCuts.empty()) return;
  FFillWrapped.push_back(static_cast<uint32_t>(Paragraph));
  FFillWrapped.push_back(static_cast<uint32_t>(FFillCuts.size()));
  FFillCuts.insert(FFillCuts.end(), FCuts.begin(), FCuts.end());
}

void TEditorStrings::ReleaseCuts() {
  for (std::vector<uint32_t>* scratch : {&FCuts, &FFillWrapped, &FFillCuts})
    if (scratch->capacity() > 4096) *scratch = std::vector<uint32_t>();
}

void TEditorStrings::CutText(std::string_view Text) {
  const int margin = RightMargin();
  FCuts.clear();
  if (!WordWrap() || margin < 0 || Text.size() <= static_cast<size_t>(margin)) return;
  ScanCuts(Text, static_cast<size_t>(margin));
  FCuts.pop_back();  // the end of the last piece is the paragraph's end
}

template <class F>
void TEditorStrings::AppendParagraphText(std::string_view S, F&& BeforeCommit) {
  CheckGrowth(0, static_cast<long long>(S.size()) + 2);
  auto release = Finally([this] { ReleaseCuts(); });
  ReserveColumns(S.size());
  CutText(S);
  const int cuts = static_cast<int>(FCuts.size());
  // At the end: the last block takes it while it has room; a bulk load fills each block
  // in one allocation and trims it when the next one starts. Either way the room is taken
  // first, so that the append below needs no memory.
  const bool fresh = FBlocks.empty() || FBlocks.back().Count() >= BlockParagraphs ||
                     FBlocks.back().Size() + S.size() > BlockBytes;
  TParagraphBlock block(&FArena);
  if (fresh) {
    ReserveBlocks(1);
    block.Append(S, FCuts.data(), cuts, BlockBytes);
  } else {
    FBlocks.back().PrepareAppend(static_cast<uint32_t>(S.size()), cuts, BlockBytes);
  }
  BeforeCommit();
  if (FCount == FCapacity) GrowItems();
  if (fresh) {
    if (!FBlocks.empty()) FBlocks.back().ShrinkToFit();
    FBlocks.push_back(std::move(block));
    Restructured();
    BlockChanged(static_cast<int>(FBlocks.size()) - 1, TBlockSums());
  } else {
    const int last = static_cast<int>(FBlocks.size()) - 1;
    const TBlockSums old = SumsOf(FBlocks.back());
    FBlocks.back().Append(S, FCuts.data(), cuts, BlockBytes);
    BlockChanged(last, old);
  }
  const int added = static_cast<int>(S.size()) + 2;
  Report({static_cast<int>(FTextLength) - added, 0, added});
}

void TEditorStrings::InsertParagraphText(int Index, std::string_view S, bool Notify) {
  CheckGrowth(0, static_cast<long long>(S.size()) + 2);
  if (Notify) Changing();
  if (Index == FCount) {
    AppendParagraphText(S, [] {});
  } else {
    TSpan span;
    if (Watcher != nullptr) span = {ParagraphStartOffset(Index), 0, static_cast<int>(S.size()) + 2};
    auto release = Finally([this] { ReleaseCuts(); });
    ReserveColumns(S.size());
    CutText(S);
    TPlace at = Find(Index);
    // Before a block's first paragraph the end of the block before it takes the new one
    // when that holds less text: adding at a block's end moves none of its text.
    if (at.Local == 0 && at.Block > 0 &&
        FBlocks[static_cast<size_t>(at.Block) - 1].Size() <= FBlocks[static_cast<size_t>(at.Block)].Size()) {
      --at.Block;
      at.Local = FBlocks[static_cast<size_t>(at.Block)].Count();
    }
    TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
    const TBlockSums old = SumsOf(block);
    block.Insert(at.Local, S, FCuts.data(), static_cast<int>(FCuts.size()));
    if (FCount == FCapacity) GrowItems();
    BlockChanged(at.Block, old);
    Rebalance(at.Block);
    Report(span);
  }
  if (Notify) Changed();
}

// Below a sixteenth of a block's paragraphs an insert or delete goes paragraph by
// paragraph: it stays in its block, where a bulk one would split that block.
size_t TEditorStrings::BulkParagraphs() const {
  return static_cast<size_t>(std::max(BlockParagraphs / 16, 1));
}

namespace {
// A list of views as a paragraph source.
class TViewList : public TParagraphSource {
 public:
  explicit TViewList(const std::vector<std::string_view>& Views) : FViews(Views) {}
  size_t Count() const override { return FViews.size(); }
  long long Bytes() const override {
    long long bytes = 0;
    for (std::string_view p : FViews) bytes += static_cast<long long>(p.size());
    return bytes;
  }
  std::string_view Next() override { return FViews[FNext++]; }

 private:
  const std::vector<std::string_view>& FViews;
  size_t FNext = 0;
};
}  // namespace

void TEditorStrings::InsertParagraphs(int Index, const std::vector<std::string_view>& Paragraphs) {
  TViewList list(Paragraphs);
  InsertParagraphs(Index, list);
}

void TEditorStrings::InsertParagraphs(int Index, TParagraphSource& Paragraphs) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  const size_t n = Paragraphs.Count();
  if (n == 0) return;
  const long long inserted = Paragraphs.Bytes() + 2LL * static_cast<long long>(n);
  CheckGrowth(0, inserted);
  if (n < BulkParagraphs()) {
    Changing();
    // One by one; when one finds no memory, those already in go again (erasing needs none).
    const int capacity = FCapacity;
    size_t done = 0;
    try {
      for (; done < n; ++done) InsertParagraphText(Index + static_cast<int>(done), Paragraphs.Next(), false);
    } catch (...) {
      while (done > 0) EraseParagraph(Index + static_cast<int>(--done));
      FCapacity = capacity;
      throw;
    }
    Changed();
    return;
  }
  Changing();
  TSpan span;
  if (Watcher != nullptr) span = {ParagraphStartOffset(Index), 0, static_cast<int>(inserted)};
  // Blocks filled as a load fills them, apart from the store; then the block that holds
  // Index is split there and they go in between (room for both taken first).
  std::vector<TParagraphBlock> added;
  TTotals totals{FCount, FCapacity, 0, 0};
  {
    auto release = Finally([this] { ReleaseCuts(); });
    int columns = Editor != nullptr ? Editor->GetColumnCapacity() : 0;
    std::vector<std::string_view> lines;
    lines.reserve(std::min(n, static_cast<size_t>(BlockParagraphs)));
    // The paragraph taken that did not fit into the block before.
    std::string_view next;
    bool waiting = false;
    size_t taken = 0;
    while (taken < n || waiting) {
      lines.clear();
      uint32_t bytes = 0;
      while (lines.size() < static_cast<size_t>(BlockParagraphs)) {
        if (!waiting) {
          if (taken == n) break;
          next = Paragraphs.Next();
          ++taken;
          waiting = true;
        }
        const uint32_t length = static_cast<uint32_t>(next.size());
        if (!lines.empty() && bytes + length > BlockBytes) break;
        lines.push_back(next);
        bytes += length;
        waiting = false;
      }
      TParagraphBlock block(&FArena);
      // No room: a large paste is mostly left as it is, and the first edit of a block
      // makes its room then (a pasted 50 MB holds 0.8 MB less).
      FillBlock(block, lines.data(), lines.size(), bytes, columns, totals, false);
      added.push_back(std::move(block));
      Paragraphs.Release();
    }
  }
  ReserveBlocks(added.size() + 1);
  size_t at = FBlocks.size();
  if (Index < FCount) {
    const TPlace place = Find(Index);
    at = static_cast<size_t>(place.Block);
    if (place.Local > 0) {
      TParagraphBlock tail;
      FBlocks[at].SplitInto(tail, place.Local);
      // From here on nothing needs memory.
      FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(at) + 1, std::move(tail));
      ++at;
    }
  }
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  FCount = totals.Count;
  FCapacity = totals.Capacity;
  FVisualLineCount += totals.Lines;
  FTextLength += totals.TextLength;
  Restructured();
  // A small block left at either seam joins its neighbour.
  const size_t after = at + added.size();
  if (after < FBlocks.size()) Rebalance(static_cast<int>(after));
  if (at > 0) Rebalance(static_cast<int>(at) - 1);
  RenewIndexesIfWasteful();
  Report(span);
  Changed();
}

void TEditorStrings::DeleteParagraphs(int Index, int Count) {
  if (Count <= 0) return;
  CheckIndex(Index);
  CheckIndex(Index + Count - 1);
  Changing();
  if (static_cast<size_t>(Count) < BulkParagraphs()) {
    for (int i = Index + Count - 1; i >= Index; --i) EraseParagraph(i);
    Changed();
    return;
  }
  TSpan span;
  if (Watcher != nullptr)
    span = {ParagraphStartOffset(Index), ParagraphStartOffset(Index + Count) - ParagraphStartOffset(Index),
            0};
  // Whole blocks in the range go; the blocks at its two ends lose their part of it where it
  // lies. Nothing here needs memory, so a deletion (an undone paste among them) never fails.
  const TPlace first = Find(Index);
  size_t from = static_cast<size_t>(first.Block), to = from;  // the blocks that go whole
  int local = first.Local;
  TBlockSums removed;
  for (int left = Count; left > 0; local = 0) {
    const size_t b = to;
    TParagraphBlock& block = FBlocks[b];
    const int n = std::min(left, block.Count() - local);
    left -= n;
    if (local == 0 && n == block.Count()) {
      removed += SumsOf(block);
      ++to;
      continue;
    }
    const TBlockSums old = SumsOf(block);
    block.EraseRange(local, n);
    TBlockSums gone = old;
    gone -= SumsOf(block);
    removed += gone;
    // A block that keeps paragraphs before the range stays before the blocks that go.
    if (from == b) from = to = b + 1;
  }
  FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(from),
                FBlocks.begin() + static_cast<std::ptrdiff_t>(to));
  FCount -= removed.Paragraphs;
  FVisualLineCount -= removed.Lines;
  FTextLength -= removed.Bytes + 2LL * removed.Paragraphs;
  Restructured();
  if (from < FBlocks.size()) Rebalance(static_cast<int>(from));
  if (from > 0) Rebalance(static_cast<int>(from) - 1);
  RenewIndexesIfWasteful();
  Report(span);
  Changed();
}

void TEditorStrings::ReplaceParagraph(int Index, const std::string& S) {
  CheckIndex(Index);
  ReplaceParagraphText(Index, S);
}

void TEditorStrings::ReplaceParagraphText(int Index, std::string_view S) {
  auto release = Finally([this] { ReleaseCuts(); });
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const std::string_view before = block.Text(at.Local);
  CheckGrowth(static_cast<long long>(before.size()), static_cast<long long>(S.size()));
  const TBlockSums old = SumsOf(block);
  TSpan span;
  if (Watcher != nullptr) span = SpanOf(ParagraphStartOffset(Index), before, S);
  CutText(S);
  block.Set(at.Local, S, FCuts.data(), static_cast<int>(FCuts.size()));
  block.SetObject(at.Local, nullptr);  // replacing a paragraph drops its object
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
  Report(span);
}

// No text moves: the block takes a new end at the cut, and the cuts of both parts are found
// from the cut on (the head's last pieces, the tail's first ones until they meet the old
// cuts again). The block stays whole: two long paragraphs in one block cost an edit no more
// than the one they were.
void TEditorStrings::SplitParagraph(int Index, int At) {
  CheckIndex(Index);
  CheckGrowth(0, 2);  // the new line break
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const std::string_view text = block.Text(at.Local);
  const size_t cut = std::min(static_cast<size_t>(std::max(At, 0)), text.size());
  Changing();
  TSpan span;
  if (Watcher != nullptr) span = {ParagraphStartOffset(Index) + static_cast<int>(cut), 0, 2};
  auto release = Finally([this] { ReleaseCuts(); });
  // As inserting the tail and putting the head would reserve them.
  ReserveColumns(text.size() - cut);
  ReserveColumns(cut);
  const uint32_t* cuts = block.CutsOf(at.Local).Cuts;
  const int count = block.PieceCount(at.Local) - 1;
  CutAfterEdit(text, cuts, count, {cut, text.size() - cut, {}}, FCuts);
  CutAfterEdit(text, cuts, count, {0, cut, {}}, FFillCuts);
  const TBlockSums old = SumsOf(block);
  block.Split(at.Local, static_cast<uint32_t>(cut), FCuts.data(), static_cast<int>(FCuts.size()),
              FFillCuts.data(), static_cast<int>(FFillCuts.size()));
  // From here on nothing needs memory.
  if (FCount == FCapacity) GrowItems();
  BlockChanged(at.Block, old);
  Report(span);
  Changed();
}

// Two paragraphs of one block are joined where they lie, their cuts found again from the
// first one's last pieces on; across blocks the second one's text moves to the first.
void TEditorStrings::JoinWithNext(int Index) {
  CheckIndex(Index);
  CheckIndex(Index + 1);
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  if (at.Local + 1 >= block.Count()) {
    const std::string joined = Get(Index) + Get(Index + 1);
    ReserveColumns(joined.size());
    Changing();
    // The replace may fail and changes nothing then; the erase needs no memory.
    ReplaceParagraphText(Index, joined);
    EraseParagraph(Index + 1);
    Changed();
    return;
  }
  const std::string_view both = block.Text(at.Local, 2);  // side by side in the block
  const std::string_view first = both.substr(0, block.End(at.Local) - block.Start(at.Local));
  ReserveColumns(both.size());
  Changing();
  TSpan span;
  if (Watcher != nullptr) span = {ParagraphStartOffset(Index) + static_cast<int>(first.size()), 2, 0};
  auto release = Finally([this] { ReleaseCuts(); });
  // The cuts of both in the joined text: from the second one's second piece on, its pieces
  // are cut as they will be in the joined one (its first piece is not: at margin 0 a first
  // piece is cut by a rule of its own), so the re-cut may meet them there.
  const uint32_t* firstCuts = block.CutsOf(at.Local).Cuts;
  const uint32_t* secondCuts = block.CutsOf(at.Local + 1).Cuts;
  const int firstCount = block.PieceCount(at.Local) - 1, secondCount = block.PieceCount(at.Local + 1) - 1;
  const uint32_t boundary = static_cast<uint32_t>(first.size());
  FFillCuts.assign(firstCuts, firstCuts + firstCount);
  for (int j = 0; j < secondCount; ++j) FFillCuts.push_back(secondCuts[j] + boundary);
  CutAfterEdit(both, FFillCuts.data(), static_cast<int>(FFillCuts.size()), {first.size(), 0, {}}, FCuts);
  const TBlockSums old = SumsOf(block);
  block.Join(at.Local, FCuts.data(), static_cast<int>(FCuts.size()));
  // From here on nothing needs memory.
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
  Report(span);
  Changed();
}

void TEditorStrings::PutLineText(int Line, const std::string& S) {
  PutLineTextThen(Line, S, [] {});
}

template <class F>
void TEditorStrings::PutLineTextThen(int Line, const std::string& S, F&& BeforeCommit) {
  if (!WordWrap()) {
    // Put, with the step before its change.
    CheckIndex(Line);
    CheckGrowth(ParagraphLength(Line), static_cast<long long>(S.size()));
    ReserveColumns(S);
    Changing();
    auto release = Finally([this] { ReleaseCuts(); });
    const TPlace at = Find(Line);
    TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
    CutText(S);
    block.PrepareSet(at.Local, static_cast<uint32_t>(S.size()), static_cast<int>(FCuts.size()));
    BeforeCommit();
    ReplaceParagraphText(Line, S);
    FLastRewritten = {Line, 0, 0};
    Changed();
    return;
  }
  // A line that does not exist is an index error, also where LocateLine maps a line past
  // the end to the last paragraph (no paragraph wrapped): nothing is overwritten then.
  if (Line < 0 || Line >= FVisualLineCount) IndexError(Line);
  TLineLocation location = LocateLine(Line);
  if (location.Paragraph < 0 || location.Piece < 0) IndexError(Line);
  const TPlace at = Find(location.Paragraph);
  // The text the edit reads and moves comes into the cache while the new text is made.
  FBlocks[static_cast<size_t>(at.Block)].PrefetchEdit(at.Local);
  const TParagraph p = RecordAt(at);
  const std::string_view piece = p.Pieces[location.Piece];
  CheckGrowth(static_cast<long long>(piece.size()), static_cast<long long>(S.size()));
  Changing();
  ReserveColumns(S);
  // The paragraph with the piece replaced, cut again.
  EditWhereItLies(at, location.Paragraph, p, static_cast<size_t>(p.Pieces.StartOf(location.Piece)),
                  piece.size(), S, BeforeCommit);
  Changed();
}

template <class F>
void TEditorStrings::EditWhereItLies(const TPlace& At, int Paragraph, const TParagraph& P, size_t From,
                                     size_t Removed, std::string_view S, F&& BeforeCommit) {
  // The bytes replaced where they lie, and the cuts found again from the edit on.
  TParagraphBlock& block = FBlocks[static_cast<size_t>(At.Block)];
  const TTextView text = block.TextOf(At.Local);
  TSpan span;
  if (Watcher != nullptr)
    span = SpanOf(ParagraphStartOffset(Paragraph) + static_cast<int>(From), text, From, Removed, S);
  const TBlockSums old = SumsOf(block);
  auto release = Finally([this] { ReleaseCuts(); });
  const TRecut recut =
      CutWindowAfterEdit(text, block.CutsOf(At.Local), P.PieceCount - 1, {From, Removed, S}, FCuts);
  const TCutChange cuts{static_cast<uint32_t>(recut.Keep),
                        static_cast<uint32_t>(recut.OldEnd),
                        FCuts.data(),
                        static_cast<uint32_t>(FCuts.size()),
                        recut.Shift,
                        P.PieceCount == 1 && FCuts.empty()};
  const uint32_t removed = static_cast<uint32_t>(Removed);
  block.PrepareReplace(At.Local, removed, static_cast<uint32_t>(S.size()), cuts);
  BeforeCommit();
  // From here on nothing needs memory.
  block.Replace(At.Local, static_cast<uint32_t>(From), removed, S, cuts);
  const bool met = recut.OldEnd < static_cast<size_t>(P.PieceCount - 1);
  FLastRewritten = {Paragraph, static_cast<int>(recut.Keep),
                    met ? static_cast<int>(recut.Keep + FCuts.size()) : block.PieceCount(At.Local) - 1};
  BlockChanged(At.Block, old);
  Rebalance(At.Block);
  Report(span);
}

void TEditorStrings::RenumberLines(int) {}

void TEditorStrings::ReserveColumns(const std::string& S) { ReserveColumns(S.size()); }

void TEditorStrings::ReserveColumns(size_t Length) {
  if (Editor == nullptr) return;
  const int length = static_cast<int>(Length);
  if (Editor->GetColumnCapacity() < length) Editor->SetColumnCapacity(length + 1);
}

void TEditorStrings::GrowItems() { FCapacity = GrownCapacity(FCapacity); }

void TEditorStrings::ExtendToCaret() {
  THoldCount::TScope hold(QuietHolds());
  if (Editor == nullptr) return;
  const int caretY = Editor->GetCaretY();
  const int caretX = Editor->GetCaretX();
  int prev = 0;
  if (FVisualLineCount > 0) prev = static_cast<int>(GetLineText(FVisualLineCount - 1).size());
  // Each record is made once the memory for its change is in hand, so that a record never
  // stands without its change (nor a change without its record).
  bool firstPass = true;
  while (caretY > FVisualLineCount - 1) {
    const bool record = FCount > 0;
    const int x = firstPass ? prev : 0;
    Changing();
    AppendParagraphText(std::string_view(), [&] {
      if (record) Editor->AddReLineUndo(x, caretY, "\r\n");
    });
    Changed();
    firstPass = false;
  }
  const std::string line = GetLineText(caretY);
  const int length = static_cast<int>(line.size());
  if (length >= caretX) return;
  const std::string blanks(static_cast<size_t>(caretX - length), ' ');
  PutLineTextThen(caretY, line + blanks, [&] { Editor->AddReLineUndo(length, caretY, blanks); });
}

// ---- Quiet forms ----

// The editor's own whole-text stores (undo, for one) come through here: the text is kept
// byte for byte, NUL bytes included (only the public assignment stops at a NUL).
void TEditorStrings::SetTextQuiet(const std::string& Value) {
  THoldCount::TScope hold(QuietHolds());
  AssignText(Value);
}

void TEditorStrings::PutLineTextQuiet(int Line, const std::string& S) {
  THoldCount::TScope hold(QuietHolds());
  PutLineText(Line, S);
}

void TEditorStrings::PutQuiet(int Index, const std::string& S) {
  THoldCount::TScope hold(QuietHolds());
  Put(Index, S);
}

void TEditorStrings::ReplaceInParagraphQuiet(int Index, int From, int Count, std::string_view S) {
  THoldCount::TScope hold(QuietHolds());
  ReplaceInParagraph(Index, From, Count, S);
}

void TEditorStrings::ReplaceInParagraph(int Index, int From, int Count, std::string_view S) {
  CheckIndex(Index);
  const int length = ParagraphLength(Index);
  From = std::clamp(From, 0, length);
  Count = std::clamp(Count, 0, length - From);
  CheckGrowth(Count, static_cast<long long>(S.size()));
  ReserveColumns(static_cast<size_t>(length - Count) + S.size());
  Changing();
  const TPlace at = Find(Index);
  const TParagraph p = RecordAt(at);
  // The bytes removed are not copied: deleting megabytes (an undone paste) needs no memory
  // for them. The object goes as replacing the paragraph drops it (with no memory needed).
  EditWhereItLies(at, Index, p, static_cast<size_t>(From), static_cast<size_t>(Count), S,
                  [&] { FBlocks[static_cast<size_t>(at.Block)].SetObject(at.Local, nullptr); });
  Changed();
}
