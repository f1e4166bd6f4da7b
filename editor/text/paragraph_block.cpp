// The line store's blocks of paragraphs and the tree of their sums.
#include "editor/text/paragraph_block.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// ---- TParagraphBlock ----

size_t TParagraphBlock::WrappedAt(int K) const {
  const uint32_t k = static_cast<uint32_t>(K);
  return FirstNotLess(FWrapped.size(), [&](size_t i) { return FWrapped[i].Index < k; });
}

int TParagraphBlock::PieceCount(int K) const {
  const size_t w = WrappedAt(K);
  return w < FWrapped.size() && FWrapped[w].Index == static_cast<uint32_t>(K) ? PiecesOf(w) : 1;
}

TBlockParagraph TParagraphBlock::Info(int K) const {
  const size_t w = WrappedAt(K);
  if (w < FWrapped.size()) {
    const TWrappedParagraph& entry = FWrapped[w];
    const int pieces = entry.Index == static_cast<uint32_t>(K) ? PiecesOf(w) : 1;
    return {pieces, FCuts.data() + entry.CutsBefore, K + static_cast<int>(entry.CutsBefore)};
  }
  return {1, FCuts.data() + FCuts.size(), K + static_cast<int>(FCuts.size())};
}

const uint32_t* TParagraphBlock::CutsOf(int K) const {
  const size_t w = WrappedAt(K);
  const size_t first = w < FWrapped.size() ? FWrapped[w].CutsBefore : FCuts.size();
  return FCuts.data() + first;
}

int TParagraphBlock::FirstLine(int K) const {
  const size_t w = WrappedAt(K);
  const size_t cutsBefore = w < FWrapped.size() ? FWrapped[w].CutsBefore : FCuts.size();
  return K + static_cast<int>(cutsBefore);
}

TBlockLine TParagraphBlock::Locate(int Line) const {
  // The last wrapped paragraph that starts at or before Line.
  const uint32_t line = static_cast<uint32_t>(Line);
  const size_t after = FirstNotLess(
      FWrapped.size(), [&](size_t i) { return FWrapped[i].Index + FWrapped[i].CutsBefore <= line; });
  if (after == 0) return {Line, 0};
  const TWrappedParagraph& w = FWrapped[after - 1];
  const int first = static_cast<int>(w.Index + w.CutsBefore);
  const int pieces = PiecesOf(after - 1);
  if (Line < first + pieces) return {static_cast<int>(w.Index), Line - first};
  return {static_cast<int>(w.Index) + 1 + (Line - first - pieces), 0};
}

int TParagraphBlock::ParagraphEndingAtOrAfter(uint32_t Bytes) const {
  return static_cast<int>(FirstNotLess(FEnds.size(), [&](size_t i) { return FEnds[i] < Bytes; }));
}

int TParagraphBlock::ParagraphEndingAtOrAfter(uint32_t Bytes, int From) const {
  const size_t last = std::min(FEnds.size(), static_cast<size_t>(From) + 9);
  for (size_t k = static_cast<size_t>(From) + 1; k < last; ++k)
    if (FEnds[k] >= Bytes) return static_cast<int>(k);
  return ParagraphEndingAtOrAfter(Bytes);
}

size_t TParagraphBlock::StorageBytes() const {
  return sizeof(*this) + FCapacity + FEnds.capacity() * sizeof(uint32_t) +
         FWrapped.capacity() * sizeof(TWrappedParagraph) + FCuts.capacity() * sizeof(uint32_t) +
         FObjects.capacity() * sizeof(TObject*);
}

void TParagraphBlock::SetObject(int K, TObject* Object) {
  if (FObjects.empty()) {
    if (Object == nullptr) return;
    FObjects.assign(FEnds.size(), nullptr);
  }
  FObjects[static_cast<size_t>(K)] = Object;
}

