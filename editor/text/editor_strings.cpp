// The line store: paragraphs, their visual lines, notifications, files.
#include "editor/text/editor_strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/sysutils.h"

namespace {
[[noreturn]] void IndexError(int index) { throw EStringListError(FormatInt(SListIndexError, index)); }
}  // namespace

// ---- TPieces ----

std::string_view TPieces::operator[](int Index) const {
  const size_t from = Index == 0 ? 0 : FCuts[Index - 1];
  const size_t to = Index == FCount - 1 ? FText.size() : FCuts[Index];
  return FText.substr(from, to - from);
}

// ---- The editor's state as the store sees it ----

bool TEditorStrings::WordWrap() const { return Editor != nullptr && Editor->GetWordWrap(); }

int TEditorStrings::RightMargin() const { return Editor != nullptr ? Editor->GetRightMargin() : 80; }

int TEditorStrings::EditorUpdateCount() const {
  return Editor != nullptr ? Editor->GetUpdateCount() : FOwnUpdateCount;
}

void TEditorStrings::SetEditorUpdateCount(int Value) {
  if (Editor != nullptr)
    Editor->SetUpdateCount(Value);
  else
    FOwnUpdateCount = Value;
}

// Holds the editor's update counter raised for one scope, also when an exception passes.
class TEditorStrings::THeldCount {
 public:
  explicit THeldCount(TEditorStrings& store) : FStore(store) {
    FStore.SetEditorUpdateCount(FStore.EditorUpdateCount() + 1);
  }
  ~THeldCount() { FStore.SetEditorUpdateCount(FStore.EditorUpdateCount() - 1); }
  THeldCount(const THeldCount&) = delete;
  THeldCount& operator=(const THeldCount&) = delete;

 private:
  TEditorStrings& FStore;
};

TEditorStrings::~TEditorStrings() { OnBeforeChange = nullptr; }

void TEditorStrings::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) IndexError(Index);
}

// ---- Blocks ----

const TBlockTree& TEditorStrings::Tree() const {
  if (!FTreeValid) {
    FTree.Build(FBlocks);
    FTreeValid = true;
  }
  return FTree;
}

void TEditorStrings::SetBlockLimits(int Paragraphs, int Bytes) {
  BlockParagraphs = std::max(Paragraphs, 1);
  BlockBytes = static_cast<uint32_t>(std::max(Bytes, 1));
}

void TEditorStrings::Restructured() {
  FTreeValid = false;
  FLast.Block = -1;
}

TEditorStrings::TPlace TEditorStrings::Find(int Index) const {
  // Lookups come in runs over nearby paragraphs (a line and its position, painting): the
  // block of the last one is tried first.
  if (FLast.Block >= 0 && Index >= FLast.Before.Paragraphs &&
      Index < FLast.Before.Paragraphs + FBlocks[static_cast<size_t>(FLast.Block)].Count())
    return {FLast.Block, Index - FLast.Before.Paragraphs, FLast.Before};
  TBlockSums before;
  const int block =
      Tree().Search([Index](const TBlockSums& sums) { return sums.Paragraphs <= Index; }, before);
  FLast = {block, before};
  return {block, Index - before.Paragraphs, before};
}

TParagraph TEditorStrings::RecordAt(const TPlace& At) const {
  const TParagraphBlock& block = FBlocks[static_cast<size_t>(At.Block)];
  const TBlockParagraph info = block.Info(At.Local);
  TParagraph p;
  p.FirstLine = At.Before.Lines + info.FirstLine;
  p.PieceCount = info.PieceCount;
  p.Pieces = TPieces(block.Text(At.Local), info.Cuts, p.PieceCount);
  p.Data = block.Object(At.Local);
  return p;
}

void TEditorStrings::BlockChanged(int Block, const TBlockSums& Old) {
  TBlockSums delta = SumsOf(FBlocks[static_cast<size_t>(Block)]);
  delta -= Old;
  FCount += delta.Paragraphs;
  FVisualLineCount += delta.Lines;
  FTextLength += delta.Bytes + 2LL * delta.Paragraphs;
  if (FTreeValid) FTree.Add(Block, delta);
  FLast.Block = -1;
}

void TEditorStrings::Rebalance(int Block) {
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
    TParagraphBlock tail;
    block.SplitInto(tail, split);
    FBlocks.insert(at + 1, std::move(tail));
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
      first.Absorb(second);
      FBlocks.erase(FBlocks.begin() + std::max(Block, other));
      Restructured();
      return;
    }
  }
}

// ---- String-list slots ----

std::string TEditorStrings::Get(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  return std::string(FBlocks[static_cast<size_t>(at.Block)].Text(at.Local));
}

void TEditorStrings::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  ReserveColumns(S);
  Changing();
  ReplaceParagraphText(Index, S);
  Changed();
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
  InsertParagraphText(index, S);
  return index;
}

void TEditorStrings::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  InsertParagraphText(Index, S);
}

// A line of a whole-text assignment: Add, with the paragraph made straight from the view.
void TEditorStrings::AddLine(std::string_view S) { InsertParagraphText(FCount, S); }

