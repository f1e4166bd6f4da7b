// The line store's blocks of paragraphs and the tree of their sums.
#include "editor/text/paragraph_block.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

// ---- TParagraphBlock ----

TParagraphBlock& TParagraphBlock::operator=(TParagraphBlock&& Other) noexcept {
  if (this == &Other) return *this;
  FreeIndex();
  FText = std::move(Other.FText);
  FSize = std::exchange(Other.FSize, 0);
  FCapacity = std::exchange(Other.FCapacity, 0);
  FFront = std::exchange(Other.FFront, 0);
  FCount = std::exchange(Other.FCount, 0);
  FWrappedCount = std::exchange(Other.FWrappedCount, 0);
  FCutCount = std::exchange(Other.FCutCount, 0);
  FIndexCapacity = std::exchange(Other.FIndexCapacity, 0);
  FWideEnds = Other.FWideEnds;
  Other.FWideEnds = 0;
  FIndex = std::exchange(Other.FIndex, nullptr);
  FArena = Other.FArena;
  FObjects = std::move(Other.FObjects);
  Other.FObjects.clear();
  FGapAt = std::exchange(Other.FGapAt, 0);
  FGapLen = std::exchange(Other.FGapLen, 0);
  FShiftParagraph = std::exchange(Other.FShiftParagraph, 0);
  FShiftFrom = std::exchange(Other.FShiftFrom, UINT32_MAX);
  FShift = std::exchange(Other.FShift, 0);
  Forget();
  Other.Forget();
  return *this;
}

// An empty index is a null pointer, because the arena's Allocate requires more than zero words.
// The caller must store Words in FIndexCapacity along with the array: FreeIndex hands that number
// back to the arena.
uint32_t* TParagraphBlock::NewIndex(uint32_t Words) const {
  if (Words == 0) return nullptr;
  return FArena != nullptr ? FArena->Allocate(Words) : new uint32_t[Words];
}

void TParagraphBlock::FreeIndex() {
  if (FIndex != nullptr) {
    if (FArena != nullptr)
      FArena->Release(FIndex, FIndexCapacity);
    else
      delete[] FIndex;
  }
  FIndex = nullptr;
  FIndexCapacity = 0;
}

void TParagraphBlock::Splice(uint32_t At, uint32_t Remove, uint32_t Insert) {
  const uint32_t used = UsedBytes();
  const uint32_t need = (used - Remove + Insert + 3) / 4;
  const uint32_t rest = used - At - Remove;
  char* const bytes = reinterpret_cast<char*>(FIndex);
  if (need > FIndexCapacity) {
    // A new array with room for a few more edits of the same kind.
    const uint32_t capacity = std::max(need + 4, FIndexCapacity + FIndexCapacity / 4);
    uint32_t* const index = NewIndex(capacity);
    char* const to = reinterpret_cast<char*>(index);
    if (At > 0) std::memcpy(to, bytes, At);
    if (rest > 0) std::memcpy(to + At + Insert, bytes + At + Remove, rest);
    FreeIndex();
    FIndex = index;
    FIndexCapacity = capacity;
    Forget();
    return;
  }
  if (rest > 0 && Remove != Insert) std::memmove(bytes + At + Insert, bytes + At + Remove, rest);
  Forget();
}

void TParagraphBlock::ReserveIndex(uint32_t Bytes) {
  const uint32_t need = (Bytes + 3) / 4;
  if (need <= FIndexCapacity) return;
  // Room for a few more edits of the same kind, as Splice gives.
  const uint32_t capacity = std::max(need + 4, FIndexCapacity + FIndexCapacity / 4);
  uint32_t* const index = NewIndex(capacity);
  if (FIndex != nullptr && UsedBytes() > 0) std::memcpy(index, FIndex, UsedBytes());
  FreeIndex();
  FIndex = index;
  FIndexCapacity = capacity;
}

void TParagraphBlock::FitIndex() noexcept {
  const uint32_t used = Used();
  if (used == FIndexCapacity) return;
  uint32_t* index = nullptr;
  try {
    index = NewIndex(used);
  } catch (const std::bad_alloc&) {
    return;  // the larger array serves as well
  }
  if (used > 0) std::memcpy(index, FIndex, UsedBytes());
  FreeIndex();
  FIndex = index;
  FIndexCapacity = used;
}

void TParagraphBlock::WidenEnds() {
  if (FWideEnds) return;
  const uint32_t head = HeadWords();
  uint32_t* const index = NewIndex(head + FCount);
  if (head > 0) std::memcpy(index, FIndex, head * sizeof(uint32_t));
  const TNarrowEnd* const narrow = NarrowEnds();
  for (uint32_t k = 0; k < FCount; ++k) index[head + k] = narrow[k];
  FreeIndex();
  FIndex = index;
  FIndexCapacity = head + FCount;
  FWideEnds = 1;
}

void TParagraphBlock::TrimIndex() noexcept {
  if (FIndexCapacity > 64 && Used() < FIndexCapacity / 4) FitIndex();
  if (FObjects.capacity() > 256 && FObjects.size() < FObjects.capacity() / 4) {
    try {
      std::vector<TObject*>(FObjects).swap(FObjects);
    } catch (const std::bad_alloc&) {
    }
  }
}

void TParagraphBlock::RenewIndex() {
  // Arrays allocated alone do not lie in the chunks set aside, so they stay where they are.
  if (FIndex == nullptr || FArena == nullptr || !TIndexArena::InChunks(FIndexCapacity)) return;
  // The old array is not released: its memory goes with the chunks that EndRenewal frees.
  // FIndexCapacity stays, as the copy has the same room. A hint taken earlier still holds the old
  // address.
  FIndex = FArena->Renew(FIndex, FIndexCapacity, Used());
}

size_t TParagraphBlock::WrappedAt(int K) const {
  const uint32_t k = static_cast<uint32_t>(K);
  if (k == FAtK) return FAtW;
  return FirstNotLess(FWrappedCount, [&](size_t i) { return WrappedIndex(i) < k; });
}

void TParagraphBlock::Remember(int K) const {
  const size_t w = WrappedAt(K);
  // Kept while it fits its bits (any block of the usual sizes).
  const bool fits = static_cast<uint32_t>(K) < kNoneAt && w < (1u << 15);
  FAtK = fits ? static_cast<uint32_t>(K) : kNoneAt;
  FAtW = fits ? static_cast<uint32_t>(w) : 0;
}

int TParagraphBlock::PieceCount(int K) const {
  const size_t w = WrappedAt(K);
  return w < FWrappedCount && WrappedIndex(w) == static_cast<uint32_t>(K) ? PiecesOf(w) : 1;
}

