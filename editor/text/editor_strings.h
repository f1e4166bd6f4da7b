#pragma once
// The editor's text (the line store and its word wrap): a string list of
// paragraphs, each kept cut at the right margin into pieces, one piece per visual line.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/paragraph_block.h"
#include "editor/text/recut.h"
#include "editor/text/store_editor.h"
#include "editor/text/text_watcher.h"
#include "platform/classes.h"
#include "platform/strings.h"
#include "platform/sysutils.h"

// One piece as a view of the store's text; it also reads as a string where a copy is asked for.
struct TPiece : std::string_view {
  using std::string_view::string_view;
  TPiece(std::string_view View) : std::string_view(View) {}
  operator std::string() const { return std::string(data(), size()); }
};

// One paragraph's bytes, read where the store holds them (valid until the store next
// changes): its length, a byte, a part appended to a string.
class TParagraphText {
 public:
  TParagraphText() = default;
  size_t Length() const { return FText.Length; }
  char operator[](size_t Offset) const { return FText[Offset]; }
  void AppendTo(std::string& Out, size_t From, size_t Count) const { FText.AppendTo(Out, From, Count); }
  // Whether its bytes from From on are S (compared where they lie).
  bool Holds(size_t From, std::string_view S) const { return FText.Holds(From, S); }

 private:
  friend class TPieces;
  explicit TParagraphText(const TTextView& Text) : FText(Text) {}
  TTextView FText;
};

// The pieces of one paragraph, in order, as views of the store's text (valid until the
// store next changes).
class TPieces {
 public:
  TPieces() = default;
  // Text cut at Cuts: the end of every piece but the last (Count - 1 of them).
  TPieces(std::string_view Text, const uint32_t* Cuts, int Count)
      : FText{Text.data(), static_cast<uint32_t>(Text.size()), Text.data(),
              static_cast<uint32_t>(Text.size())},
        FCuts{Cuts},
        FCount(Count) {}
  // The same as the store holds them (the text may lie in two runs, at a cut).
  TPieces(const TTextView& Text, const TCutsView& Cuts, int Count)
      : FText(Text), FCuts(Cuts), FCount(Count) {}

  int Length() const { return FCount; }
  std::string_view operator[](int Index) const;
  // Where piece Index starts in the paragraph.
  int StartOf(int Index) const {
    return Index == 0 ? 0 : static_cast<int>(FCuts[static_cast<size_t>(Index - 1)]);
  }

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TPiece;
    using difference_type = std::ptrdiff_t;
    using pointer = const TPiece*;
    using reference = TPiece;
    iterator() = default;
    iterator(const TPieces* Pieces, int Index) : FPieces(Pieces), FIndex(Index) {}
    TPiece operator*() const { return (*FPieces)[FIndex]; }
    iterator& operator++() {
      ++FIndex;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++FIndex;
      return old;
    }
    bool operator==(const iterator& Other) const { return FIndex == Other.FIndex; }

   private:
    const TPieces* FPieces = nullptr;
    int FIndex = 0;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, FCount); }

  // The pieces joined: the paragraph's text, as a copy.
  std::string Join() const { return Slice(0, FText.Length); }
  // The paragraph's length, a byte of it, a copy of a part of it.
  int TextLength() const { return static_cast<int>(FText.Length); }
  char At(size_t Offset) const { return FText[Offset]; }
  std::string Slice(size_t From, size_t Count) const {
    std::string out;
    out.reserve(Count);
    FText.AppendTo(out, From, Count);
    return out;
  }
  // The paragraph's bytes as the store holds them.
  TParagraphText Text() const { return TParagraphText(FText); }

 private:
  TTextView FText;
  TCutsView FCuts;
  int FCount = 0;
};

// One paragraph of the store, as a record read from it (a view: valid until the next change).
struct TParagraph {
  int FirstLine = 0;        // index of the paragraph's first visual line
  int PieceCount = 0;       // number of pieces (visual lines); 1 or more once stored
  TPieces Pieces;           // the pieces in order
  TObject* Data = nullptr;  // Objects[i] of the paragraph; not owned
};

