#pragma once
// The line store's storage (internal): the paragraphs in runs of consecutive paragraphs,
// each run holding their text back to back in one buffer, with a small index per paragraph
// and the cut positions of the few paragraphs that wrap. A paragraph costs four bytes of
// index beyond its text; its first visual line and its place in the buffer are sums kept
// per run, so an edit touches only its own run.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TObject;

// The first index I in 0 .. N for which Less(I) is false (Less holds for a prefix of the
// indexes), found without branches on the data.
template <class Less>
size_t FirstNotLess(size_t N, Less&& IsLess) {
  if (N == 0) return 0;
  size_t base = 0, length = N;
  while (length > 1) {
    const size_t half = length / 2;
    base = IsLess(base + half - 1) ? base + half : base;
    length -= half;
  }
  return base + (IsLess(base) ? 1 : 0);
}

// A paragraph that is cut into more than one piece (2 or more: its inner cuts run up to the
// next entry's first, or to the end of the cuts).
struct TWrappedParagraph {
  uint32_t Index;       // the paragraph within its block
  uint32_t CutsBefore;  // inner cuts of the wrapped paragraphs before it: its first in the cuts
};

// Where a visual line of a block is: paragraph and piece within the block.
struct TBlockLine {
  int Paragraph;
  int Piece;
};

// A paragraph's pieces as its block holds them.
struct TBlockParagraph {
  int PieceCount;
  const uint32_t* Cuts;  // its inner cuts (PieceCount - 1 of them)
  int FirstLine;         // the block's visual line of its first piece
};

// A run of consecutive paragraphs. Each paragraph's pieces are given by its inner cuts:
// the end (exclusive, counted from the paragraph's start) of every piece but the last.
class TParagraphBlock {
 public:
  int Count() const { return static_cast<int>(FEnds.size()); }
  // Visual lines: one per paragraph plus one per inner cut.
  int Lines() const { return Count() + static_cast<int>(FCuts.size()); }
  uint32_t Size() const { return FSize; }  // text bytes
  // Bytes the block holds: its text buffer's room and its index, itself included.
  size_t StorageBytes() const;

  uint32_t Start(int K) const { return K == 0 ? 0 : FEnds[static_cast<size_t>(K) - 1]; }
  uint32_t End(int K) const { return FEnds[static_cast<size_t>(K)]; }
  std::string_view Text(int K) const { return {Base() + Start(K), End(K) - Start(K)}; }
  int PieceCount(int K) const;
  TBlockParagraph Info(int K) const;
  // Paragraph K's inner cuts (PieceCount(K) - 1 of them).
  const uint32_t* CutsOf(int K) const;
  // The block's visual line of paragraph K's first piece.
  int FirstLine(int K) const;
  // Paragraph and piece of a visual line of the block (0 <= Line < Lines()).
  TBlockLine Locate(int Line) const;
  // The first paragraph whose end is at or after Bytes (text bytes from the block's start),
  // Count() when there is none.
  int ParagraphEndingAtOrAfter(uint32_t Bytes) const;
  // The same, knowing that paragraph From ends before Bytes: the few paragraphs after it are
  // tried in order first (a position a little past a paragraph; they share its cache lines).
  int ParagraphEndingAtOrAfter(uint32_t Bytes, int From) const;

  TObject* Object(int K) const { return FObjects.empty() ? nullptr : FObjects[static_cast<size_t>(K)]; }
  void SetObject(int K, TObject* Object);