TBlockParagraph TParagraphBlock::Info(int K) const {
  const size_t w = WrappedAt(K);
  if (w < FWrappedCount) {
    const uint32_t cutsBefore = WrappedCutsBefore(w);
    const int pieces = WrappedIndex(w) == static_cast<uint32_t>(K) ? PiecesOf(w) : 1;
    return {pieces, CutsAt(K, cutsBefore), K + static_cast<int>(cutsBefore)};
  }
  return {1, CutsAt(K, FCutCount), K + static_cast<int>(FCutCount)};
}

TCutsView TParagraphBlock::CutsAt(int K, uint32_t First) const {
  const bool shifted = FShiftFrom != UINT32_MAX && FShiftParagraph == static_cast<uint32_t>(K);
  return {Cuts() + First, shifted ? FShiftFrom : UINT32_MAX, shifted ? FShift : 0};
}

TCutsView TParagraphBlock::CutsOf(int K) const {
  const size_t w = WrappedAt(K);
  return CutsAt(K, w < FWrappedCount ? WrappedCutsBefore(w) : FCutCount);
}

TTextView TParagraphBlock::TextOf(int K) const {
  const uint32_t start = Start(K), end = End(K), length = end - start;
  if (FGapLen == 0 || FGapAt >= end) return {Base() + start, length, Base() + start, length};
  if (FGapAt <= start) return {Base() + start + FGapLen, length, Base() + start + FGapLen, length};
  return {Base() + start, FGapAt - start, Base() + start + FGapLen, length};
}

std::string_view TParagraphBlock::Text(int K, int Count) noexcept {
  const uint32_t start = Start(K), end = End(K + Count - 1);
  const uint32_t last = static_cast<uint32_t>(K + Count - 1);
  const bool split = FGapLen > 0 && start < FGapAt && FGapAt < end;
  const bool shifted =
      FShiftFrom != UINT32_MAX && FShiftParagraph >= static_cast<uint32_t>(K) && FShiftParagraph <= last;
  if (split || shifted) Settle();
  // Text after the room lies past it.
  const uint32_t past = FGapLen > 0 && FGapAt <= start ? FGapLen : 0;
  return {Base() + start + past, end - start};
}

void TParagraphBlock::CloseGap() noexcept {
  if (FGapLen > 0) {
    // The shorter side moves.
    const uint32_t head = FGapAt, tail = FSize - FGapAt;
    if (head <= tail) {
      if (head > 0) std::memmove(FText.get() + FFront + FGapLen, Base(), head);
      FFront += FGapLen;
    } else {
      std::memmove(Base() + FGapAt, Base() + FGapAt + FGapLen, tail);
    }
  }
  FGapLen = 0;
  FGapAt = 0;
}

void TParagraphBlock::SettleCuts() noexcept {
  if (FShiftFrom == UINT32_MAX) return;
  const size_t w = WrappedAt(static_cast<int>(FShiftParagraph));
  uint32_t* const cuts = FIndex + 2 * FWrappedCount + WrappedCutsBefore(w);
  const uint32_t count = static_cast<uint32_t>(PiecesOf(w) - 1);
  for (uint32_t j = FShiftFrom; j < count; ++j) cuts[j] += FShift;
  FShiftFrom = UINT32_MAX;
  FShift = 0;
}

void TParagraphBlock::Settle() noexcept {
  CloseGap();
  SettleCuts();
}

void TParagraphBlock::MoveGap(uint32_t Offset) noexcept {
  if (FGapLen > 0 && Offset < FGapAt)
    std::memmove(Base() + Offset + FGapLen, Base() + Offset, FGapAt - Offset);
  else if (FGapLen > 0 && Offset > FGapAt)
    std::memmove(Base() + FGapAt, Base() + FGapAt + FGapLen, Offset - FGapAt);
  FGapAt = Offset;
}

int TParagraphBlock::FirstLine(int K) const {
  const size_t w = WrappedAt(K);
  return K + static_cast<int>(w < FWrappedCount ? WrappedCutsBefore(w) : FCutCount);
}

TBlockLine TParagraphBlock::Locate(int Line) const {
  // The last wrapped paragraph that starts at or before Line.
  const uint32_t line = static_cast<uint32_t>(Line);
  // An entry's index plus the cuts before it is the visual line where that paragraph starts, and
  // these sums rise from entry to entry, so they can be searched directly.
  const size_t after =
      FirstNotLess(FWrappedCount, [&](size_t i) { return WrappedIndex(i) + WrappedCutsBefore(i) <= line; });
  if (after == 0) return {Line, 0};
  const int index = static_cast<int>(WrappedIndex(after - 1));
  const int first = index + static_cast<int>(WrappedCutsBefore(after - 1));
  const int pieces = PiecesOf(after - 1);
  if (Line < first + pieces) return {index, Line - first};
  return {index + 1 + (Line - first - pieces), 0};
}

namespace {
// The ends (of EndBytes bytes each) that a lookup of visual line Line reads once the wrapped
// entries have told its paragraph, which is at most Cuts before the line's own number: its
// end and the one before.
void PrefetchEndsOfLine(const char* Ends, uint32_t EndBytes, uint32_t Count, uint32_t Cuts, uint32_t Line) {
  Prefetch(Ends + EndBytes * (Line > Cuts ? Line - Cuts - 1 : 0));
  Prefetch(Ends + EndBytes * std::min(Line, Count - 1));
}

// Where the ends of a block known by its hint start (Cuts inner cuts before them), and their width.
const char* EndsOfHint(const TBlockHint& Hint, uint32_t Cuts) {
  // The same layout as HeadWords: two words for each wrapped entry, then the cuts. It is address
  // arithmetic alone, as the hint may be out of date.
  return reinterpret_cast<const char*>(Hint.Index + 2 * Hint.Wrapped + Cuts);
}
uint32_t EndBytesOfHint(const TBlockHint& Hint) { return Hint.WideEnds ? 4 : 2; }

// The text about Part / Whole of the way into a block's Size bytes, with some room on
// either side: where a line or a paragraph would lie were all of the block's as long.
void PrefetchTextNear(const char* Text, uint32_t Size, uint64_t Part, uint64_t Whole) {
  if (Text == nullptr || Size == 0 || Whole == 0) return;
  constexpr uint32_t kAround = 256;
  const uint32_t guess = static_cast<uint32_t>(Size * Part / Whole);
  const uint32_t from = guess > kAround ? guess - kAround : 0;
  const uint32_t to = std::min(Size, guess + kAround);
  // A guess far past the end would leave from beyond to; the test keeps the unsigned difference
  // from wrapping.
  if (to > from) PrefetchBytes(Text + from, to - from);
}
}  // namespace

void TParagraphBlock::PrefetchLine(int Line) const {
  if (FIndex == nullptr) return;
  PrefetchEndsOfLine(EndsAt(), EndBytes(), FCount, FCutCount, static_cast<uint32_t>(Line));
}