void TEditorStrings::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const TBlockSums old = SumsOf(block);
  block.Erase(at.Local);
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
  Changed();
}

void TEditorStrings::Clear() {
  if (FCount > 0) {
    Changing();
    FCount = 0;
    FVisualLineCount = 0;
    FTextLength = 0;
    FCapacity = 0;
    FBlocks.clear();
    FBlocks.shrink_to_fit();
    Restructured();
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
    for (int k = 0; k < block.Count(); ++k) {
      const std::string_view paragraph = block.Text(k);
      if (static_cast<size_t>(end - out) < paragraph.size() + 2) throw EAssertionFailed(SAssertionFailed);
      if (!paragraph.empty()) std::memcpy(out, paragraph.data(), paragraph.size());
      out += paragraph.size();
      *out++ = '\r';
      *out++ = '\n';
    }
  }
  if (out != end) throw EAssertionFailed(SAssertionFailed);
  return text;
}
void TEditorStrings::SetTextStr(const std::string& Value) {
  {
    THeldCount hold(*this);
    TStrings::SetTextStr(Value);
  }
  if (EditorUpdateCount() == 0 && Editor != nullptr) {
    Editor->ClearUndo();
    Editor->LinesChanged();
    Editor->PlaceCaret(0, 0);
  }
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
    THeldCount hold(*this);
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

TLineLocation TEditorStrings::LocateLine(int Line) const {
  if (!WordWrap() || FVisualLineCount == FCount) {
    // Every paragraph is one visual line. A line past the end maps to the last paragraph;
    // a negative line, like any line of an empty store, is not found.
    if (Line < 0 || FCount == 0) return {-1, -1};
    return {std::min(Line, FCount - 1), 0};
  }
  if (Line < 0 || Line >= FVisualLineCount) return {-1, -1};
  if (FLast.Block < 0 || Line < FLast.Before.Lines ||
      Line >= FLast.Before.Lines + FBlocks[static_cast<size_t>(FLast.Block)].Lines()) {
    TBlockSums before;
    const int block = Tree().Search([Line](const TBlockSums& sums) { return sums.Lines <= Line; }, before);
    FLast = {block, before};
  }
  const TBlockLine at = FBlocks[static_cast<size_t>(FLast.Block)].Locate(Line - FLast.Before.Lines);
  return {FLast.Before.Paragraphs + at.Paragraph, at.Piece};
}

std::string TEditorStrings::GetLineText(int Line) const {
  if (WordWrap() && FVisualLineCount != FCount) {
    TLineLocation at = LocateLine(Line);
    if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
    return std::string(RecordAt(Find(at.Paragraph)).Pieces[at.Piece]);
  }
  return Get(Line);
}

namespace {
// Characters of the pieces before piece Piece of a paragraph.
int LengthBefore(const TParagraph& p, int Piece) {
  const std::string_view piece = p.Pieces[Piece];
  return static_cast<int>(piece.data() - p.Pieces[0].data());
}
}  // namespace

TParagraphOfLine TEditorStrings::GetParagraphOfLine(int Line) const {
  TLineLocation at = LocateLine(Line);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
  const TParagraph p = RecordAt(Find(at.Paragraph));
  return {at.Paragraph, p.Pieces.Join(), LengthBefore(p, at.Piece)};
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
  return static_cast<int>(FBlocks[static_cast<size_t>(at.Block)].Text(at.Local).size());
}

int TEditorStrings::ParagraphFirstLine(int Index) const {
  CheckIndex(Index);
  const TPlace at = Find(Index);
  return at.Before.Lines + FBlocks[static_cast<size_t>(at.Block)].FirstLine(at.Local);
}

int TEditorStrings::ParagraphAtOffset(int Offset) const {
  // The end offset of paragraph i (before its CR LF) is its text bytes so far plus 2 * i.
  TBlockSums before;
  const int blockIndex = Tree().Search(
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
      at.Local = block.ParagraphEndingAtOrAfter(static_cast<uint32_t>(target - at.Before.Bytes));
      found = true;
    } else if (!found && target <= totalBytes) {
      TBlockSums before;
      const int b = Tree().Search([target](const TBlockSums& sums) { return sums.Bytes < target; }, before);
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
  const uint32_t* cuts = info.Cuts;
  // The first piece that ends at or after the position (a position at a cut ends the upper piece).
  int j = 0;
  if (rest > 0)
    j = static_cast<int>(std::lower_bound(cuts, cuts + (pieces - 1), static_cast<uint32_t>(rest)) - cuts);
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

void TEditorStrings::CutText(std::string_view Text) {
  const int margin = RightMargin();
  FCuts.clear();
  if (!WordWrap() || margin < 0 || Text.size() <= static_cast<size_t>(margin)) return;
  ScanCuts(Text, static_cast<size_t>(margin));
  FCuts.pop_back();  // the end of the last piece is the paragraph's end
}

void TEditorStrings::InsertParagraphText(int Index, std::string_view S) {
  Changing();
  if (FCount == FCapacity) GrowItems();
  ReserveColumns(S.size());
  CutText(S);
  const int cuts = static_cast<int>(FCuts.size());
  if (Index == FCount) {
    // At the end: the last block takes it while it has room; a bulk load fills each block
    // in one allocation and trims it when the next one starts.
    if (FBlocks.empty() || FBlocks.back().Count() >= BlockParagraphs ||
        FBlocks.back().Size() + S.size() > BlockBytes) {
      if (!FBlocks.empty()) FBlocks.back().ShrinkToFit();
      FBlocks.emplace_back();
      Restructured();
    }
    const int last = static_cast<int>(FBlocks.size()) - 1;
    const TBlockSums old = SumsOf(FBlocks.back());
    FBlocks.back().Append(S, FCuts.data(), cuts, BlockBytes);
    BlockChanged(last, old);
  } else {
    const TPlace at = Find(Index);
    TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
    const TBlockSums old = SumsOf(block);
    block.InsertEmpty(at.Local);
    block.Set(at.Local, S, FCuts.data(), cuts);
    BlockChanged(at.Block, old);
    Rebalance(at.Block);
  }
  Changed();
}

void TEditorStrings::ReplaceParagraph(int Index, const std::string& S) {
  CheckIndex(Index);
  ReplaceParagraphText(Index, S);
}

void TEditorStrings::ReplaceParagraphText(int Index, std::string_view S) {
  const TPlace at = Find(Index);
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const TBlockSums old = SumsOf(block);
  CutText(S);
  block.Set(at.Local, S, FCuts.data(), static_cast<int>(FCuts.size()));
  block.SetObject(at.Local, nullptr);  // replacing a paragraph drops its object
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
}

void TEditorStrings::PutLineText(int Line, const std::string& S) {
  if (!WordWrap()) {
    Put(Line, S);
    return;
  }
  // A line that does not exist is an index error, also where LocateLine maps a line past
  // the end to the last paragraph (no paragraph wrapped): nothing is overwritten then.
  if (Line < 0 || Line >= FVisualLineCount) IndexError(Line);
  TLineLocation location = LocateLine(Line);
  if (location.Paragraph < 0 || location.Piece < 0) IndexError(Line);
  Changing();
  const TPlace at = Find(location.Paragraph);
  ReserveColumns(S);
  // The paragraph with the piece replaced, cut again.
  const TParagraph p = RecordAt(at);
  const std::string_view text = FBlocks[static_cast<size_t>(at.Block)].Text(at.Local);
  const std::string_view piece = p.Pieces[location.Piece];
  const size_t from = static_cast<size_t>(piece.data() - text.data());
  std::string joined;
  joined.reserve(text.size() - piece.size() + S.size());
  joined.append(text.substr(0, from)).append(S).append(text.substr(from + piece.size()));
  TParagraphBlock& block = FBlocks[static_cast<size_t>(at.Block)];
  const TBlockSums old = SumsOf(block);
  CutText(joined);
  block.Set(at.Local, joined, FCuts.data(), static_cast<int>(FCuts.size()));
  BlockChanged(at.Block, old);
  Rebalance(at.Block);
  Changed();
}

void TEditorStrings::RenumberLines(int) {}

void TEditorStrings::ReserveColumns(const std::string& S) { ReserveColumns(S.size()); }

void TEditorStrings::ReserveColumns(size_t Length) {
  if (Editor == nullptr) return;
  const int length = static_cast<int>(Length);
  if (Editor->GetColumnCapacity() < length) Editor->SetColumnCapacity(length + 1);
}

void TEditorStrings::GrowItems() {
  FCapacity = FCapacity <= 256 ? FCapacity + 64 : FCapacity + FCapacity / 4;
}

void TEditorStrings::ExtendToCaret() {
  THeldCount hold(*this);
  if (Editor == nullptr) return;
  const int caretY = Editor->GetCaretY();
  const int caretX = Editor->GetCaretX();
  int prev = 0;
  if (FVisualLineCount > 0) prev = static_cast<int>(GetLineText(FVisualLineCount - 1).size());
  bool firstPass = true;
  while (caretY > FVisualLineCount - 1) {
    if (FCount > 0) Editor->AddReLineUndo(firstPass ? prev : 0, caretY, "\r\n");
    Add(std::string());
    firstPass = false;
  }
  const std::string line = GetLineText(caretY);
  const int length = static_cast<int>(line.size());
  if (length >= caretX) return;
  const int blanks = caretX - length;
  Editor->AddReLineUndo(length, caretY, std::string(static_cast<size_t>(blanks), ' '));
  PutLineText(caretY, line + std::string(static_cast<size_t>(blanks), ' '));
}

// ---- Quiet forms ----

// The editor's own whole-text stores (undo, for one) come through here: the text is kept
// byte for byte, NUL bytes included (only the public assignment stops at a NUL).
void TEditorStrings::SetTextQuiet(const std::string& Value) {
  THeldCount hold(*this);
  AssignText(Value);
}

void TEditorStrings::PutLineTextQuiet(int Line, const std::string& S) {
  THeldCount hold(*this);
  PutLineText(Line, S);
}

void TEditorStrings::PutQuiet(int Index, const std::string& S) {
  THeldCount hold(*this);
  Put(Index, S);
}
