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

int TPieces::Length() const {
  if (FData.index() == 1) return 1;
  return static_cast<int>(std::get<0>(FData).size());
}

const std::string& TPieces::operator[](int Index) const {
  if (const std::string* one = std::get_if<1>(&FData)) return *one;
  return std::get<0>(FData)[static_cast<size_t>(Index)];
}

std::string& TPieces::operator[](int Index) {
  if (std::string* one = std::get_if<1>(&FData)) return *one;
  return std::get<0>(FData)[static_cast<size_t>(Index)];
}

const std::string* TPieces::begin() const {
  if (const std::string* one = std::get_if<1>(&FData)) return one;
  return std::get<0>(FData).data();
}

const std::string* TPieces::end() const { return begin() + Length(); }

std::string* TPieces::begin() {
  if (std::string* one = std::get_if<1>(&FData)) return one;
  return std::get<0>(FData).data();
}

std::string* TPieces::end() { return begin() + Length(); }

std::string TPieces::Join() const {
  if (const std::string* one = std::get_if<1>(&FData)) return *one;
  size_t length = 0;
  for (const std::string& piece : *this) length += piece.size();
  std::string text;
  text.reserve(length);
  for (const std::string& piece : *this) text += piece;
  return text;
}

void TPieces::AssignOne(std::string S) {
  if (std::string* one = std::get_if<1>(&FData))
    *one = std::move(S);
  else
    FData.emplace<1>(std::move(S));
}

void TPieces::AssignMany(std::vector<std::string>&& Pieces) {
  if (Pieces.size() == 1)
    AssignOne(std::move(Pieces[0]));
  else
    FData = std::move(Pieces);
}

// ---- TParagraphArray ----

void TParagraphArray::Grow(int NewCapacity) {
  if (NewCapacity <= FCapacity) return;
  FCapacity = NewCapacity;
  // The first block follows the capacity up to a whole block; the paragraphs it holds
  // move then, the few of a small store.
  const int firstSize = std::min(NewCapacity, BlockSize);
  if (firstSize > FFirstBlockSize) {
    auto first = std::make_unique<TParagraph[]>(static_cast<size_t>(firstSize));
    if (!FBlocks.empty()) std::move(FBlocks[0].get(), FBlocks[0].get() + FFirstBlockSize, first.get());
    if (FBlocks.empty())
      FBlocks.push_back(std::move(first));
    else
      FBlocks[0] = std::move(first);
    FFirstBlockSize = firstSize;
  }
}

void TParagraphArray::Touch(int Index) {
  const size_t block = static_cast<size_t>(Index >> BlockShift);
  while (FBlocks.size() <= block)
    FBlocks.push_back(std::make_unique<TParagraph[]>(static_cast<size_t>(BlockSize)));
}

void TParagraphArray::Release() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FFirstBlockSize = 0;
  FCapacity = 0;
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

// ---- String-list slots ----

std::string TEditorStrings::Get(int Index) const {
  CheckIndex(Index);
  return Items[Index].Pieces.Join();
}

void TEditorStrings::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  ReserveColumns(S);
  Changing();
  ReplaceParagraphText(Index, std::string(S));
  Changed();
}

TObject* TEditorStrings::GetObject(int Index) const {
  CheckIndex(Index);
  return Items[Index].Data;
}

void TEditorStrings::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Items[Index].Data = AObject;
}

int TEditorStrings::Add(const std::string& S) {
  int index = FCount;
  InsertParagraphText(index, std::string(S));
  return index;
}

void TEditorStrings::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  InsertParagraphText(Index, std::string(S));
}

void TEditorStrings::AddLine(std::string_view S) {
  // InsertParagraph(Count, S), with the paragraph made straight from the view: stored as it
  // is when it needs no cut, else cut as WrapParagraph would cut it.
  Changing();
  if (FCount == Capacity()) GrowItems();
  Items.Touch(FCount);
  const int index = FCount++;
  TParagraph& p = Items[index];  // a free slot: an empty paragraph
  ReserveColumns(S.size());
  const int margin = RightMargin();
  if (!WordWrap() || margin < 0 || S.size() <= static_cast<size_t>(margin)) {
    p.Pieces.AssignOne(std::string(S));
    p.PieceCount = 1;
  } else {
    ScanCuts(S, static_cast<size_t>(margin));
    if (FCuts.size() == 1)
      p.Pieces.AssignOne(std::string(S));
    else
      MakePieces(p, S);
    p.PieceCount = static_cast<int>(FCuts.size());
  }
  FVisualLineCount += p.PieceCount;
  FTextLength += static_cast<long long>(S.size()) + 2;
  RenumberLines(index);
  Changed();
}