void TParagraphBlock::PrefetchLineText(const TBlockHint& Hint, const TBlockSums& Own, int Line) {
  if (Hint.Index == nullptr || Own.Paragraphs <= 0) return;
  const uint32_t count = static_cast<uint32_t>(Own.Paragraphs);
  // Each paragraph has one line plus one for each inner cut, so the difference of the two sums is
  // the number of cuts, which the hint does not carry.
  const uint32_t cuts = static_cast<uint32_t>(Own.Lines - Own.Paragraphs);
  Prefetch(Hint.Index);
  PrefetchEndsOfLine(EndsOfHint(Hint, cuts), EndBytesOfHint(Hint), count, cuts, static_cast<uint32_t>(Line));
  PrefetchTextNear(Hint.Text, static_cast<uint32_t>(Own.Bytes), static_cast<uint32_t>(Line),
                   static_cast<uint32_t>(Own.Lines));
}

void TParagraphBlock::PrefetchParagraphText(const TBlockHint& Hint, const TBlockSums& Own, int K) {
  if (Hint.Index == nullptr || Own.Paragraphs <= 0) return;
  const uint32_t cuts = static_cast<uint32_t>(Own.Lines - Own.Paragraphs);
  const char* const ends = EndsOfHint(Hint, cuts);
  const uint32_t endBytes = EndBytesOfHint(Hint);
  const uint32_t k = static_cast<uint32_t>(K);
  // Unlike a visual line, K names its paragraph exactly, so the two ends that bound its text are
  // known: K's own and the one before, which is its start.
  Prefetch(ends + endBytes * (k > 0 ? k - 1 : 0));
  Prefetch(ends + endBytes * k);
  PrefetchTextNear(Hint.Text, static_cast<uint32_t>(Own.Bytes), static_cast<uint32_t>(K),
                   static_cast<uint32_t>(Own.Paragraphs));
}

void TParagraphBlock::PrefetchEdit(int K) const {
  if (FIndex == nullptr) return;
  Remember(K);
  const uint32_t start = Start(K), end = End(K);
  // What a long paragraph's edit reads and moves is asked for as it goes, not in advance;
  // the paragraph itself was read just before (its line), and so were the ends about it.
  constexpr uint32_t kAhead = 4096;
  const uint32_t head = start, tail = FSize - end;
  if (std::min(head, tail) <= kAhead) {
    if (head < tail)
      PrefetchBytes(Base(), head);
    else
      PrefetchBytes(Base() + end, tail);
  }
}

int TParagraphBlock::ParagraphEndingAtOrAfter(uint32_t Bytes) const {
  return WithEnds([&](const auto* ends) {
    return static_cast<int>(FirstNotLess(FCount, [&](size_t i) { return ends[i] < Bytes; }));
  });
}

int TParagraphBlock::ParagraphEndingAtOrAfter(uint32_t Bytes, int From) const {
  // Tries at most the eight paragraphs after From, clipped to the block. The ends never decrease
  // and From's lies before Bytes, so the first hit is also the first of the whole block. If none
  // fits, the full search answers.
  const uint32_t last = std::min(FCount, static_cast<uint32_t>(From) + 9);
  for (uint32_t k = static_cast<uint32_t>(From) + 1; k < last; ++k)
    if (End(static_cast<int>(k)) >= Bytes) return static_cast<int>(k);
  return ParagraphEndingAtOrAfter(Bytes);
}

char* TParagraphBlock::WriteText(char* Out, const char* OutEnd) const {
  if (FGapLen > 0) {
    // The room inside the text is stepped over (a block edited in place; rare).
    for (uint32_t k = 0; k < FCount; ++k) {
      const TTextView text = TextOf(static_cast<int>(k));
      const uint32_t head = std::min(text.HeadLength, text.Length);
      if (head > 0) std::memcpy(Out, text.Head, head);
      if (text.Length > head) std::memcpy(Out + head, text.TailBase + head, text.Length - head);
      Out += text.Length;
      *Out++ = '\r';
      *Out++ = '\n';
    }
    return Out;
  }
  return WithEnds([&](const auto* ends) { return WriteParagraphs(ends, Out, OutEnd); });
}

template <class TEndValue>
char* TParagraphBlock::WriteParagraphs(const TEndValue* ends, char* Out, const char* OutEnd) const {
  const char* const base = Base();
  // The limit for rounded reads is the end of the buffer and not of the text, so the room behind
  // the text can serve as the slack.
  const char* const bufferEnd = FText.get() + FCapacity;
  uint32_t start = 0;
  for (uint32_t k = 0; k < FCount; ++k) {
    const uint32_t length = ends[k] - start;
    const char* const from = base + start;
    // Most paragraphs are short: they go in copies of 16 bytes, which may take bytes past the
    // paragraph (the buffer and the output have room for them; what follows overwrites them)
    // and cost less than a copy of any length.
    const uint32_t rounded = (length + 15) & ~15u;
    // A paragraph of 20 bytes is rounded to 32 and goes in two copies; Out then advances by 20 and
    // CR LF overwrites the first surplus bytes. Near the end of either buffer the rounded size no
    // longer fits and the exact copy takes over. An empty paragraph rounds to 0 and copies
    // nothing.
    if (length <= 64 && static_cast<size_t>(bufferEnd - from) >= rounded &&
        static_cast<size_t>(OutEnd - Out) >= rounded) {
      for (uint32_t i = 0; i < rounded; i += 16) std::memcpy(Out + i, from + i, 16);
    } else if (length > 0) {
      std::memcpy(Out, from, length);
    }
    Out += length;
    *Out++ = '\r';
    *Out++ = '\n';
    start = ends[k];
  }
  return Out;
}

size_t TParagraphBlock::StorageBytes() const {
  // An index from the arena is counted in the arena's own StorageBytes; adding it here would count
  // it twice.
  const bool ownIndex = FArena == nullptr;
  return sizeof(*this) + FCapacity + (ownIndex ? FIndexCapacity * sizeof(uint32_t) : 0) +
         FObjects.capacity() * sizeof(TObject*);
}

void TParagraphBlock::SetObject(int K, TObject* Object) {
  if (FObjects.empty()) {
    if (Object == nullptr) return;
    // The list is created with the first object and then has an entry for each paragraph, a size
    // that InsertEmpty, Erase, SplitInto and Absorb keep in step. Setting null on a block without
    // objects allocates nothing.
    FObjects.assign(FCount, nullptr);
  }
  FObjects[static_cast<size_t>(K)] = Object;
}

void TParagraphBlock::ReserveObject() {
  if (!FObjects.empty() && FObjects.size() == FObjects.capacity()) FObjects.reserve(FObjects.size() * 2);
}