// Results of the lookups (their out-parameters, as small records).
struct TLineLocation {
  int Paragraph;  // -1 when not found
  int Piece;      // -1 when not found
};
struct TParagraphOfLine {
  int Paragraph;
  std::string Text;  // the paragraph's whole text
  int LineStart;     // offset of the visual line's first character inside the paragraph
};
// One visual line read in place: views of the store's text (valid until the store next
// changes), so that reading a line of a long paragraph copies nothing.
struct TLineView {
  int Paragraph;
  int LineStart;          // offset of the line's first character inside the paragraph
  std::string_view Text;  // the line's text
  TPieces Pieces;         // the whole paragraph's
};
// The pieces of a paragraph whose text a visual line's put rewrote (the others kept their
// text, moved along when pieces came or went).
struct TRewrittenPieces {
  int Paragraph = -1;
  int First = 0;
  int Last = -1;
};
struct TParagraphPos {
  int Paragraph;
  int X;  // column within the paragraph
};
struct TCaretPos {
  int X;
  int Y;
};

// Paragraphs handed to the store one at a time, in order, by a caller that makes them as they
// are asked for (a text put right on its way in): their number and their bytes in all (line
// breaks not counted) are known first. A paragraph given stays valid until Release; the
// newest one given also after it.
class TParagraphSource {
 public:
  virtual ~TParagraphSource() = default;
  virtual size_t Count() const = 0;
  virtual long long Bytes() const = 0;
  virtual std::string_view Next() = 0;
  virtual void Release() {}
};

// A change that would take the text past the store's limit (TextLimit): raised before the
// change touches anything, with a message that says so in words.
inline constexpr const char* STextTooLong =
    "The text would grow past the editor's limit of %d bytes, so the change was not made.";
class ETextTooLong : public Exception {
 public:
  explicit ETextTooLong(int Limit) : Exception(FormatInt(STextTooLong, Limit)) {}
};

// Every change of the store either completes or, when memory runs out (std::bad_alloc
// from any allocation inside it, or from the editor's calls made before the change), leaves
// the text, the paragraphs and their cuts, the counts and the capacity as they were; only
// the editor's ColumnCapacity may have grown. ExtendToCaret is a run of such changes, each
// with its undo record (see there).
class TEditorStrings : public TStrings {
 public:
  TEditorStrings() = default;
  ~TEditorStrings() override;

  // The owning editor, set by the editor right after construction. While it is null the
  // store behaves as for an editor with WordWrap off, UpdateCount 0 and empty callbacks.
  TStoreEditor* Editor = nullptr;
  // Told of every change of the text after it is made; not owned, null for none.
  TTextWatcher* Watcher = nullptr;

  // Called by Changing (Sender: the store); no property of the editor exposes it.
  TNotifyEvent OnBeforeChange;
  // Fired by LoadFromFile after the file was read / by SaveToFile before writing
  // (Sender: the editor).
  TNotifyEvent OnAfterLoad;
  TNotifyEvent OnBeforeSave;