void TEditorStrings::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FVisualLineCount -= Items[Index].PieceCount;
  FTextLength -= ParagraphLength(Items[Index]) + 2;
  --FCount;
  Items[Index] = TParagraph();
  if (Index < FCount) {
    for (int i = Index; i < FCount; ++i) Items[i] = std::move(Items[i + 1]);
    Items[FCount] = TParagraph();
    RenumberLines(Index);
  }
  Changed();
}

void TEditorStrings::Clear() {
  if (FCount > 0) {
    Changing();
    FCount = 0;
    FVisualLineCount = 0;
    FTextLength = 0;
    Items.Release();
    Changed();
  }
  if (Editor != nullptr) Editor->MoveCaret(0, 0);
}

// Count * 2 plus the length of all pieces: kept up to date by every change of the text
// (the same value as summing every piece, without a walk over the paragraphs).
int TEditorStrings::GetTextLength() const { return static_cast<int>(FTextLength); }

long long TEditorStrings::ParagraphLength(const TParagraph& P) {
  long long length = 0;
  for (const std::string& piece : P.Pieces) length += static_cast<long long>(piece.size());
  return length;
}

std::string TEditorStrings::GetTextStr() const {
  const size_t length = static_cast<size_t>(GetTextLength());
  std::string text(length, '\0');
  char* out = text.data();
  char* const end = out + length;
  for (int i = 0; i < FCount; ++i) {
    for (const std::string& piece : Items[i].Pieces) {
      if (static_cast<size_t>(end - out) < piece.size() + 2) throw EAssertionFailed(SAssertionFailed);
      std::memcpy(out, piece.data(), piece.size());
      out += piece.size();
    }
    if (end - out < 2) throw EAssertionFailed(SAssertionFailed);
    *out++ = '\r';
    *out++ = '\n';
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
  int lo = 0, hi = FCount - 1;
  while (lo <= hi) {
    const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2);
    const TParagraph& p = Items[mid];
    if (p.FirstLine + p.PieceCount - 1 < Line) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (p.FirstLine <= Line) return {mid, Line - p.FirstLine};
    }
  }
  return {-1, -1};
}

std::string TEditorStrings::GetLineText(int Line) const {
  if (WordWrap() && FVisualLineCount != FCount) {
    TLineLocation at = LocateLine(Line);
    if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
    return Items[at.Paragraph].Pieces[at.Piece];
  }
  return Get(Line);
}

namespace {
// Characters of the pieces before piece Piece of a paragraph.
int LengthBefore(const TParagraph& p, int Piece) {
  int length = 0;
  for (int j = 0; j < Piece; ++j) length += static_cast<int>(p.Pieces[j].size());
  return length;
}
}  // namespace

TParagraphOfLine TEditorStrings::GetParagraphOfLine(int Line) const {
  TLineLocation at = LocateLine(Line);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
  const TParagraph& p = Items[at.Paragraph];
  return {at.Paragraph, p.Pieces.Join(), LengthBefore(p, at.Piece)};
}

const TParagraph& TEditorStrings::GetParagraph(int Index) const {
  CheckIndex(Index);
  return Items[Index];
}

// An internal helper; range-checked all the same, as Get is.
std::string TEditorStrings::GetParagraphText(int Index) const { return Get(Index); }

TParagraphPos TEditorStrings::CaretToParagraphPos(int X, int Y) const {
  TLineLocation at = LocateLine(Y);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Y);
  return {at.Paragraph, X + LengthBefore(Items[at.Paragraph], at.Piece)};
}

TCaretPos TEditorStrings::ParagraphPosToCaret(int Paragraph, int PX) const {
  if (FCount == 0) return {0, 0};
  // The visual lines before paragraph P are its FirstLine (an invariant), so the walk
  // from paragraph 0 can start at P directly.
  long long total = 0;
  for (int i = std::max(Paragraph, 0); i < FCount; ++i) {
    const TParagraph& p = Items[i];
    for (int j = 0; j < p.PieceCount; ++j) {
      const long long before = total;
      total += static_cast<long long>(p.Pieces[j].size());
      if (total >= PX) return {static_cast<int>(PX - before), p.FirstLine + j};
    }
  }
  const TParagraph& last = Items[FCount - 1];
  return {static_cast<int>(last.Pieces[last.PieceCount - 1].size()), FVisualLineCount - 1};
}