  // Paragraph K gets Text and its inner cuts (Text must not lie in this block).
  void Set(int K, std::string_view Text, const uint32_t* Cuts, int CutCount);
  // Paragraph K keeps its text and gets new inner cuts.
  void SetCuts(int K, const uint32_t* Cuts, int CutCount);
  // Adds an empty paragraph of one piece before paragraph K (K = Count() appends).
  void InsertEmpty(int K);
  // Removes paragraph K.
  void Erase(int K);
  // Appends a paragraph, with room for the text reserved as Reserve bytes when the buffer
  // must grow (a bulk load fills a block in one allocation).
  void Append(std::string_view Text, const uint32_t* Cuts, int CutCount, uint32_t Reserve);
  // Room for exactly Paragraphs paragraphs and Bytes bytes of text, and Front bytes of room
  // before the text (an empty block about to be filled by Append, as a load does).
  void ReserveExact(int Paragraphs, uint32_t Bytes, uint32_t Front);
  // Every paragraph back to one piece (the start of a re-cut of the whole block, which
  // then sets the cuts paragraph by paragraph in order).
  void ClearCuts();
  // Moves paragraphs At .. Count()-1 into Tail (empty).
  void SplitInto(TParagraphBlock& Tail, int At);
  // Appends every paragraph of Next, which is left empty.
  void Absorb(TParagraphBlock& Next);
  // Gives the buffer back its unused room.
  void ShrinkToFit();
  // Gives the index of the wrapped paragraphs back its unused room (a block just filled).
  void ShrinkIndex();

 private:
  // Makes room for Need bytes of text, keeping the first Keep bytes.
  void Reserve(uint32_t Need, uint32_t Keep);
  size_t WrappedAt(int K) const;  // the first wrapped entry with Index >= K
  // The pieces of wrapped entry W.
  int PiecesOf(size_t W) const {
    const size_t end = W + 1 < FWrapped.size() ? FWrapped[W + 1].CutsBefore : FCuts.size();
    return static_cast<int>(end - FWrapped[W].CutsBefore) + 1;
  }
  // Index arrays left mostly empty by edits give their room back.
  void TrimIndex();

  // The text lies at FFront in the buffer: an edit moves the text before it into the room
  // in front, or the text after it into the room behind, whichever is shorter.
  char* Base() const { return FText.get() + FFront; }

  std::unique_ptr<char[]> FText;
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
  uint32_t FFront = 0;
  std::vector<uint32_t> FEnds;  // per paragraph: the end of its text in the buffer
  std::vector<TWrappedParagraph> FWrapped;
  std::vector<uint32_t> FCuts;     // the inner cuts of the wrapped paragraphs, in order
  std::vector<TObject*> FObjects;  // empty while no paragraph of the block has an object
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
};

inline TBlockSums SumsOf(const TParagraphBlock& Block) {
  return {Block.Count(), Block.Lines(), static_cast<long long>(Block.Size())};
}

// A Fenwick tree of the blocks' sums: a block's prefix in O(log n), and the search for the
// block where a prefix condition first fails.
class TBlockTree {
 public:
  void Build(const std::vector<TParagraphBlock>& Blocks);
  // Block Index changed by Delta.
  void Add(int Index, const TBlockSums& Delta);
  // Sums of blocks 0 .. Index-1.
  TBlockSums Before(int Index) const;
  // The number B of leading blocks for which Before(B) still satisfies Pred (a condition
  // that holds for a prefix of the blocks and then fails), with Before(B).
  template <class Pred>
  int Search(Pred&& Keep, TBlockSums& Sums) const {
    // The tree is padded to a power of two with empty blocks (and empty nodes past it, which
    // a search that keeps the whole tree runs into). The sums lie in one array each, so that
    // the chain of a search runs through the small array of the sum it compares.
    int pos = 0;
    Sums = TBlockSums();
    for (int step = FTopStep; step > 0; step >>= 1) {
      const size_t node = static_cast<size_t>(pos + step);
      TBlockSums candidate;
      candidate.Paragraphs = Sums.Paragraphs + FParagraphs[node];
      candidate.Lines = Sums.Lines + FLines[node];
      candidate.Bytes = Sums.Bytes + FBytes[node];
      if (Keep(candidate)) {
        pos += step;
        Sums = candidate;
      }
    }
    return std::min(pos, FSize);
  }

 private:
  // The nodes, 1-based, one array per sum.
  std::vector<int> FParagraphs;
  std::vector<int> FLines;
  std::vector<long long> FBytes;
  int FSize = 0;
  int FTopStep = 0;
};
