#pragma once
// The line store's storage (internal): the paragraphs in runs of consecutive paragraphs,
// each run holding their text back to back in one buffer, with a small index per paragraph
// and the cut positions of the few paragraphs that wrap. A paragraph costs two bytes of
// index beyond its text (four in a run of more than 64 KB); its first visual line and its
// place in the buffer are sums kept per run, so an edit touches only its own run. A long
// wrapped paragraph is edited where it lies: its run keeps room at the cut of the last edit
// and puts off the shift of the cuts after it, so a keystroke costs what the distance from
// the last one and its own line cost, not what the paragraph's length does.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/text/index_arena.h"
#include "editor/text/prefetch.h"

class TObject;

// The first index I in 0 .. N for which Less(I) is false (Less holds for a prefix of the
// indexes), found without branches on the data. The last few dozen candidates are counted
// rather than halved: their reads do not wait for each other, so a search of a block's
// index that is not in the cache waits for memory about once instead of at every step.
template <class Less>
size_t FirstNotLess(size_t N, Less&& IsLess) {
  size_t base = 0, length = N;
  while (length > 32) {
    const size_t half = length / 2;
    base = IsLess(base + half - 1) ? base + half : base;
    length -= half;
  }
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) count += IsLess(base + i) ? 1 : 0;
  return base + count;
}

// A paragraph's inner cuts as its block holds them: those from ShiftFrom on lack a shift
// (Shift, modulo 2^32) that the block adds to them only when it must, so that an edit of a
// long paragraph does not touch every cut after it.
struct TCutsView {
  const uint32_t* Cuts = nullptr;
  uint32_t ShiftFrom = UINT32_MAX;
  uint32_t Shift = 0;
  uint32_t operator[](size_t J) const { return Cuts[J] + (J >= ShiftFrom ? Shift : 0); }
};