void TParagraphBlock::ReserveInPlace(uint32_t Size) {
  if (Size <= FCapacity - FFront) return;
  // Room split before and after the text, as a new buffer of Set has it.
  const uint32_t capacity = std::max(Size, Size + Size / 4);
  const uint32_t front = (capacity - Size) / 2;
  auto text = std::make_unique_for_overwrite<char[]>(capacity);
  if (FSize > 0) std::memcpy(text.get() + front, Base(), FSize);
  FText = std::move(text);
  FCapacity = capacity;
  FFront = front;
}

namespace {
// What a change of cuts amounts to for a paragraph of OldCount cuts.
struct TCutCounts {
  uint32_t Keep, OldEnd, Count;
};
TCutCounts CountsOf(const TCutChange& Change, uint32_t OldCount) {
  const uint32_t oldEnd = std::min(Change.OldEnd, OldCount);
  const uint32_t keep = std::min(Change.Keep, oldEnd);
  return {keep, oldEnd, keep + Change.WindowCount + (OldCount - oldEnd)};
}
}  // namespace

uint32_t TParagraphBlock::IndexBytesForCuts(int K, const TCutChange& Change) const {
  const size_t w = WrappedAt(K);
  const bool wrapped = w < FWrappedCount && WrappedIndex(w) == static_cast<uint32_t>(K);
  const uint32_t oldCount = wrapped ? static_cast<uint32_t>(PiecesOf(w) - 1) : 0;
  const uint32_t count = CountsOf(Change, oldCount).Count;
  const uint32_t used = UsedBytes();
  // A new wrapped entry first (8 bytes), then the cuts replaced.
  const uint32_t entry = !wrapped && count > 0 ? 8 : 0;
  const uint32_t removedEntry = wrapped && count == 0 ? 8 : 0;
  return std::max(used + entry, used + entry - removedEntry - 4 * oldCount + 4 * count);
}

void TParagraphBlock::PrepareSet(int K, uint32_t Length, int CutCount) {
  PrepareReplace(K, End(K) - Start(K), Length, TCutChange::All(nullptr, CutCount));
}

void TParagraphBlock::PrepareReplace(int K, uint32_t Removed, uint32_t Length, const TCutChange& Cuts) {
  if (!Cuts.Unwrapped && EditsInPlace(K, Removed, Length, Cuts)) {
    const uint32_t size = FSize - Removed + Length;
    if (size > kNarrowEndsLimit) WidenEnds();
    ReserveIndex(IndexBytesForCuts(K, Cuts));
    // The room kept for the edit, or room for the edit on one side of the text to open it
    // anew (the room the buffer has is used first: a new buffer is the last resort).
    if (Length <= FGapLen + Removed) return;
    const uint32_t need = Length - Removed;
    if (FCapacity - FSize >= 2 * need) return;
    const uint32_t capacity = FSize + 2 * (need + GapFor(size));
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    // From here on nothing needs memory; the text moves, as it stands, into the new buffer.
    CloseGap();
    const uint32_t front = (capacity - FSize) / 2;
    if (FSize > 0) std::memcpy(text.get() + front, Base(), FSize);
    FText = std::move(text);
    FCapacity = capacity;
    FFront = front;
    return;
  }
  Settle();
  const uint32_t size = FSize - Removed + Length;
  if (size > kNarrowEndsLimit) WidenEnds();
  if (!Cuts.Unwrapped) ReserveIndex(IndexBytesForCuts(K, Cuts));
  // Replace moves the text in place when it fits either way; otherwise it is given the room.
  const uint32_t grow = Length > Removed ? Length - Removed : 0;
  if (grow > FFront && size > FCapacity - FFront) ReserveInPlace(size);
}

void TParagraphBlock::Reserve(uint32_t Need, uint32_t Keep) {
  // Only the room from FFront on counts, since the text keeps its place when it fits. Otherwise
  // the new buffer has at least half as much again, so repeated appends do not copy the text each
  // time, and the text starts at its front.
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
  Replace(K, 0, End(K) - Start(K), Text, TCutChange::All(Cuts, CutCount));
}

void TParagraphBlock::Replace(int K, uint32_t From, uint32_t Removed, std::string_view Text,
                              const TCutChange& Cuts) {
  const uint32_t length = static_cast<uint32_t>(Text.size());
  PrepareReplace(K, Removed, length, Cuts);
  // From here on nothing needs memory.
  if (!Cuts.Unwrapped && EditsInPlace(K, Removed, length, Cuts)) {
    ReplaceInPlace(K, From, Removed, Text, Cuts);
    TrimIndex();
    return;
  }
  const uint32_t start = Start(K) + From, end = start + Removed;
  if (length != Removed) {
    const uint32_t size = FSize - Removed + length;
    const uint32_t head = start, tail = FSize - end;
    // The shorter side of the range moves, into the room before the text or after it.
    const uint32_t grow = length > Removed ? length - Removed : 0;
    const bool headFits = grow <= FFront;
    const bool tailFits = size <= FCapacity - FFront;
    if (headFits && (head < tail || !tailFits)) {
      char* const base = Base();
      const uint32_t front = FFront + Removed - length;  // modulo 2^32: either way
      if (head > 0) std::memmove(FText.get() + front, base, head);
      FFront = front;
    } else {
      // PrepareReplace made the room behind the text when the room before it was too small.
      if (tail > 0) std::memmove(Base() + start + length, Base() + end, tail);
    }
    FSize = size;
    const uint32_t delta = length - Removed;  // modulo 2^32: adding it shifts either way
    WithEnds([&](auto* ends) {
      using TEnd = std::remove_reference_t<decltype(*ends)>;
      for (uint32_t j = static_cast<uint32_t>(K); j < FCount; ++j)
        ends[j] = static_cast<TEnd>(ends[j] + delta);
    });
  }
  if (length > 0) std::memcpy(Base() + start, Text.data(), length);
  if (!Cuts.Unwrapped) ChangeCuts(K, Cuts);
  // Room left by text that went away is given back once it is most of the buffer.
  if (FCapacity > 4096 && FSize < FCapacity / 4) ShrinkToFit();
  TrimIndex();
}

bool TParagraphBlock::EditsInPlace(int K, uint32_t Removed, uint32_t Length, const TCutChange& Cuts) const {
  const uint32_t length = End(K) - Start(K);
  if (length < kInPlaceFrom || length - Removed + Length < kInPlaceFrom) return false;
  const int pieces = PieceCount(K);
  return pieces >= 2 && CountsOf(Cuts, static_cast<uint32_t>(pieces - 1)).Count >= 1;
}