void TParagraphBlock::Reserve(uint32_t Need, uint32_t Keep) {
  if (Need <= FCapacity - FFront) return;
  const uint32_t grown = FCapacity + FCapacity / 2;
  const uint32_t capacity = std::max(Need, grown);
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  if (Keep > 0) std::memcpy(text.get(), Base(), Keep);
  FText = std::move(text);
  FCapacity = capacity;
  FFront = 0;
}

void TParagraphBlock::Set(int K, std::string_view Text, const uint32_t* Cuts, int CutCount) {
  const uint32_t start = Start(K), end = End(K);
  const uint32_t length = static_cast<uint32_t>(Text.size());
  if (length != end - start) {
    const uint32_t size = FSize - (end - start) + length;
    const uint32_t head = start, tail = FSize - end;
    // The shorter side of the paragraph moves, into the room before the text or after it.
    const uint32_t grow = length > end - start ? length - (end - start) : 0;
    const bool headFits = grow <= FFront;
    const bool tailFits = size <= FCapacity - FFront;
    if (headFits && (head < tail || !tailFits)) {
      char* const base = Base();
      const uint32_t front = FFront + (end - start) - length;  // modulo 2^32: either way
      if (head > 0) std::memmove(FText.get() + front, base, head);
      FFront = front;
    } else if (tailFits) {
      if (tail > 0) std::memmove(Base() + start + length, Base() + end, tail);
    } else {
      // A new buffer, its room split before and after the text: the text before, the new
      // text and the text after, each copied once.
      const uint32_t capacity = std::max(size, size + size / 4);
      const uint32_t front = (capacity - size) / 2;
      auto text = std::make_unique_for_overwrite<char[]>(capacity);
      if (head > 0) std::memcpy(text.get() + front, Base(), head);
      if (tail > 0) std::memcpy(text.get() + front + start + length, Base() + end, tail);
      FText = std::move(text);
      FCapacity = capacity;
      FFront = front;
    }
    FSize = size;
    const uint32_t delta = length - (end - start);  // modulo 2^32: adding it shifts either way
    for (size_t j = static_cast<size_t>(K); j < FEnds.size(); ++j) FEnds[j] += delta;
  }
  if (length > 0) std::memcpy(Base() + start, Text.data(), length);
  SetCuts(K, Cuts, CutCount);
  // Room left by text that went away is given back once it is most of the buffer.
  if (FCapacity > 4096 && FSize < FCapacity / 4) ShrinkToFit();
  TrimIndex();
}

namespace {
// A vector that was emptied down to a quarter of its room gives the room back.
template <class T>
void Trim(std::vector<T>& Items) {
  if (Items.capacity() > 256 && Items.size() < Items.capacity() / 4) Items.shrink_to_fit();
}
}  // namespace

void TParagraphBlock::TrimIndex() {
  Trim(FEnds);
  Trim(FWrapped);
  Trim(FCuts);
  Trim(FObjects);
}

void TParagraphBlock::ShrinkIndex() {
  FWrapped.shrink_to_fit();
  FCuts.shrink_to_fit();
}

void TParagraphBlock::SetCuts(int K, const uint32_t* Cuts, int CutCount) {
  const size_t w = WrappedAt(K);
  const bool wrapped = w < FWrapped.size() && FWrapped[w].Index == static_cast<uint32_t>(K);
  const size_t first = w < FWrapped.size() ? FWrapped[w].CutsBefore : FCuts.size();
  const int oldCount = wrapped ? PiecesOf(w) - 1 : 0;
  if (oldCount == 0 && CutCount == 0) return;
  // The cuts themselves.
  const size_t common = static_cast<size_t>(std::min(oldCount, CutCount));
  std::copy(Cuts, Cuts + common, FCuts.begin() + static_cast<std::ptrdiff_t>(first));
  const auto at = FCuts.begin() + static_cast<std::ptrdiff_t>(first + common);
  if (CutCount > oldCount)
    FCuts.insert(at, Cuts + common, Cuts + CutCount);
  else
    FCuts.erase(at, at + (oldCount - CutCount));
  // The wrapped entry, and the cut counts of the entries after it (which give its own
  // number of pieces).
  size_t next = w;
  if (wrapped && CutCount == 0) {
    FWrapped.erase(FWrapped.begin() + static_cast<std::ptrdiff_t>(w));
  } else if (wrapped) {
    ++next;
  } else {
    FWrapped.insert(FWrapped.begin() + static_cast<std::ptrdiff_t>(w),
                    TWrappedParagraph{static_cast<uint32_t>(K), static_cast<uint32_t>(first)});
    ++next;
  }
  const uint32_t delta = static_cast<uint32_t>(CutCount - oldCount);
  for (size_t j = next; j < FWrapped.size(); ++j) FWrapped[j].CutsBefore += delta;
}