// The first of Count cuts at or after Value (Count when there is none).
inline int FirstCutAtOrAfter(const TCutsView& Cuts, int Count, uint32_t Value) {
  int lo = 0, hi = Count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (Cuts[static_cast<size_t>(mid)] < Value)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// A paragraph's text as its block holds it: in one run, or in two around the room that the
// block keeps at one of its cuts while it is edited (so no piece is ever in two parts).
struct TTextView {
  const char* Head = nullptr;  // the text before the room: offsets below HeadLength
  uint32_t HeadLength = 0;
  const char* TailBase = nullptr;  // offsets from HeadLength on lie at TailBase + offset
  uint32_t Length = 0;
  bool Whole() const { return HeadLength == Length; }
  char operator[](size_t Q) const { return Q < HeadLength ? Head[Q] : TailBase[Q]; }
  // Bytes From .. From+Count-1, which lie on one side of the room.
  std::string_view Run(size_t From, size_t Count) const {
    return {From < HeadLength ? Head + From : TailBase + From, Count};
  }
  // The whole text, when it lies in one run.
  std::string_view View() const { return {Head, Length}; }
  // Whether the bytes from From on are S.
  bool Holds(size_t From, std::string_view S) const {
    if (S.empty()) return true;
    const size_t head = From < HeadLength ? std::min<size_t>(S.size(), HeadLength - From) : 0;
    if (head > 0 && std::memcmp(Head + From, S.data(), head) != 0) return false;
    return head == S.size() || std::memcmp(TailBase + From + head, S.data() + head, S.size() - head) == 0;
  }
  // Bytes From .. From+Count-1 appended to Out, from either side.
  void AppendTo(std::string& Out, size_t From, size_t Count) const {
    const size_t head = From < HeadLength ? std::min<size_t>(Count, HeadLength - From) : 0;
    if (head > 0) Out.append(Head + From, head);
    if (Count > head) Out.append(TailBase + From + head, Count - head);
  }
};

// Where a visual line of a block is: paragraph and piece within the block.
struct TBlockLine {
  int Paragraph;
  int Piece;
};

// A paragraph's pieces as its block holds them.
struct TBlockParagraph {
  int PieceCount;
  TCutsView Cuts;  // its inner cuts (PieceCount - 1 of them)
  int FirstLine;   // the block's visual line of its first piece
};

// A change of a paragraph's inner cuts where they lie: its cuts Keep .. OldEnd-1 replaced by
// the WindowCount cuts at Window, and those from OldEnd on shifted by Shift (modulo 2^32).
// Keep and OldEnd past the paragraph's cuts count as its number of cuts.
struct TCutChange {
  uint32_t Keep = 0;
  uint32_t OldEnd = UINT32_MAX;
  const uint32_t* Window = nullptr;
  uint32_t WindowCount = 0;
  uint32_t Shift = 0;
  // The paragraph has no inner cuts before the change nor after it (most edits): its index
  // entries are not looked at.
  bool Unwrapped = false;
  // Every cut replaced by the Count cuts at Cuts.
  static TCutChange All(const uint32_t* Cuts, int Count) {
    return {0, UINT32_MAX, Cuts, static_cast<uint32_t>(Count), 0, false};
  }
};

// Sums over a run of blocks.
struct TBlockSums {
  int Paragraphs = 0;
  int Lines = 0;
  long long Bytes = 0;  // text bytes, line breaks not counted

  TBlockSums& operator+=(const TBlockSums& Other) {
    Paragraphs += Other.Paragraphs;
    Lines += Other.Lines;
    Bytes += Other.Bytes;
    return *this;
  }
  TBlockSums& operator-=(const TBlockSums& Other) {
    Paragraphs -= Other.Paragraphs;
    Lines -= Other.Lines;
    Bytes -= Other.Bytes;
    return *this;
  }
  friend TBlockSums operator+(TBlockSums A, const TBlockSums& B) { return A += B; }
};

// Where a block's index and text lay when the tree was last told, and how many wrapped
// entries head its index: addresses that a lookup asks memory for before it reads the block,
// never read through (they may be out of date).
struct TBlockHint {
  const uint32_t* Index = nullptr;
  const char* Text = nullptr;
  uint32_t Wrapped : 31 = 0;
  uint32_t WideEnds : 1 = 0;
};

// A run of consecutive paragraphs. Each paragraph's pieces are given by its inner cuts:
// the end (exclusive, counted from the paragraph's start) of every piece but the last.
//
// Everything a lookup reads lies in one small array (the block's index), in this order:
//   the wrapped paragraphs: per paragraph cut into 2 or more pieces, its index in the block
//     and the number of inner cuts of the wrapped paragraphs before it (its first cut; its
//     inner cuts run up to the next entry's first, or to the end of the cuts);
//   the inner cuts of the wrapped paragraphs, in order;
//   per paragraph the end of its text in the buffer: in two bytes while the block holds at
//     most 64 KB of text (nearly every block), in four from the moment it holds more.
// The array comes from the store's arena (or the heap, for a block of its own).
class TParagraphBlock {
 public:
  explicit TParagraphBlock(TIndexArena* Arena = nullptr) : FArena(Arena) {}
  ~TParagraphBlock() { FreeIndex(); }
  TParagraphBlock(TParagraphBlock&& Other) noexcept { *this = std::move(Other); }
  TParagraphBlock& operator=(TParagraphBlock&& Other) noexcept;
  TParagraphBlock(const TParagraphBlock&) = delete;
  TParagraphBlock& operator=(const TParagraphBlock&) = delete;

  int Count() const { return static_cast<int>(FCount); }
  // Visual lines: one per paragraph plus one per inner cut.
  int Lines() const { return static_cast<int>(FCount + FCutCount); }
  uint32_t Size() const { return FSize; }  // text bytes
  // Bytes the block holds: its text buffer's room, its index unless the arena holds it, and
  // itself.
  size_t StorageBytes() const;

  uint32_t Start(int K) const { return K == 0 ? 0 : End(K - 1); }
  uint32_t End(int K) const { return FWideEnds ? WideEnds()[K] : NarrowEnds()[K]; }
  // Paragraph K's text, in two runs while the block edits it where it lies.
  TTextView TextOf(int K) const;
  // The text of paragraphs K .. K+Count-1, side by side in one run, and their cuts as they
  // stand (CutsOf gives them with no shift to add): a paragraph being edited where it lies
  // is put back into one run first, which needs no memory and changes no paragraph.
  std::string_view Text(int K, int Count = 1) noexcept;
  int PieceCount(int K) const;
  TBlockParagraph Info(int K) const;
  // Paragraph K's inner cuts (PieceCount(K) - 1 of them).
  TCutsView CutsOf(int K) const;
  // The block's visual line of paragraph K's first piece.
  int FirstLine(int K) const;
  // Paragraph and piece of a visual line of the block (0 <= Line < Lines()).
  TBlockLine Locate(int Line) const;
  // Asks the cache for the ends a lookup of visual line Line of the block reads after its
  // search of the wrapped entries, so that the two reads wait for memory at once and not
  // one after the other. Changes nothing.
  void PrefetchLine(int Line) const;
  TBlockHint Hint() const { return {FIndex, FText ? Base() : nullptr, FWrappedCount, FWideEnds}; }
  // For a caller that reads visual line Line's text next, of a block known by its hint and
  // its sums (Own): asks the cache for the wrapped entries, the ends the line's paragraph
  // may have and the text about where the line lies (where it would lie were every line of
  // the block as long), without reading the block, so that the block, its index and its
  // text come from memory at once instead of one after the other.
  static void PrefetchLineText(const TBlockHint& Hint, const TBlockSums& Own, int Line);
  // The same for paragraph K's text.
  static void PrefetchParagraphText(const TBlockHint& Hint, const TBlockSums& Own, int K);
  // Asks the cache for the text that an edit of paragraph K moves (the shorter side of it),
  // and keeps the paragraph's wrapped entry at hand for the edit.
  void PrefetchEdit(int K) const;
  // Writes every paragraph of the block followed by CR LF at Out, where OutEnd - Out is at
  // least Size() + 2 * Count(); returns the end of what it wrote.
  char* WriteText(char* Out, const char* OutEnd) const;
  // The first paragraph whose end is at or after Bytes (text bytes from the block's start),
  // Count() when there is none.
  int ParagraphEndingAtOrAfter(uint32_t Bytes) const;
  // The same, knowing that paragraph From ends before Bytes: the few paragraphs after it are
  // tried in order first (a position a little past a paragraph; they share its cache lines).
  int ParagraphEndingAtOrAfter(uint32_t Bytes, int From) const;

  TObject* Object(int K) const { return FObjects.empty() ? nullptr : FObjects[static_cast<size_t>(K)]; }
  void SetObject(int K, TObject* Object);

  // Every change below either completes or, when memory runs out, leaves the paragraphs
  // as they were (std::bad_alloc passes; at most the room held changes). Each takes the
  // memory it needs first and then changes the block with steps that cannot fail.
  //
  // Paragraph K gets Text and its inner cuts (Text must not lie in this block).
  void Set(int K, std::string_view Text, const uint32_t* Cuts, int CutCount);
  // Takes the room that Set(K, a text of Length bytes, CutCount cuts) needs, so that the
  // Set that follows needs no memory. Changes no paragraph.
  void PrepareSet(int K, uint32_t Length, int CutCount);
  // Removed bytes of paragraph K from its position From on replaced by Text, and the
  // paragraph's new inner cuts: the text before and after the range stays where it lies, or
  // the shorter side of it moves (Text must not lie in this block).
  void Replace(int K, uint32_t From, uint32_t Removed, std::string_view Text, const TCutChange& Cuts);
  // Takes the room that Replace(K, any From, Removed, a text of Length bytes, Cuts) needs.
  // Changes no paragraph.
  void PrepareReplace(int K, uint32_t Removed, uint32_t Length, const TCutChange& Cuts);
  // Paragraph K cut in two at its position At (no text moves): the second part becomes
  // paragraph K + 1; both get the given inner cuts and no object.
  void Split(int K, uint32_t At, const uint32_t* HeadCuts, int HeadCount, const uint32_t* TailCuts,
             int TailCount);
  // Paragraph K + 1 joined onto paragraph K (no text moves), with the joined paragraph's
  // inner cuts and no object.
  void Join(int K, const uint32_t* Cuts, int CutCount);
  // Paragraph K keeps its text and gets new inner cuts.
  void SetCuts(int K, const uint32_t* Cuts, int CutCount) { ChangeCuts(K, TCutChange::All(Cuts, CutCount)); }
  // Paragraph K keeps its text and its inner cuts change where they lie.
  void ChangeCuts(int K, const TCutChange& Change);
  // Adds a paragraph with Text and its inner cuts before paragraph K (K = Count() appends).
  void Insert(int K, std::string_view Text, const uint32_t* Cuts, int CutCount);
  // Removes paragraph K; needs no memory.
  void Erase(int K);
  // Removes the N paragraphs from K on (0 < N, K + N <= Count()); needs no memory.
  void EraseRange(int K, int N) noexcept;
  // Appends a paragraph, with room for the text reserved as Reserve bytes when the buffer
  // must grow.
  void Append(std::string_view Text, const uint32_t* Cuts, int CutCount, uint32_t Reserve);
  // Takes the room that Append(a text of Length bytes, CutCount cuts, Reserve) needs, so
  // that the Append that follows needs no memory. Changes no paragraph.
  void PrepareAppend(uint32_t Length, int CutCount, uint32_t Reserve);
  // Fills an empty block in one go with the N paragraphs of Lines (Bytes of text in all),
  // with Room bytes of room before the text and after it; Wrapped holds the wrapped entries
  // (WrappedCount pairs of paragraph and first cut) and Cuts their inner cuts.
  void Fill(const std::string_view* Lines, size_t N, uint32_t Bytes, uint32_t Room, const uint32_t* Wrapped,
            uint32_t WrappedCount, const uint32_t* Cuts, uint32_t CutCount);
  // Every paragraph's cuts at once (a re-cut of the whole block), given as for Fill, in two
  // steps: the new index made (the block unchanged), then taken over (needs no memory).
  // An index made and not taken over goes back through DropCuts.
  struct TNewCuts {
    uint32_t* Index = nullptr;
    uint32_t Words = 0;
    uint32_t WrappedCount = 0;
    uint32_t CutCount = 0;
  };
  TNewCuts MakeAllCuts(const uint32_t* Wrapped, uint32_t WrappedCount, const uint32_t* Cuts,
                       uint32_t CutCount) const;
  void TakeAllCuts(const TNewCuts& New) noexcept;
  void DropCuts(TNewCuts& New) const noexcept;
  // Moves paragraphs At .. Count()-1 into Tail (empty; it takes this block's arena). When
  // memory runs out this block is left as it was.
  void SplitInto(TParagraphBlock& Tail, int At);
  // Appends every paragraph of Next, which is left empty; when memory runs out both are
  // left as they were.
  void Absorb(TParagraphBlock& Next);
  // Gives the buffer back its unused room (kept when there is no memory for the copy).
  void ShrinkToFit() noexcept;
  // The index moved into the arena's fresh chunks (its renewal).
  void RenewIndex();

 private:
  // Makes room for Need bytes of text, keeping the first Keep bytes.
  void Reserve(uint32_t Need, uint32_t Keep);
  // Makes room for a text of Size bytes that Set can move the paragraphs into in place (the
  // text kept, its room split before and after it).
  void ReserveInPlace(uint32_t Size);
  // Makes the index hold at least Bytes bytes (its content kept).
  void ReserveIndex(uint32_t Bytes);
  // The most index bytes ChangeCuts(K, Change) uses on its way.
  uint32_t IndexBytesForCuts(int K, const TCutChange& Change) const;
  // Makes FObjects hold one more entry without growing, when it holds any.
  void ReserveObject();

  // The most text a block with ends of two bytes holds.
  static constexpr uint32_t kNarrowEndsLimit = 0xFFFF;
  // An end in two bytes; the index's words hold them two to a word.
  typedef uint16_t __attribute__((may_alias)) TNarrowEnd;

  // The parts of the index: the wrapped entries and the cuts in words, then the ends.
  uint32_t HeadWords() const { return 2 * FWrappedCount + FCutCount; }
  uint32_t EndBytes() const { return FWideEnds ? 4 : 2; }
  uint32_t UsedBytes() const { return 4 * HeadWords() + FCount * EndBytes(); }
  uint32_t Used() const { return (UsedBytes() + 3) / 4; }  // words
  uint32_t WrappedIndex(size_t W) const { return FIndex[2 * W]; }
  uint32_t WrappedCutsBefore(size_t W) const { return FIndex[2 * W + 1]; }
  const uint32_t* Cuts() const { return FIndex + 2 * FWrappedCount; }
  // Where the ends start, whatever their width.
  const char* EndsAt() const { return reinterpret_cast<const char*>(FIndex + HeadWords()); }
  const uint32_t* WideEnds() const { return FIndex + HeadWords(); }
  uint32_t* WideEnds() { return FIndex + HeadWords(); }
  const TNarrowEnd* NarrowEnds() const { return reinterpret_cast<const TNarrowEnd*>(FIndex + HeadWords()); }
  TNarrowEnd* NarrowEnds() { return reinterpret_cast<TNarrowEnd*>(FIndex + HeadWords()); }
  void SetEnd(int K, uint32_t End) {
    if (FWideEnds)
      WideEnds()[K] = End;
    else
      NarrowEnds()[K] = static_cast<TNarrowEnd>(End);
  }
  // Calls Do with the ends as an array of their width.
  template <class Body>
  decltype(auto) WithEnds(Body&& Do) const {
    return FWideEnds ? Do(WideEnds()) : Do(NarrowEnds());
  }
  template <class Body>
  decltype(auto) WithEnds(Body&& Do) {
    return FWideEnds ? Do(WideEnds()) : Do(NarrowEnds());
  }
  // The ends in four bytes from now on: called before the text grows past kNarrowEndsLimit.
  void WidenEnds();
  // WriteText with the ends as an array of their width.
  template <class TEndValue>
  char* WriteParagraphs(const TEndValue* Ends, char* Out, const char* OutEnd) const;
  size_t WrappedAt(int K) const;  // the first wrapped entry with index >= K
  // Paragraph K's wrapped entry kept at hand: an edit asks for it several times over (only
  // an edit keeps one, so that lookups write nothing into the block). Forgotten by every
  // change of the wrapped entries or the paragraphs' count.
  void Remember(int K) const;
  void Forget() const { FAtK = kNoneAt; }
  // The pieces of wrapped entry W.
  int PiecesOf(size_t W) const {
    const uint32_t end = W + 1 < FWrappedCount ? WrappedCutsBefore(W + 1) : FCutCount;
    return static_cast<int>(end - WrappedCutsBefore(W)) + 1;
  }
  // Index bytes At .. At+Remove-1 replaced by Insert bytes (not set), the rest moved up or
  // down; the part counts are the caller's to update.
  void Splice(uint32_t At, uint32_t Remove, uint32_t Insert);
  // A new index array of Words words (the old one is the caller's to free).
  uint32_t* NewIndex(uint32_t Words) const;
  // A new index array holding the given wrapped entries and cuts, with room for Count ends
  // of EndBytes bytes.
  uint32_t* NewIndexWith(const uint32_t* Wrapped, uint32_t WrappedCount, const uint32_t* Cuts,
                         uint32_t CutCount, uint32_t Count, uint32_t EndBytes) const;
  void FreeIndex();
  // Moves the index into an array of exactly its size (kept when there is no memory).
  void FitIndex() noexcept;
  // Index arrays left mostly empty by edits give their room back.
  void TrimIndex() noexcept;
  // Adds an empty paragraph of one piece before paragraph K; the room is the caller's.
  void InsertEmpty(int K);

  // The text lies at FFront in the buffer: an edit moves the text before it into the room
  // in front, or the text after it into the room behind, whichever is shorter.
  char* Base() const { return FText.get() + FFront; }
  // An edit of a long wrapped paragraph K that keeps it wrapped: made where it lies, with room
  // kept at one of its cuts and its later cuts' shift put off (see TCutsView).
  bool EditsInPlace(int K, uint32_t Removed, uint32_t Length, const TCutChange& Cuts) const;
  void ReplaceInPlace(int K, uint32_t From, uint32_t Removed, std::string_view Text, const TCutChange& Cuts);
  void ChangeCutsInPlace(int K, const TCutChange& Change);
  // Every paragraph's text back in one run and every cut as it stands: changes no paragraph,
  // needs no memory. The changes below (but an edit of the paragraph being edited) do it first.
  void Settle() noexcept;
  // The room moved to text byte Offset.
  void MoveGap(uint32_t Offset) noexcept;
  // The room closed (the shorter side of the text moves), and the shift put off added.
  void CloseGap() noexcept;
  void SettleCuts() noexcept;
  // Paragraph K's cuts, the first of them at index First of the block's cuts.
  TCutsView CutsAt(int K, uint32_t First) const;
  // The room an edit in place keeps for a paragraph of Size bytes.
  static uint32_t GapFor(uint32_t Size) { return std::clamp<uint32_t>(Size / 32, 256, 1u << 20); }
  // Paragraphs at least this long with two pieces or more are edited in place.
  static constexpr uint32_t kInPlaceFrom = 2048;

  std::unique_ptr<char[]> FText;
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
  uint32_t FFront = 0;
  uint32_t FCount = 0;          // paragraphs
  uint32_t FWrappedCount = 0;   // wrapped entries
  uint32_t FCutCount = 0;       // inner cuts
  uint32_t FIndexCapacity = 0;  // words
  // Ends of four bytes; with ends of two the block holds at most kNarrowEndsLimit bytes.
  // In one word with the wide ends' flag (a block costs no more for them): the paragraph
  // (kNoneAt for none) and the entry of the last WrappedAt kept, when they fit.
  uint32_t FWideEnds : 1 = 0;
  mutable uint32_t FAtW : 15 = 0;
  mutable uint32_t FAtK : 16 = kNoneAt;
  static constexpr uint32_t kNoneAt = 0xFFFF;
  uint32_t* FIndex = nullptr;
  TIndexArena* FArena = nullptr;
  std::vector<TObject*> FObjects;  // empty while no paragraph of the block has an object
  // The room inside the text: FGapLen bytes before text byte FGapAt, at one of the cuts of
  // the paragraph edited last (or at a paragraph's start).
  uint32_t FGapAt = 0;
  uint32_t FGapLen = 0;
  // That paragraph's cuts from FShiftFrom on lack FShift (none while FShiftFrom is UINT32_MAX).
  uint32_t FShiftParagraph = 0;
  uint32_t FShiftFrom = UINT32_MAX;
  uint32_t FShift = 0;
};

inline TBlockSums SumsOf(const TParagraphBlock& Block) {
  return {Block.Count(), Block.Lines(), static_cast<long long>(Block.Size())};
}

// A tree of the blocks' sums with sixteen children a node: a block's prefix in O(log n), and
// the search for the block where a prefix condition first fails. A node keeps, per sum, the
// running totals of its children side by side, so that a search compares a node's sixteen
// in one go (no branches, one cache line for a count of paragraphs or lines) and goes down
// three or four levels for a large text.
class TBlockTree {
 public:
  // The sums and the hints of the blocks; needs no memory for as many blocks as Reserve
  // made room for.
  void Build(const std::vector<TParagraphBlock>& Blocks);
  // Room for a tree of Blocks blocks, taken by a change that adds blocks before it changes
  // anything, so that the lookups after it rebuild the tree without memory.
  void Reserve(size_t Blocks);
  void SetHint(int Index, const TBlockHint& Hint) { FHints[static_cast<size_t>(Index)] = Hint; }
  // Block Index changed by Delta.
  void Add(int Index, const TBlockSums& Delta);
  // Sums of blocks 0 .. Index-1 (0 <= Index <= the number of blocks).
  TBlockSums Before(int Index) const;
  // The number B of leading blocks for which Before(B) still satisfies Pred (a condition
  // that holds for a prefix of the blocks and then fails), with Before(B).
  template <class Pred>
  int Search(Pred&& Keep, TBlockSums& Sums) const {
    return Descend<false>(Keep, Sums, [](const TBlockHint&, const TBlockSums&, const TBlockSums&) {});
  }
  // The same, calling Found(hint, sums before the block, the block's own sums) for the block
  // found as soon as the last node has told which it is (not for a search past the last).
  template <class Pred, class FoundBlock>
  int SearchHinted(Pred&& Keep, TBlockSums& Sums, FoundBlock&& Found) const {
    return Descend<true>(Keep, Sums, Found);
  }

 private:
  template <bool Hinted, class Pred, class FoundBlock>
  int Descend(Pred&& Keep, TBlockSums& Sums, FoundBlock&& Found) const {
    // The sums go up in a local and the tree's fields are read once: a write to the caller's
    // sums could otherwise stand for one to the tree (an int and a 32-bit size may alias).
    TBlockSums sums;
    const TNode* const nodes = FNodes.data();
    const TBlockHint* const hints = FHints.data();
    const size_t count = static_cast<size_t>(FCount);
    size_t node = 0;
    for (size_t level = FLevelCount; level-- > 0;) {
      // The hints of the last node's blocks are asked for together with the node.
      if (Hinted && level == 0) PrefetchBytes(hints + node * kFanOut, kFanOut * sizeof(TBlockHint));
      const TNode& n = nodes[FLevelStart[level] + node];
      int kept = 0;
      for (int j = 0; j < kFanOut; ++j) kept += Keep(sums + n.At(j)) ? 1 : 0;
      if (kept > 0) sums += n.At(kept - 1);
      // Every child kept happens only at the top, when the condition holds for the whole text.
      if (kept == kFanOut) {
        Sums = sums;
        return static_cast<int>(count);
      }
      node = node * kFanOut + static_cast<size_t>(kept);
      if (Hinted && level == 0 && node < count) {
        TBlockSums own = n.At(kept);
        if (kept > 0) own -= n.At(kept - 1);
        Found(hints[node], sums, own);
      }
    }
    Sums = sums;
    return static_cast<int>(std::min(node, count));
  }

  static constexpr int kFanOut = 16;
  // Per child, the sums of the node's children up to it.
  struct alignas(64) TNode {
    int Paragraphs[kFanOut];
    int Lines[kFanOut];
    long long Bytes[kFanOut];
    TBlockSums At(int J) const { return {Paragraphs[J], Lines[J], Bytes[J]}; }
  };
  // The levels from the blocks' parents (0) up to the top (a single node), one after the
  // other in FNodes from FLevelStart[level]; children past the last block are empty.
  static constexpr size_t kMaxLevels = 9;  // 16^8 blocks are more than a 32-bit count
  // The nodes of each level for Blocks blocks (their count returned, the levels' in Levels).
  static size_t NodesFor(size_t Blocks, size_t (&Levels)[kMaxLevels], size_t& LevelCount);
  std::vector<TNode> FNodes;
  size_t FLevelStart[kMaxLevels] = {};
  size_t FLevelCount = 0;
  // Per block, and empty up to the last node's end.
  std::vector<TBlockHint> FHints;
  int FCount = 0;
};