void TParagraphBlock::ReplaceInPlace(int K, uint32_t From, uint32_t Removed, std::string_view Text,
                                     const TCutChange& Cuts) {
  // Another paragraph's cuts get their shift first.
  if (FShiftFrom != UINT32_MAX && FShiftParagraph != static_cast<uint32_t>(K)) SettleCuts();
  const uint32_t length = static_cast<uint32_t>(Text.size());
  const uint32_t start = Start(K), at = start + From;
  if (length > FGapLen + Removed) {
    // The room opened anew at the edit, from the side that has more of it (PrepareReplace saw
    // to it that this is enough for the edit), and no more than the paragraph's share.
    CloseGap();
    const uint32_t back = FCapacity - FFront - FSize;
    const uint32_t gap =
        std::min(length - Removed + GapFor(FSize - Removed + length), std::max(FFront, back));
    if (FFront >= back) {
      if (at > 0) std::memmove(FText.get() + FFront - gap, Base(), at);
      FFront -= gap;
    } else {
      if (FSize > at) std::memmove(Base() + at + gap, Base() + at, FSize - at);
    }
    FGapAt = at;
    FGapLen = gap;
  } else {
    MoveGap(at);
  }
  // The removed bytes, right after the room, join it; the new ones take its end.
  FGapLen += Removed;
  if (length > 0) std::memcpy(Base() + FGapAt + FGapLen - length, Text.data(), length);
  FGapLen -= length;
  FSize = FSize - Removed + length;
  const uint32_t delta = length - Removed;  // modulo 2^32: adding it shifts either way
  WithEnds([&](auto* ends) {
    using TEnd = std::remove_reference_t<decltype(*ends)>;
    for (uint32_t j = static_cast<uint32_t>(K); j < FCount; ++j) ends[j] = static_cast<TEnd>(ends[j] + delta);
  });
  ChangeCutsInPlace(K, Cuts);
  // The room goes to the last cut at or before the edit, so that no piece lies on both sides.
  const TCutsView cuts = CutsOf(K);
  const int before = FirstCutAtOrAfter(cuts, PieceCount(K) - 1, From + 1);  // the cuts at or before From
  MoveGap(start + (before == 0 ? 0 : cuts[static_cast<size_t>(before - 1)]));
  if (FGapLen == 0) FGapAt = 0;
}

void TParagraphBlock::ChangeCutsInPlace(int K, const TCutChange& Change) {
  const uint32_t k = static_cast<uint32_t>(K);
  const size_t w = WrappedAt(K);
  const uint32_t first = WrappedCutsBefore(w);
  const uint32_t oldCount = static_cast<uint32_t>(PiecesOf(w) - 1);
  const TCutCounts counts = CountsOf(Change, oldCount);
  const uint32_t at = 2 * FWrappedCount + first;
  uint32_t* cuts = FIndex + at;
  // The cuts kept before the window stand as they are; those after it all lack one shift.
  const bool shifted = FShiftFrom != UINT32_MAX && FShiftParagraph == k;
  const uint32_t from = shifted ? FShiftFrom : counts.OldEnd;
  const uint32_t shift = shifted ? FShift : 0;
  for (uint32_t j = from; j < counts.Keep; ++j) cuts[j] += shift;
  for (uint32_t j = counts.OldEnd; j < std::min(from, oldCount); ++j) cuts[j] -= shift;
  Splice(4 * (at + counts.Keep), 4 * (counts.OldEnd - counts.Keep), 4 * Change.WindowCount);
  cuts = FIndex + at;
  if (Change.WindowCount > 0)
    std::memcpy(cuts + counts.Keep, Change.Window, Change.WindowCount * sizeof(uint32_t));
  FCutCount = FCutCount - oldCount + counts.Count;
  const uint32_t delta = counts.Count - oldCount;  // modulo 2^32
  for (size_t j = w + 1; j < FWrappedCount; ++j) FIndex[2 * j + 1] += delta;
  const uint32_t tail = counts.Keep + Change.WindowCount;
  if (tail < counts.Count) {
    FShiftParagraph = k;
    FShiftFrom = tail;
    FShift = shift + Change.Shift;
  } else {
    FShiftFrom = UINT32_MAX;
    FShift = 0;
  }
}

void TParagraphBlock::Split(int K, uint32_t At, const uint32_t* HeadCuts, int HeadCount,
                            const uint32_t* TailCuts, int TailCount) {
  Settle();
  // The room first: one more end, two wrapped entries and the cuts of both parts.
  ReserveIndex(UsedBytes() + EndBytes() + 16 + 4 * static_cast<uint32_t>(HeadCount + TailCount));
  ReserveObject();
  // From here on nothing needs memory: the cuts that grow the index come before those that
  // shrink it (a shrink may give room back). The new paragraph starts empty at K's end; K's
  // end then moves back to At, which hands it the rest of K's text.
  InsertEmpty(K + 1);
  SetEnd(K, Start(K) + At);
  SetCuts(K + 1, TailCuts, TailCount);
  SetCuts(K, HeadCuts, HeadCount);
  if (!FObjects.empty()) FObjects[static_cast<size_t>(K)] = nullptr;
  TrimIndex();
}

void TParagraphBlock::Join(int K, const uint32_t* Cuts, int CutCount) {
  Settle();
  ReserveIndex(UsedBytes() + 8 + 4 * static_cast<uint32_t>(CutCount));
  // From here on nothing needs memory (the joined cuts first, as in Split). Without K's end,
  // K + 1 starts where K did.
  SetCuts(K, Cuts, CutCount);
  SetCuts(K + 1, nullptr, 0);
  Splice(4 * HeadWords() + EndBytes() * static_cast<uint32_t>(K), EndBytes(), 0);
  --FCount;
  for (size_t j = WrappedAt(K + 1); j < FWrappedCount; ++j) --FIndex[2 * j];
  Forget();
  if (!FObjects.empty()) {
    FObjects.erase(FObjects.begin() + K);
    FObjects[static_cast<size_t>(K)] = nullptr;
  }
  TrimIndex();
}