void TParagraphBlock::InsertEmpty(int K) {
  const uint32_t start = Start(K);
  FEnds.insert(FEnds.begin() + K, start);
  for (size_t j = WrappedAt(K); j < FWrapped.size(); ++j) ++FWrapped[j].Index;
  if (!FObjects.empty()) FObjects.insert(FObjects.begin() + K, nullptr);
}

void TParagraphBlock::Erase(int K) {
  Set(K, std::string_view(), nullptr, 0);
  FEnds.erase(FEnds.begin() + K);
  for (size_t j = WrappedAt(K); j < FWrapped.size(); ++j) --FWrapped[j].Index;
  if (!FObjects.empty()) FObjects.erase(FObjects.begin() + K);
  TrimIndex();
}

void TParagraphBlock::Append(std::string_view Text, const uint32_t* Cuts, int CutCount,
                             uint32_t ReserveBytes) {
  const uint32_t length = static_cast<uint32_t>(Text.size());
  if (FSize + length > FCapacity - FFront) Reserve(std::max(FSize + length, ReserveBytes), FSize);
  if (length > 0) std::memcpy(Base() + FSize, Text.data(), length);
  FSize += length;
  FEnds.push_back(FSize);
  if (!FObjects.empty()) FObjects.push_back(nullptr);
  if (CutCount > 0) {
    FWrapped.push_back(
        TWrappedParagraph{static_cast<uint32_t>(FEnds.size() - 1), static_cast<uint32_t>(FCuts.size())});
    FCuts.insert(FCuts.end(), Cuts, Cuts + CutCount);
  }
}

void TParagraphBlock::ReserveExact(int Paragraphs, uint32_t Bytes, uint32_t Front) {
  FEnds.reserve(static_cast<size_t>(Paragraphs));
  if (FSize == 0 && FCapacity < Bytes + Front) {
    FText = std::make_unique_for_overwrite<char[]>(Bytes + Front);
    FCapacity = Bytes + Front;
    FFront = Front;
    return;
  }
  Reserve(Bytes, FSize);
}

void TParagraphBlock::ClearCuts() {
  FWrapped.clear();
  FCuts.clear();
}

void TParagraphBlock::SplitInto(TParagraphBlock& Tail, int At) {
  const uint32_t start = Start(At);
  const size_t w = WrappedAt(At);
  const size_t cutsFrom = w < FWrapped.size() ? FWrapped[w].CutsBefore : FCuts.size();
  // The tail's text, exactly sized.
  Tail.FSize = FSize - start;
  Tail.FCapacity = Tail.FSize;
  Tail.FText = std::make_unique_for_overwrite<char[]>(std::max<uint32_t>(Tail.FSize, 1));
  Tail.FFront = 0;
  if (Tail.FSize > 0) std::memcpy(Tail.FText.get(), Base() + start, Tail.FSize);
  Tail.FEnds.assign(FEnds.begin() + At, FEnds.end());
  for (uint32_t& end : Tail.FEnds) end -= start;
  Tail.FCuts.assign(FCuts.begin() + static_cast<std::ptrdiff_t>(cutsFrom), FCuts.end());
  Tail.FWrapped.assign(FWrapped.begin() + static_cast<std::ptrdiff_t>(w), FWrapped.end());
  for (TWrappedParagraph& entry : Tail.FWrapped) {
    entry.Index -= static_cast<uint32_t>(At);
    entry.CutsBefore -= static_cast<uint32_t>(cutsFrom);
  }
  if (!FObjects.empty()) {
    Tail.FObjects.assign(FObjects.begin() + At, FObjects.end());
    FObjects.resize(static_cast<size_t>(At));
  }
  // This block keeps the head, in a buffer of its size.
  FEnds.resize(static_cast<size_t>(At));
  FEnds.shrink_to_fit();
  FCuts.resize(cutsFrom);
  FCuts.shrink_to_fit();
  FWrapped.resize(w);
  FWrapped.shrink_to_fit();
  FSize = start;
  ShrinkToFit();
}

