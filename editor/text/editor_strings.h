#pragma once
// The editor's text (the line store and its word wrap): a string list of
// paragraphs, each kept cut at the right margin into pieces, one piece per visual line.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/text/store_editor.h"
#include "platform/classes.h"
#include "platform/strings.h"

// The pieces of one paragraph, in order: an array of strings. A paragraph of one piece
// (most of them) keeps its text inline, with no array allocated.
class TPieces {
 public:
  int Length() const;
  const std::string& operator[](int Index) const;
  std::string& operator[](int Index);
  const std::string* begin() const;
  const std::string* end() const;
  std::string* begin();
  std::string* end();

  // The pieces joined: the paragraph's text.
  std::string Join() const;
  // Makes the array exactly [S].
  void AssignOne(std::string S);
  // Makes the array exactly Pieces (one piece is kept inline).
  void AssignMany(std::vector<std::string>&& Pieces);

 private:
  std::variant<std::vector<std::string>, std::string> FData;
};

// One paragraph of the store.
struct TParagraph {
  int FirstLine = 0;        // index of the paragraph's first visual line
  int PieceCount = 0;       // number of pieces (visual lines); 1 or more once stored
  TPieces Pieces;           // the pieces in order
  TObject* Data = nullptr;  // Objects[i] of the paragraph; not owned
};

// The paragraph slots of the store (internal): logically one array of Capacity() slots,
// physically blocks of 4096 slots (the first one smaller while the capacity is), so that
// growing the capacity never moves the paragraphs and only the slots in use take memory.
// A block gets its storage when a paragraph first needs it; free slots are empty
// paragraphs, like zero-filled slots.
class TParagraphArray {
 public:
  static constexpr int BlockShift = 12;
  static constexpr int BlockSize = 1 << BlockShift;

  TParagraph& operator[](int Index) { return FBlocks[Index >> BlockShift][Index & (BlockSize - 1)]; }
  const TParagraph& operator[](int Index) const {
    return FBlocks[Index >> BlockShift][Index & (BlockSize - 1)];
  }
  int Capacity() const { return FCapacity; }
  // Raises the capacity to NewCapacity (never lowers it).
  void Grow(int NewCapacity);
  // Gives slot Index (below the capacity) its storage.
  void Touch(int Index);
  // Capacity 0, all storage released.
  void Release();

 private:
  std::vector<std::unique_ptr<TParagraph[]>> FBlocks;
  int FFirstBlockSize = 0;
  int FCapacity = 0;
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
struct TParagraphPos {
  int Paragraph;
  int X;  // column within the paragraph
};
struct TCaretPos {
  int X;
  int Y;
};

class TEditorStrings : public TStrings {
 public:
  TEditorStrings() = default;
  ~TEditorStrings() override;

  // The owning editor, set by the editor right after construction. While it is null the
  // store behaves as for an editor with WordWrap off, UpdateCount 0 and empty callbacks.
  TStoreEditor* Editor = nullptr;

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
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) override;

  // Change notifications: Changed after a change, Changing before one.
  virtual void Changed();
  virtual void Changing();

  // Total number of visual lines (sum of PieceCount).
  int VisualLineCount() const { return FVisualLineCount; }
  // Length of the paragraph array (slots at and beyond Count are empty).
  int Capacity() const { return Items.Capacity(); }

  // Visual lines and paragraphs.
  TLineLocation LocateLine(int Line) const;
  std::string GetLineText(int Line) const;
  TParagraphOfLine GetParagraphOfLine(int Line) const;
  const TParagraph& GetParagraph(int Index) const;
  std::string GetParagraphText(int Index) const;  // no range check (internal)
  TParagraphPos CaretToParagraphPos(int X, int Y) const;
  TCaretPos ParagraphPosToCaret(int Paragraph, int PX) const;
  int ParagraphStartOffset(int N) const;
  int GetTextLength() const;

  // Changes.
  void PutLineText(int Line, const std::string& S);
  void InsertParagraph(int Index, const std::string& S);
  void ReplaceParagraph(int Index, const std::string& S);
  void RenumberLines(int From);
  void WrapParagraph(int Index);
  void WrapAll();
  void ReserveColumns(const std::string& S);
  void GrowItems();
  void ExtendToCaret();

  // Quiet forms: the same with the editor's UpdateCount held (restored also when an
  // exception passes); they send no notification. SetTextQuiet is the editor's internal
  // whole-text store: unlike SetTextStr it keeps NUL bytes (a text read from a file may
  // hold them), so what it is given comes back byte for byte.
  void SetTextQuiet(const std::string& Value);
  void PutLineTextQuiet(int Line, const std::string& S);
  void PutQuiet(int Index, const std::string& S);

 protected:
  void SetUpdateState(bool Updating) override;
  // Add for a line of a whole-text assignment: the same result as Add, with a paragraph
  // that is cut made straight from the view (no copy of the whole line first).
  void AddLine(std::string_view S) override;

 private:
  bool WordWrap() const;
  int RightMargin() const;
  int EditorUpdateCount() const;
  void SetEditorUpdateCount(int Value);
  class THeldCount;

  void InsertParagraphText(int Index, std::string&& S);
  void ReserveColumns(size_t Length);
  static long long ParagraphLength(const TParagraph& P);
  // The wrap scan of Text at margin M >= 0: the end (exclusive) of every piece, into FCuts.
  void ScanCuts(std::string_view Text, size_t M);
  // P's pieces cut from Text at FCuts (Text may be P's own single piece).
  void MakePieces(TParagraph& P, std::string_view Text);
  void ReplaceParagraphText(int Index, std::string&& S);
  void CheckIndex(int Index) const;

  TParagraphArray Items;  // paragraph slots; their number is the capacity
  int FCount = 0;         // paragraphs in use
  int FVisualLineCount = 0;
  long long FTextLength = 0;  // GetTextLength
  int FOwnUpdateCount = 0;    // the update counter while there is no editor
  std::vector<int> FCuts;     // scratch of WrapParagraph: the cut positions
};