void TParagraphBlock::ChangeCuts(int K, const TCutChange& Change) {
  Settle();
  ReserveIndex(IndexBytesForCuts(K, Change));
  // From here on the splices below need no memory.
  const uint32_t k = static_cast<uint32_t>(K);
  const size_t w = WrappedAt(K);
  const bool wrapped = w < FWrappedCount && WrappedIndex(w) == k;
  const uint32_t first = w < FWrappedCount ? WrappedCutsBefore(w) : FCutCount;
  const uint32_t oldCount = wrapped ? static_cast<uint32_t>(PiecesOf(w) - 1) : 0;
  const TCutCounts counts = CountsOf(Change, oldCount);
  const uint32_t count = counts.Count;
  if (oldCount == 0 && count == 0) return;
  // The wrapped entry first (it lies before the cuts), then the cuts themselves.
  const uint32_t entry = static_cast<uint32_t>(2 * w);
  size_t next = w + 1;
  if (wrapped && count == 0) {
    Splice(4 * entry, 8, 0);
    --FWrappedCount;
    next = w;
  } else if (!wrapped) {
    Splice(4 * entry, 0, 8);
    ++FWrappedCount;
    FIndex[entry] = k;
    FIndex[entry + 1] = first;
  }
  // Only the window's cuts are written; those after it are shifted where they lie.
  const uint32_t at = 2 * FWrappedCount + first;
  Splice(4 * (at + counts.Keep), 4 * (counts.OldEnd - counts.Keep), 4 * Change.WindowCount);
  uint32_t* const cuts = FIndex + at;
  FCutCount = FCutCount - oldCount + count;
  if (Change.WindowCount > 0)
    std::memcpy(cuts + counts.Keep, Change.Window, Change.WindowCount * sizeof(uint32_t));
  if (Change.Shift != 0)
    for (uint32_t j = counts.Keep + Change.WindowCount; j < count; ++j) cuts[j] += Change.Shift;
  // The cut counts of the entries after it (which give its own number of pieces).
  const uint32_t delta = count - oldCount;  // modulo 2^32: adding it shifts either way
  for (size_t j = next; j < FWrappedCount; ++j) FIndex[2 * j + 1] += delta;
  Forget();
  TrimIndex();
}

void TParagraphBlock::Insert(int K, std::string_view Text, const uint32_t* Cuts, int CutCount) {
  Settle();
  const uint32_t length = static_cast<uint32_t>(Text.size());
  if (FSize + length > kNarrowEndsLimit) WidenEnds();
  // The new end, a wrapped entry and the cuts; the text where Set moves it in place.
  ReserveIndex(UsedBytes() + EndBytes() + 8 + 4 * static_cast<uint32_t>(CutCount));
  ReserveInPlace(FSize + length);
  ReserveObject();
  InsertEmpty(K);
  Set(K, Text, Cuts, CutCount);
}

void TParagraphBlock::InsertEmpty(int K) {
  const uint32_t start = Start(K);
  Splice(4 * HeadWords() + EndBytes() * static_cast<uint32_t>(K), 0, EndBytes());
  ++FCount;
  SetEnd(K, start);
  for (size_t j = WrappedAt(K); j < FWrappedCount; ++j) ++FIndex[2 * j];
  Forget();
  if (!FObjects.empty()) FObjects.insert(FObjects.begin() + K, nullptr);
}

void TParagraphBlock::Erase(int K) {
  Settle();
  Set(K, std::string_view(), nullptr, 0);
  Splice(4 * HeadWords() + EndBytes() * static_cast<uint32_t>(K), EndBytes(), 0);
  --FCount;
  for (size_t j = WrappedAt(K); j < FWrappedCount; ++j) --FIndex[2 * j];
  Forget();
  if (!FObjects.empty()) FObjects.erase(FObjects.begin() + K);
  TrimIndex();
}

void TParagraphBlock::EraseRange(int K, int N) noexcept {
  Settle();
  const uint32_t k = static_cast<uint32_t>(K), n = static_cast<uint32_t>(N);
  const uint32_t start = Start(K), end = End(K + N - 1), removed = end - start;
  // The text: the shorter side of the range moves over it.
  if (start <= FSize - end) {
    if (start > 0) std::memmove(Base() + removed, Base(), start);
    FFront += removed;
  } else if (FSize > end) {
    std::memmove(Base() + start, Base() + end, FSize - end);
  }
  FSize -= removed;
  // The index shrinks in place: the ends after the range move down by its bytes, then the
  // ends, the cuts and the wrapped entries of the range go.
  const size_t w0 = WrappedAt(K), w1 = WrappedAt(K + N);
  const uint32_t c0 = w0 < FWrappedCount ? WrappedCutsBefore(w0) : FCutCount;
  const uint32_t c1 = w1 < FWrappedCount ? WrappedCutsBefore(w1) : FCutCount;
  WithEnds([&](auto* ends) {
    using TEnd = std::remove_reference_t<decltype(*ends)>;
    for (uint32_t j = k + n; j < FCount; ++j) ends[j] = static_cast<TEnd>(ends[j] - removed);
  });
  Splice(4 * HeadWords() + EndBytes() * k, EndBytes() * n, 0);
  FCount -= n;
  Splice(4 * (2 * FWrappedCount + c0), 4 * (c1 - c0), 0);
  FCutCount -= c1 - c0;
  Splice(8 * static_cast<uint32_t>(w0), 8 * static_cast<uint32_t>(w1 - w0), 0);
  FWrappedCount -= static_cast<uint32_t>(w1 - w0);
  for (size_t j = w0; j < FWrappedCount; ++j) {
    FIndex[2 * j] -= n;
    FIndex[2 * j + 1] -= c1 - c0;
  }
  Forget();
  if (!FObjects.empty()) FObjects.erase(FObjects.begin() + K, FObjects.begin() + K + N);
  if (FCapacity > 4096 && FSize < FCapacity / 4) ShrinkToFit();
  TrimIndex();
}

void TParagraphBlock::PrepareAppend(uint32_t Length, int CutCount, uint32_t ReserveBytes) {
  Settle();
  if (FSize + Length > kNarrowEndsLimit) WidenEnds();
  ReserveIndex(UsedBytes() + EndBytes() + (CutCount > 0 ? 8 + 4 * static_cast<uint32_t>(CutCount) : 0));
  if (FSize + Length > FCapacity - FFront) Reserve(std::max(FSize + Length, ReserveBytes), FSize);
  ReserveObject();
}

void TParagraphBlock::Append(std::string_view Text, const uint32_t* Cuts, int CutCount,
                             uint32_t ReserveBytes) {
  const uint32_t length = static_cast<uint32_t>(Text.size());
  PrepareAppend(length, CutCount, ReserveBytes);
  // From here on nothing needs memory.
  if (length > 0) std::memcpy(Base() + FSize, Text.data(), length);
  FSize += length;
  InsertEmpty(static_cast<int>(FCount));
  SetEnd(static_cast<int>(FCount) - 1, FSize);
  if (CutCount > 0) SetCuts(static_cast<int>(FCount) - 1, Cuts, CutCount);
}

uint32_t* TParagraphBlock::NewIndexWith(const uint32_t* Wrapped, uint32_t WrappedCount, const uint32_t* Cuts,
                                        uint32_t CutCount, uint32_t Count, uint32_t EndBytes) const {
  // The ends are left unset for the caller to write. The size equals what Used() gives once the
  // same counts are set, which lets callers take FIndexCapacity from it: 3 narrow ends without
  // cuts take (6 + 3) / 4 = 2 words.
  uint32_t* const index = NewIndex(2 * WrappedCount + CutCount + (Count * EndBytes + 3) / 4);
  if (WrappedCount > 0) std::memcpy(index, Wrapped, 2 * WrappedCount * sizeof(uint32_t));
  if (CutCount > 0) std::memcpy(index + 2 * WrappedCount, Cuts, CutCount * sizeof(uint32_t));
  return index;
}