void TParagraphBlock::Absorb(TParagraphBlock& Next) {
  const uint32_t base = FSize;
  const uint32_t count = static_cast<uint32_t>(FEnds.size());
  const uint32_t cuts = static_cast<uint32_t>(FCuts.size());
  Reserve(FSize + Next.FSize, FSize);
  if (Next.FSize > 0) std::memcpy(Base() + FSize, Next.Base(), Next.FSize);
  FSize += Next.FSize;
  for (uint32_t end : Next.FEnds) FEnds.push_back(base + end);
  FCuts.insert(FCuts.end(), Next.FCuts.begin(), Next.FCuts.end());
  for (const TWrappedParagraph& entry : Next.FWrapped)
    FWrapped.push_back({entry.Index + count, entry.CutsBefore + cuts});
  if (!FObjects.empty() || !Next.FObjects.empty()) {
    FObjects.resize(count, nullptr);
    if (Next.FObjects.empty())
      FObjects.resize(FEnds.size(), nullptr);
    else
      FObjects.insert(FObjects.end(), Next.FObjects.begin(), Next.FObjects.end());
  }
  Next = TParagraphBlock();
}

void TParagraphBlock::ShrinkToFit() {
  if (FCapacity == FSize) return;
  auto text = std::make_unique_for_overwrite<char[]>(std::max<uint32_t>(FSize, 1));
  if (FSize > 0) std::memcpy(text.get(), Base(), FSize);
  FText = std::move(text);
  FFront = 0;
  FCapacity = FSize;
}

// ---- TBlockTree ----

void TBlockTree::Build(const std::vector<TParagraphBlock>& Blocks) {
  const int count = static_cast<int>(Blocks.size());
  FSize = 1;
  while (FSize < count) FSize *= 2;
  const size_t nodes = 2 * static_cast<size_t>(FSize) + 1;
  FParagraphs.assign(nodes, 0);
  FLines.assign(nodes, 0);
  FBytes.assign(nodes, 0);
  for (int i = 1; i <= FSize; ++i) {
    const size_t node = static_cast<size_t>(i);
    if (i <= count) {
      const TBlockSums sums = SumsOf(Blocks[node - 1]);
      FParagraphs[node] += sums.Paragraphs;
      FLines[node] += sums.Lines;
      FBytes[node] += sums.Bytes;
    }
    const size_t parent = node + (node & (~node + 1));
    if (parent <= static_cast<size_t>(FSize)) {
      FParagraphs[parent] += FParagraphs[node];
      FLines[parent] += FLines[node];
      FBytes[parent] += FBytes[node];
    }
  }
  FTopStep = FSize;
}

void TBlockTree::Add(int Index, const TBlockSums& Delta) {
  for (int i = Index + 1; i <= FSize; i += i & -i) {
    const size_t node = static_cast<size_t>(i);
    FParagraphs[node] += Delta.Paragraphs;
    FLines[node] += Delta.Lines;
    FBytes[node] += Delta.Bytes;
  }
}

TBlockSums TBlockTree::Before(int Index) const {
  TBlockSums sums;
  for (int i = Index; i > 0; i -= i & -i) {
    const size_t node = static_cast<size_t>(i);
    sums.Paragraphs += FParagraphs[node];
    sums.Lines += FLines[node];
    sums.Bytes += FBytes[node];
  }
  return sums;
}