int TEditorStrings::ParagraphStartOffset(int N) const {
  // N is taken within 0 .. Count (N = Count is the end of the text).
  N = std::clamp(N, 0, FCount);
  long long offset = 2LL * N;
  for (int i = 0; i < N; ++i)
    for (const std::string& piece : Items[i].Pieces) offset += static_cast<long long>(piece.size());
  return static_cast<int>(offset);
}

// ---- Changes ----

void TEditorStrings::InsertParagraph(int Index, const std::string& S) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  InsertParagraphText(Index, std::string(S));
}

void TEditorStrings::InsertParagraphText(int Index, std::string&& S) {
  Changing();
  if (FCount == Capacity()) GrowItems();
  Items.Touch(FCount);
  for (int i = FCount; i > Index; --i) Items[i] = std::move(Items[i - 1]);
  TParagraph& p = Items[Index];
  p = TParagraph();
  ++FCount;
  p.PieceCount = 1;
  p.Pieces.AssignOne(std::move(S));
  ++FVisualLineCount;
  FTextLength += static_cast<long long>(p.Pieces[0].size()) + 2;
  ReserveColumns(p.Pieces[0]);
  WrapParagraph(Index);
  RenumberLines(Index);
  Changed();
}

void TEditorStrings::ReplaceParagraph(int Index, const std::string& S) {
  CheckIndex(Index);
  ReplaceParagraphText(Index, std::string(S));
}

void TEditorStrings::ReplaceParagraphText(int Index, std::string&& S) {
  TParagraph& p = Items[Index];
  const int firstLine = p.FirstLine;
  const int oldPieces = p.PieceCount;
  FVisualLineCount -= oldPieces;
  FTextLength += static_cast<long long>(S.size()) - ParagraphLength(p);
  p.PieceCount = 1;
  p.Pieces.AssignOne(std::move(S));
  p.Data = nullptr;  // replacing a paragraph drops its object
  ++FVisualLineCount;
  WrapParagraph(Index);
  if (p.PieceCount == oldPieces)
    p.FirstLine = firstLine;
  else
    RenumberLines(Index);
}

void TEditorStrings::PutLineText(int Line, const std::string& S) {
  if (!WordWrap()) {
    Put(Line, S);
    return;
  }
  // A line that does not exist is an index error, also where LocateLine maps a line past
  // the end to the last paragraph (no paragraph wrapped): nothing is overwritten then.
  if (Line < 0 || Line >= FVisualLineCount) IndexError(Line);
  TLineLocation at = LocateLine(Line);
  if (at.Paragraph < 0 || at.Piece < 0) IndexError(Line);
  Changing();
  TParagraph& p = Items[at.Paragraph];
  const int oldPieces = p.PieceCount;
  const int firstLine = p.FirstLine;
  ReserveColumns(S);
  FTextLength += static_cast<long long>(S.size()) - static_cast<long long>(p.Pieces[at.Piece].size());
  p.Pieces[at.Piece] = S;
  WrapParagraph(at.Paragraph);
  if (p.PieceCount == oldPieces)
    p.FirstLine = firstLine;
  else
    RenumberLines(at.Paragraph);
  Changed();
}

void TEditorStrings::RenumberLines(int From) {
  if (FCount == 0) return;
  if (From <= 0) {
    Items[0].FirstLine = 0;
    From = 1;
  }
  for (int i = From; i < FCount; ++i) {
    const TParagraph& prev = Items[i - 1];
    Items[i].FirstLine = prev.FirstLine + prev.PieceCount;
  }
}

void TEditorStrings::ReserveColumns(const std::string& S) { ReserveColumns(S.size()); }

void TEditorStrings::ReserveColumns(size_t Length) {
  if (Editor == nullptr) return;
  const int length = static_cast<int>(Length);
  if (Editor->GetColumnCapacity() < length) Editor->SetColumnCapacity(length + 1);
}

void TEditorStrings::GrowItems() {
  const int capacity = Capacity();
  const int grown = capacity <= 256 ? capacity + 64 : capacity + capacity / 4;
  Items.Grow(grown);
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