void TParagraphBlock::Fill(const std::string_view* Lines, size_t N, uint32_t Bytes, uint32_t Room,
                           const uint32_t* Wrapped, uint32_t WrappedCount, const uint32_t* Cuts,
                           uint32_t CutCount) {
  Settle();
  // Both arrays first: the block changes only once both are there.
  auto buffer = std::make_unique_for_overwrite<char[]>(std::max<uint32_t>(Bytes + 2 * Room, 1));
  const bool wide = Bytes > kNarrowEndsLimit;
  uint32_t* const index =
      NewIndexWith(Wrapped, WrappedCount, Cuts, CutCount, static_cast<uint32_t>(N), wide ? 4 : 2);
  FreeIndex();
  FText = std::move(buffer);
  FCapacity = Bytes + 2 * Room;
  FFront = Room;
  FSize = 0;
  FCount = static_cast<uint32_t>(N);
  FWideEnds = wide;
  FIndex = index;
  FWrappedCount = WrappedCount;
  FCutCount = CutCount;
  FIndexCapacity = Used();
  char* const base = Base();
  WithEnds([&](auto* ends) {
    using TEnd = std::remove_reference_t<decltype(*ends)>;
    for (size_t i = 0; i < N; ++i) {
      const std::string_view text = Lines[i];
      if (!text.empty()) std::memcpy(base + FSize, text.data(), text.size());
      FSize += static_cast<uint32_t>(text.size());
      ends[i] = static_cast<TEnd>(FSize);
    }
  });
  FObjects.clear();
  Forget();
}

TParagraphBlock::TNewCuts TParagraphBlock::MakeAllCuts(const uint32_t* Wrapped, uint32_t WrappedCount,
                                                       const uint32_t* Cuts, uint32_t CutCount) const {
  TNewCuts made;
  made.Index = NewIndexWith(Wrapped, WrappedCount, Cuts, CutCount, FCount, EndBytes());
  made.Words = 2 * WrappedCount + CutCount + (FCount * EndBytes() + 3) / 4;
  made.WrappedCount = WrappedCount;
  made.CutCount = CutCount;
  if (FCount > 0) std::memcpy(made.Index + 2 * WrappedCount + CutCount, EndsAt(), FCount * EndBytes());
  return made;
}

void TParagraphBlock::TakeAllCuts(const TNewCuts& New) noexcept {
  Settle();
  FreeIndex();
  FIndex = New.Index;
  FWrappedCount = New.WrappedCount;
  FCutCount = New.CutCount;
  FIndexCapacity = New.Words;
  Forget();
}

void TParagraphBlock::DropCuts(TNewCuts& New) const noexcept {
  if (New.Index == nullptr) return;
  if (FArena != nullptr)
    FArena->Release(New.Index, New.Words);
  else
    delete[] New.Index;
  New.Index = nullptr;
}

void TParagraphBlock::SplitInto(TParagraphBlock& Tail, int At) {
  Settle();
  const uint32_t at = static_cast<uint32_t>(At);
  const uint32_t start = Start(At);
  const uint32_t w = static_cast<uint32_t>(WrappedAt(At));
  const uint32_t cutsFrom = w < FWrappedCount ? WrappedCutsBefore(w) : FCutCount;
  // The tail's text, exactly sized.
  Tail.FreeIndex();
  Tail.FArena = FArena;
  Tail.FSize = FSize - start;
  Tail.FCapacity = Tail.FSize;
  Tail.FText = std::make_unique_for_overwrite<char[]>(std::max<uint32_t>(Tail.FSize, 1));
  Tail.FFront = 0;
  if (Tail.FSize > 0) std::memcpy(Tail.FText.get(), Base() + start, Tail.FSize);
  // The tail's index: the entries, cuts and ends from the split on, made relative to it.
  Tail.FCount = FCount - at;
  Tail.FWrappedCount = FWrappedCount - w;
  Tail.FCutCount = FCutCount - cutsFrom;
  Tail.FWideEnds = Tail.FSize > kNarrowEndsLimit;
  Tail.FIndexCapacity = Tail.Used();
  Tail.FIndex = Tail.NewIndex(Tail.FIndexCapacity);
  for (uint32_t j = 0; j < Tail.FWrappedCount; ++j) {
    Tail.FIndex[2 * j] = WrappedIndex(w + j) - at;
    Tail.FIndex[2 * j + 1] = WrappedCutsBefore(w + j) - cutsFrom;
  }
  if (Tail.FCutCount > 0)
    std::memcpy(Tail.FIndex + 2 * Tail.FWrappedCount, Cuts() + cutsFrom, Tail.FCutCount * sizeof(uint32_t));
  for (uint32_t j = 0; j < Tail.FCount; ++j)
    Tail.SetEnd(static_cast<int>(j), End(static_cast<int>(at + j)) - start);
  if (!FObjects.empty()) {
    Tail.FObjects.assign(FObjects.begin() + At, FObjects.end());
    FObjects.resize(at);
    FObjects.shrink_to_fit();
  }
  // This block keeps the head, its index and its text in arrays of their size: the head's
  // cuts move down over the tail's entries, its ends over the tail's cuts.
  std::memmove(FIndex + 2 * w, Cuts(), cutsFrom * sizeof(uint32_t));
  std::memmove(FIndex + 2 * w + cutsFrom, EndsAt(), at * EndBytes());
  FWrappedCount = w;
  FCutCount = cutsFrom;
  FCount = at;
  Forget();
  Tail.Forget();
  FitIndex();
  FSize = start;
  ShrinkToFit();
}