  // String-list slots: they count paragraphs.
  int GetCount() const override { return FCount; }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  int Add(const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  std::string GetTextStr() const override;
  // The whole-text assignment with the editor's counter raised; at the outermost level
  // it then clears the undo buffer, runs LinesChanged and places the caret at (0, 0).
  void SetTextStr(const std::string& Value) override;
  // The whole text replaced by these paragraphs, each kept as it is (a lone CR or LF, a NUL
  // stays in its paragraph), with these objects (none past their end); all or nothing. The
  // caret and the history stay.
  void SetParagraphs(const std::vector<std::string_view>& Paragraphs, const std::vector<TObject*>& Objects);
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;

  // Change notifications: Changed after a change, Changing before one.
  virtual void Changed();
  virtual void Changing();

  // Total number of visual lines (sum of PieceCount).
  int VisualLineCount() const { return FVisualLineCount; }
  // Paragraph slots reserved: grows by GrowItems' rule when Count reaches it, 0 after Clear.
  int Capacity() const { return FCapacity; }
  // For a change that added paragraphs and then, failing, deleted them again: the capacity
  // goes back to what it was before them.
  void RollBackCapacity(int Capacity) { FCapacity = Capacity; }

  // Visual lines and paragraphs.
  TLineLocation LocateLine(int Line) const;
  std::string GetLineText(int Line) const;
  TParagraphOfLine GetParagraphOfLine(int Line) const;
  // The same as views, without a copy; index error as GetLineText's.
  TLineView GetLineView(int Line) const;
  // The paragraph's record, read from the store (its pieces are views: valid until the
  // next change).
  TParagraph GetParagraph(int Index) const;
  std::string GetParagraphText(int Index) const;  // no range check (internal)
  // One field of a paragraph's record each, without building the record; index error
  // unless 0 <= Index < Count.
  int PieceCount(int Index) const;
  int ParagraphLength(int Index) const;
  int ParagraphFirstLine(int Index) const;
  // The paragraph of a text offset: the first paragraph whose text ends at or after Offset
  // (its CR LF belongs to the next one); Count when Offset lies past every paragraph's text.
  int ParagraphAtOffset(int Offset) const;
  TParagraphPos CaretToParagraphPos(int X, int Y) const;
  TCaretPos ParagraphPosToCaret(int Paragraph, int PX) const;
  int ParagraphStartOffset(int N) const;
  int GetTextLength() const;

  // Changes.
  void PutLineText(int Line, const std::string& S);
  // Right after PutLineText: the pieces of its paragraph whose text it rewrote (the pieces
  // after the last of them are the old ones, shifted).
  TRewrittenPieces LastRewrittenPieces() const { return FLastRewritten; }
  void InsertParagraph(int Index, const std::string& S);
  void ReplaceParagraph(int Index, const std::string& S);
  // Paragraph Index cut in two at position At (taken within 0 .. its length): its text from
  // At on becomes paragraph Index + 1. The same paragraphs, objects (none on either),
  // capacities and wrap as inserting that text after it and putting the rest, in one change.
  void SplitParagraph(int Index, int At);
  // Paragraph Index + 1 appended to paragraph Index and removed: the same as putting the two
  // joined (no object) and deleting the second, in one change; index error unless both exist.
  void JoinWithNext(int Index);
  // Paragraphs inserted before paragraph Index (Count appends), and Count paragraphs removed
  // from Index on: the same paragraphs, wrap, capacity and column capacity as inserting or
  // deleting them one by one, with one change notification. Many at once are cut into
  // blocks of their own in one pass (a large paste or its undo moves no other text).
  void InsertParagraphs(int Index, const std::vector<std::string_view>& Paragraphs);
  // The same for paragraphs that come one at a time (an error from the source, as one from
  // memory, leaves the store as it was).
  void InsertParagraphs(int Index, TParagraphSource& Paragraphs);
  // Needs no memory: a deletion of any size cannot fail.
  void DeleteParagraphs(int Index, int Count);
  // Visual lines are numbered from sums kept per block, so there is nothing to recompute:
  // kept for callers that renumber after their own changes.
  void RenumberLines(int From);
  void WrapParagraph(int Index);
  void WrapAll();
  void ReserveColumns(const std::string& S);
  void GrowItems();
  // Each paragraph it adds and the blanks it pads with come together with their undo
  // record or not at all: when memory runs out part-way, what was added so far stays, with
  // its records, and the exception passes.
  void ExtendToCaret();

  // The sizes from which the storage starts a new block of paragraphs (at least 1 each):
  // the default suits any text; tests use small ones so that a few lines cross blocks.
  // Takes effect for the paragraphs stored from then on.
  void SetBlockLimits(int Paragraphs, int Bytes);
  // Bytes the storage holds for the text and its index (room reserved included).
  size_t StorageBytes() const;

  // The most the text may hold, counted as GetTextLength counts it (every paragraph with
  // its CR LF). A change that would take the text past it throws ETextTooLong before it
  // changes anything. The default stays far enough below 2^31 that
  // offsets, lengths and their sums within the text, the column capacity and the like all
  // stay in int; tests set a small one (clamped to 0 .. MaxTextLength).
  static constexpr int MaxTextLength = 0x7F000000;
  void SetTextLimit(int Bytes);
  int TextLimit() const { return FTextLimit; }

  // Quiet forms: the same with the editor's UpdateCount held (restored also when an
  // exception passes); they send no notification. SetTextQuiet is the editor's internal
  // whole-text store: unlike SetTextStr it keeps NUL bytes (a text read from a file may
  // hold them), so what it is given comes back byte for byte.
  void SetTextQuiet(const std::string& Value);
  void PutLineTextQuiet(int Line, const std::string& S);
  void PutQuiet(int Index, const std::string& S);
  // Put of paragraph Index with its Count bytes from From on (both clamped to the paragraph)
  // replaced by S: the same text, cuts, dropped object and notifications, made where the
  // paragraph lies (only the bytes about the change move; the paragraph is not copied).
  void ReplaceInParagraph(int Index, int From, int Count, std::string_view S);
  void ReplaceInParagraphQuiet(int Index, int From, int Count, std::string_view S);

 protected:
  void SetUpdateState(bool Updating) override;
  // Add for a line of a whole-text assignment: the same result as Add, with a paragraph
  // that is cut made straight from the view (no copy of the whole line first).
  void AddLine(std::string_view S) override;
  // The whole-text assignment cut in one pass straight into blocks, each filled in one
  // allocation (the same paragraphs, capacity and calls to the editor as adding each line).
  void AssignText(std::string_view Value) override;

 private:
  bool WordWrap() const;
  int RightMargin() const;
  int EditorUpdateCount() const;
  // The holds a quiet or bulk operation takes for its length: the editor's, or the store's own.
  THoldCount& QuietHolds();
  // A change the host asked for, run as one edit of the editor (TStoreEditor::RunHostChange).
  template <class F>
  void AsHostChange(F&& Change, bool AllOrNothing = true) {
    if (Editor != nullptr)
      Editor->RunHostChange(TChangeCall(Change), AllOrNothing);
    else
      Change();
  }
  // Clear's body.
  void ClearNow();

  // Blocks keep at most about this many paragraphs and bytes of text (a longer paragraph
  // has a block of its own); an edit moves at most one block's text.
  int BlockParagraphs = 1024;
  uint32_t BlockBytes = 4096;

  // Where paragraph Index is: its block, its index there, and the sums before the block.
  struct TPlace {
    int Block;
    int Local;
    TBlockSums Before;
  };
  // ReadsText: for a caller that reads the paragraph's text next, which is then asked of
  // memory together with the block's index.
  TPlace Find(int Index, bool ReadsText = false) const;
  // The blocks changed in number or order: the tree is rebuilt when next asked.
  void Restructured();
  // The tree, built anew when out of date; null when there is no memory for it.
  const TBlockTree* Tree() const noexcept;
  // The tree's Search, or the same as a walk over the blocks when there is no tree: every
  // lookup finds its way without memory.
  template <class Pred>
  int SearchBlocks(Pred&& Keep, TBlockSums& Before) const;
  template <class Pred>
  int SearchWithoutTree(Pred&& Keep, TBlockSums& Before) const;
  TParagraph RecordAt(const TPlace& At) const;
  // Applies a change of one block's sums to the totals and the tree.
  void BlockChanged(int Block, const TBlockSums& Old);
  // Moves every block's index into fresh room once edits have left more room unused in the
  // arena than is in use (a copy of the indexes after as many words of them were freed).
  void RenewIndexesIfWasteful() noexcept;
  // Splits an overfull block, merges a small one into its neighbour; without the memory
  // for it the blocks stay as they are (a larger or smaller block serves as well).
  void Rebalance(int Block) noexcept;
  // Room in FBlocks, and in the tree, for Extra more blocks, so that inserting them cannot
  // fail and the lookups after it need no memory.
  void ReserveBlocks(size_t Extra);

  // The cuts of Text by the current wrap settings, into FCuts (inner cuts only).
  void CutText(std::string_view Text);
  // The inner cuts of paragraph text Old after Edit by the current wrap settings, into Cuts,
  // found from the edit on (OldCuts: Old's OldCount inner cuts by the same settings).
  void CutAfterEdit(std::string_view Old, const uint32_t* OldCuts, int OldCount, const TTextEdit& Edit,
                    std::vector<uint32_t>& Cuts);
  // The same as a change of the old cuts where they lie (the window into Window).
  TRecut CutWindowAfterEdit(const TTextView& Old, const TCutsView& OldCuts, int OldCount,
                            const TTextEdit& Edit, std::vector<uint32_t>& Window);
  // The same, added to the scratch of a bulk fill as the cuts of the block's Paragraph.
  void CollectCuts(std::string_view Text, size_t Paragraph);
  // Frees the scratch's room after a very long paragraph or a bulk fill (it is not kept for
  // the short ones).
  void ReleaseCuts();
  // Notify false: the caller notifies once for a run of changes.
  void InsertParagraphText(int Index, std::string_view S, bool Notify = true);
  // Appends S, calling BeforeCommit once everything the append needs is in hand (the append
  // itself then cannot fail).
  template <class F>
  void AppendParagraphText(std::string_view S, F&& BeforeCommit);
  // PutLineText with the same step before its change.
  template <class F>
  void PutLineTextThen(int Line, const std::string& S, F&& BeforeCommit);
  // Paragraph P (index Paragraph, found At) with its Removed bytes at From replaced by S where
  // they lie and cut again from the edit on, with BeforeCommit run once nothing can fail
  // before the change; notified to the watcher, not to the editor.
  template <class F>
  void EditWhereItLies(const TPlace& At, int Paragraph, const TParagraph& P, size_t From, size_t Removed,
                       std::string_view S, F&& BeforeCommit);
  // The running totals that a bulk fill adds to: paragraphs, their capacity, visual lines
  // and text length; taken over by the store once the fill is complete.
  struct TTotals {
    int Count;
    int Capacity;
    int Lines;
    long long TextLength;
  };
  static int GrownCapacity(int Capacity);
  void EraseParagraph(int Index);
  size_t BulkParagraphs() const;
  // The blocks of the lines of Value, made apart from the store (AssignText's body), with
  // Totals counted from zero.
  void LoadLines(std::string_view Value, std::vector<TParagraphBlock>& Blocks, TTotals& Totals);
  // Fills an empty block with the N paragraphs of Lines (Bytes of text in all) as adding
  // each of them would: capacity, column capacity, cuts, into Totals. Columns is the
  // editor's column capacity as last read. Room: whether the block keeps a little room
  // before and after its text for the edits to come.
  void FillBlock(TParagraphBlock& Block, const std::string_view* Lines, size_t N, uint32_t Bytes,
                 int& Columns, TTotals& Totals, bool Room = true);
  void ReserveColumns(size_t Length);
  // The wrap scan of Text at margin M >= 0: the end (exclusive) of every piece, into FCuts.
  void ScanCuts(std::string_view Text, size_t M);
  void ReplaceParagraphText(int Index, std::string_view S);
  void CheckIndex(int Index) const;
  // Throws ETextTooLong when the text, with Removed bytes of it taken out and Added put
  // in, would pass the limit.
  void CheckGrowth(long long Removed, long long Added) const;
  // The watcher's report of a change (nothing without a watcher), and the smallest span
  // of Old replaced by New at Offset, found before the change is made.
  struct TSpan {
    int Offset = 0, Removed = 0, Inserted = 0;
  };
  void Report(const TSpan& Span) const;
  static TSpan SpanOf(int Offset, std::string_view Old, std::string_view New);
  // The same for Old as the Count bytes of Text from From on, read where they lie.
  static TSpan SpanOf(int Offset, const TTextView& Text, size_t From, size_t Count, std::string_view New);

  // The blocks' indexes come from the arena, which outlives them.
  TIndexArena FArena;
  std::vector<TParagraphBlock> FBlocks;
  mutable TBlockTree FTree;
  mutable bool FTreeValid = false;
  // LocateLine for a caller that reads the line's text next (ReadsText), which is then
  // asked of memory together with the block's index.
  TLineLocation LocateLine(int Line, bool ReadsText) const;
  // The block of the last lookup and the sums before it; Block -1 after any change. Line:
  // the visual line the last LocateLine found there (At), -1 for none.
  struct TLastBlock {
    int Block = -1;
    TBlockSums Before;
    int Line = -1;
    TLineLocation At{-1, -1};
  };
  mutable TLastBlock FLast;
  int FCapacity = 0;
  int FCount = 0;  // paragraphs in use
  int FVisualLineCount = 0;
  long long FTextLength = 0;  // GetTextLength
  int FTextLimit = MaxTextLength;
  THoldCount FOwnHolds;             // the quiet holds while there is no editor
  std::vector<uint32_t> FCuts;      // scratch of the wrap: the cut positions
  TRewrittenPieces FLastRewritten;  // of the last PutLineText
  // Scratch of a bulk fill: the wrapped entries (paragraph, first cut) and their cuts.
  std::vector<uint32_t> FFillWrapped;
  std::vector<uint32_t> FFillCuts;
};