void TParagraphBlock::Absorb(TParagraphBlock& Next) {
  Settle();
  Next.Settle();
  const uint32_t base = FSize;
  const uint32_t size = FSize + Next.FSize;
  // What can fail first: the objects, the index of both and the room for the text.
  std::vector<TObject*> objects;
  if (!FObjects.empty() || !Next.FObjects.empty()) {
    objects.reserve(FCount + Next.FCount);
    objects = FObjects;
    objects.resize(FCount, nullptr);
    if (Next.FObjects.empty())
      objects.resize(FCount + Next.FCount, nullptr);
    else
      objects.insert(objects.end(), Next.FObjects.begin(), Next.FObjects.end());
  }
  // One index of both, exactly sized, with ends of the width the joined text needs.
  const uint32_t wrapped = FWrappedCount + Next.FWrappedCount;
  const uint32_t cuts = FCutCount + Next.FCutCount;
  const uint32_t count = FCount + Next.FCount;
  const bool wide = size > kNarrowEndsLimit;
  const uint32_t words = 2 * wrapped + cuts + (count * (wide ? 4 : 2) + 3) / 4;
  uint32_t* const index = NewIndex(words);
  try {
    Reserve(size, FSize);
  } catch (...) {
    if (FArena != nullptr)
      FArena->Release(index, words);
    else
      delete[] index;
    throw;
  }
  // From here on nothing needs memory.
  if (Next.FSize > 0) std::memcpy(Base() + FSize, Next.Base(), Next.FSize);
  FSize = size;
  uint32_t* out = index;
  if (FWrappedCount > 0) std::memcpy(out, FIndex, 2 * FWrappedCount * sizeof(uint32_t));
  out += 2 * FWrappedCount;
  for (uint32_t j = 0; j < Next.FWrappedCount; ++j) {
    *out++ = Next.WrappedIndex(j) + FCount;
    *out++ = Next.WrappedCutsBefore(j) + FCutCount;
  }
  if (FCutCount > 0) std::memcpy(out, Cuts(), FCutCount * sizeof(uint32_t));
  out += FCutCount;
  if (Next.FCutCount > 0) std::memcpy(out, Next.Cuts(), Next.FCutCount * sizeof(uint32_t));
  out += Next.FCutCount;
  uint32_t* const wideEnds = out;
  TNarrowEnd* const narrowEnds = reinterpret_cast<TNarrowEnd*>(out);
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t end =
        j < FCount ? End(static_cast<int>(j)) : base + Next.End(static_cast<int>(j - FCount));
    if (wide)
      wideEnds[j] = end;
    else
      narrowEnds[j] = static_cast<TNarrowEnd>(end);
  }
  FObjects.swap(objects);
  FreeIndex();
  FIndex = index;
  FIndexCapacity = words;
  FWideEnds = wide;
  FWrappedCount = wrapped;
  FCutCount = cuts;
  FCount = count;
  Forget();
  Next = TParagraphBlock(Next.FArena);
}

void TParagraphBlock::ShrinkToFit() noexcept {
  Settle();
  if (FCapacity == FSize) return;
  std::unique_ptr<char[]> text;
  try {
    text = std::make_unique_for_overwrite<char[]>(std::max<uint32_t>(FSize, 1));
  } catch (const std::bad_alloc&) {
    return;  // the room stays: the text is as good in the larger buffer
  }
  if (FSize > 0) std::memcpy(text.get(), Base(), FSize);
  FText = std::move(text);
  FFront = 0;
  FCapacity = FSize;
}

// ---- TBlockTree ----

size_t TBlockTree::NodesFor(size_t Blocks, size_t (&Levels)[kMaxLevels], size_t& LevelCount) {
  // Enough levels that Before(Blocks) has a place, up to a single node at the top.
  size_t nodes = Blocks / kFanOut + 1, total = 0;
  LevelCount = 0;
  for (;;) {
    Levels[LevelCount++] = nodes;
    total += nodes;
    if (nodes == 1) return total;
    nodes = (nodes - 1) / kFanOut + 1;
  }
}

void TBlockTree::Reserve(size_t Blocks) {
  size_t levels[kMaxLevels], count = 0;
  FNodes.reserve(NodesFor(Blocks, levels, count));
  FHints.reserve((Blocks / kFanOut + 1) * kFanOut);
}

void TBlockTree::Build(const std::vector<TParagraphBlock>& Blocks) {
  // Both arrays are sized first (within the room Reserve took, with no memory), so that a
  // build that finds no memory leaves the tree as it was.
  size_t levels[kMaxLevels], levelCount = 0;
  const size_t total = NodesFor(Blocks.size(), levels, levelCount);
  if (total > FNodes.capacity() || (Blocks.size() / kFanOut + 1) * kFanOut > FHints.capacity()) {
    std::vector<TNode> nodes;
    std::vector<TBlockHint> hints;
    nodes.reserve(std::max(total, FNodes.capacity()));
    hints.reserve(std::max((Blocks.size() / kFanOut + 1) * kFanOut, FHints.capacity()));
    FNodes.swap(nodes);
    FHints.swap(hints);
  }
  FCount = static_cast<int>(Blocks.size());
  FHints.assign((Blocks.size() / kFanOut + 1) * kFanOut, TBlockHint());
  for (size_t b = 0; b < Blocks.size(); ++b) FHints[b] = Blocks[b].Hint();
  FNodes.resize(total);
  FLevelCount = levelCount;
  for (size_t level = 0, start = 0; level < levelCount; start += levels[level++]) FLevelStart[level] = start;
  // Each level from the one below: a child's sums are the blocks' own at the bottom, the last
  // running totals of a node above it.
  for (size_t level = 0; level < levelCount; ++level) {
    TNode* const here = FNodes.data() + FLevelStart[level];
    const TNode* const below = level > 0 ? FNodes.data() + FLevelStart[level - 1] : nullptr;
    const size_t belowCount = level > 0 ? levels[level - 1] : 0;
    for (size_t i = 0; i < levels[level] * kFanOut; ++i) {
      TNode& node = here[i / kFanOut];
      const int j = static_cast<int>(i % kFanOut);
      TBlockSums sums = j == 0 ? TBlockSums() : node.At(j - 1);
      if (level == 0 && i < Blocks.size()) sums += SumsOf(Blocks[i]);
      if (level > 0 && i < belowCount) sums += below[i].At(kFanOut - 1);
      node.Paragraphs[j] = sums.Paragraphs;
      node.Lines[j] = sums.Lines;
      node.Bytes[j] = sums.Bytes;
    }
  }
}

void TBlockTree::Add(int Index, const TBlockSums& Delta) {
  // Most edits change a block's bytes only: a sum that did not change is not touched.
  size_t at = static_cast<size_t>(Index);
  for (size_t level = 0; level < FLevelCount; ++level) {
    TNode& node = FNodes[FLevelStart[level] + at / kFanOut];
    const size_t from = at % kFanOut;
    if (Delta.Paragraphs != 0)
      for (size_t j = from; j < kFanOut; ++j) node.Paragraphs[j] += Delta.Paragraphs;
    if (Delta.Lines != 0)
      for (size_t j = from; j < kFanOut; ++j) node.Lines[j] += Delta.Lines;
    if (Delta.Bytes != 0)
      for (size_t j = from; j < kFanOut; ++j) node.Bytes[j] += Delta.Bytes;
    at /= kFanOut;
  }
}

TBlockSums TBlockTree::Before(int Index) const {
  TBlockSums sums;
  size_t at = static_cast<size_t>(Index);
  for (size_t level = 0; level < FLevelCount; ++level) {
    if (at % kFanOut > 0)
      sums += FNodes[FLevelStart[level] + at / kFanOut].At(static_cast<int>(at % kFanOut) - 1);
    at /= kFanOut;
  }
  return sums;
}
