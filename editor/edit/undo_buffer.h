#pragma once
// The undo list and its base records. A record hands itself to its editor's buffer when it
// is made (AddUndo); one undo step reverts a run of records of one kind, or a whole
// compound group, newest first. There is no redo.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/memo_ex.h"
#include "editor/view/selection.h"
#include "platform/classes.h"

// What a record is to the undo walk: records merge into one step by their kind, a value each
// record is made with, never by their C++ class. A kind is named after the record it stands
// for; a class derived from a record keeps its base's kind unless it passes its own. Each
// kind belongs to one record class: only it and the classes derived from it make records of
// that kind (a run, collected by kind, is read as records of that class).
enum class TUndoKind : unsigned char {
  TCaretUndo,
  TSelectUndo,
  TUnselectUndo,  // a TSelectUndo
  TBeginCompoundUndo,
  TEndCompoundUndo,  // a TBeginCompoundUndo
  TInsertUndo,
  TReLineUndo,     // a TInsertUndo
  TInsertTabUndo,  // a TInsertUndo
  TOverwriteUndo,
  TDeleteUndo,
  TDeleteTrailUndo,  // a TDeleteUndo; nothing makes one, the walk still lets it pass
  TBackspaceUndo,
  TReplaceUndo,
  TDeleteSelectedUndo,
};

// How the walk of one undo step treats a record of each kind, the rule stated once.
enum class TUndoGrouping : unsigned char {
  Run,          // a step reverts the run of consecutive records of its kind
  PassThrough,  // never ends a step: reverted with the records around it; a step that starts
                // at one goes on with the kind of the record before it
  GroupEnd,     // a compound group's end marker: everything down to its begin marker is one step
  GroupBegin,   // the begin marker; after the outermost one the step ends
};

constexpr TUndoGrouping GroupingOf(TUndoKind kind) {
  switch (kind) {
    case TUndoKind::TReLineUndo:
    case TUndoKind::TDeleteTrailUndo: return TUndoGrouping::PassThrough;
    case TUndoKind::TEndCompoundUndo: return TUndoGrouping::GroupEnd;
    case TUndoKind::TBeginCompoundUndo: return TUndoGrouping::GroupBegin;
    default: return TUndoGrouping::Run;
  }
}

class TUndo : public TObject {
 public:
  TUndo(TCustomMemoEx* editor, TUndoKind kind) : Editor(editor), Kind(kind) {}
  TCustomMemoEx* Editor;
  const TUndoKind Kind;  // what the walk groups the record by
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Brings the positions the record keeps in visual lines to the cuts the text has now,
  // when it was re-wrapped since they were taken (TUndoBuffer::Rewrapped): found again from
  // where they stand in their paragraphs, each time it is called. The undo walk calls it on
  // every record before its undo; an undo that changes the text before it places the caret
  // calls it again once the text is as the record found it. Nothing to do for a record
  // without positions, or when the text has not been re-wrapped.
  virtual void FollowWrap() {}
  // The undo buffer of the record's editor, or none.
  TUndoBuffer* OwnerBuffer() const;
};

// A caret position in terms that a re-wrap does not move: its paragraph, its column in the
// paragraph (taken inside the visual line's text), how far it stood beyond that line's end,
// and whether it stood at the start of a line that a cut begins (the column is then the
// upper line's end too). A position below the last line counts paragraphs past the end.
struct TWrapFreePos {
  int Paragraph = 0;
  int Column = 0;
  int Beyond = 0;
  bool AtCut = false;
};
TWrapFreePos WrapFreePosOf(const TEditorStrings& Lines, int X, int Y);
// The caret position of Pos in the text as it is cut now; (X, Y) itself under the cuts
// WrapFreePosOf(X, Y) was taken from.
TCaretPos CaretOfWrapFreePos(const TEditorStrings& Lines, const TWrapFreePos& Pos);
// The same for the two ends of a saved selection.
struct TWrapFreeSelection {
  TWrapFreePos Beg, End;
};
TWrapFreeSelection WrapFreeSelectionOf(const TEditorStrings& Lines, const TSelection& Selection);
void PutWrapFreeSelection(const TEditorStrings& Lines, const TWrapFreeSelection& Saved,
                          TSelection& Selection);

// The caret before a change; a run of caret records is undone back to the oldest.
class TCaretUndo : public TUndo {
 public:
  TCaretUndo(TCustomMemoEx* editor, int caretX, int caretY, TUndoKind kind = TUndoKind::TCaretUndo);
  int CaretX;
  int CaretY;
  // The caret set to (X, Y) of the text as it is cut now.
  void SetCaret(int caretX, int caretY);
  void FollowWrap() final;
  void Undo() override;
  void Redo() override;  // EMemoExError "Redo not yet implemented"

 protected:
  // For a record that keeps more positions in visual lines: they are brought to the cuts
  // the text has now (FollowWrap, after the caret).
  virtual void Rewrapped(const TEditorStrings&) {}

 private:
  TWrapFreePos FCaret;  // the caret, as a re-wrap leaves it
  unsigned FWrap;       // the buffer's wrap count when the positions were taken
};

// The caret and the selection before the selection changed (TUnselectUndo: before it was
// cleared). Undoing it restores the selection's ends and block flag, shown when they differ.
class TSelectUndo : public TCaretUndo {
 public:
  TSelectUndo(TCustomMemoEx* editor, int caretX, int caretY, const TSelection& selection,
              TUndoKind kind = TUndoKind::TSelectUndo);
  TSelection Selection;
  void Undo() override;

 protected:
  void Rewrapped(const TEditorStrings& Lines) override;

 private:
  TWrapFreeSelection FSelection;
};

// Puts the ends and the block flag of a selection a record saved back into the editor's
// selection; whether it shows, and its anchor, are left as they are.
void PutBackSelectionEnds(TCustomMemoEx& editor, const TSelection& saved);

// The markers of a compound group (TEndCompoundUndo: the end); undoing them does nothing.
class TBeginCompoundUndo : public TUndo {
 public:
  explicit TBeginCompoundUndo(TCustomMemoEx* editor, TUndoKind kind = TUndoKind::TBeginCompoundUndo)
      : TUndo(editor, kind) {}
  void Undo() override {}
  void Redo() override {}
};

// A record's name that is a kind of the records of class Record, not a class of its own:
// AddUndo<TReLineUndo>(...) makes a Record with that kind.
template <class Record, TUndoKind Kind>
struct TUndoKindOf {
  static constexpr TUndoKind Value = Kind;
};

using TUnselectUndo = TUndoKindOf<TSelectUndo, TUndoKind::TUnselectUndo>;
using TEndCompoundUndo = TUndoKindOf<TBeginCompoundUndo, TUndoKind::TEndCompoundUndo>;

class TUndoBuffer : public TObject {
 public:
  TCustomMemoEx* Editor = nullptr;
  int Position = -1;  // the newest record not undone; -1: none
  bool Undoing = false;
  // Runs of records are collected down to the record after this index only (-1: all of
  // them): a rollback reverts the records of its own operation, none older.
  int Floor = -1;
  // How often the text has been cut anew as a whole (a new right margin): a record whose
  // positions were taken under another count finds its place again before it is undone.
  unsigned Wraps = 0;
  // The text was cut anew as a whole: the records' positions in visual lines follow (each
  // when it is next undone), so that an undo still finds the text its record made.
  void Rewrapped() { ++Wraps; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TUndo* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  // Keeps the record, dropping the undone tail first; refused (destroyed) while undoing.
  // The record kept, or null when refused.
  TUndo* AddRecord(std::unique_ptr<TUndo> record);
  void Undo();
  void Redo();  // always EMemoExError "Redo not yet implemented"
  // Destroys every record, then notifies the editor's status.
  void Clear();
  TUndo* Current() const;
  bool DiffersFromCurrent(const TUndo& record) const;

  // The records from index Count on are destroyed and Position set back (no allocation):
  // records whose change was not made go again.
  void DropFrom(size_t Count, int Position) noexcept;

  // The undo history of one all-or-nothing operation: made before it (the only step that
  // may fail, and it changes nothing then), it keeps the undone tail aside instead of
  // letting the operation's first record destroy it. Rollback reverts, newest first, the
  // records the operation added (their changes), destroys them and puts the tail and the
  // position back; without it the operation stands, and the tail goes if it added records.
  class TTransaction {
   public:
    explicit TTransaction(TUndoBuffer& Buffer);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    // False when the operation cleared the history or undid records (nothing to roll back
    // to); Rollback then leaves the buffer as it stands.
    bool CanRollBack() const;
    // Reverts the operation's records; when one of those undos fails in turn, the records
    // not reverted stay (each with its change) and the exception passes.
    void Rollback();

   private:
    TUndoBuffer& FBuffer;
    size_t FCount;
    int FPosition;
    unsigned FClears;
    std::vector<std::unique_ptr<TUndo>> FTail;
    bool FActive;
  };

 private:
  std::vector<std::unique_ptr<TUndo>> FItems;
  // Clear calls and undo walks so far: a transaction that sees them change cannot roll back.
  unsigned FResets = 0;
  bool FInTransaction = false;
  size_t FTransactionBase = 0;  // the records the running transaction found
  // The index of the begin marker of the innermost compound group still open; -1: none.
  int OpenGroupBegin() const;
  // An undo walk reverted the records from index Lowest on.
  void NoteUndone(int Lowest);
};

namespace undo_detail {
template <class T>
struct TRecordOf {
  using Type = T;
};
template <class Record, TUndoKind Kind>
struct TRecordOf<TUndoKindOf<Record, Kind>> {
  using Type = Record;
};
}  // namespace undo_detail

// Makes a record of class T (or of the kind T names) for the editor and hands it to the
// editor's buffer; the record kept, or null when the buffer refused it (while undoing).
template <class T, class... Args>
typename undo_detail::TRecordOf<T>::Type* AddUndo(TCustomMemoEx* editor, Args&&... args) {
  using Record = typename undo_detail::TRecordOf<T>::Type;
  std::unique_ptr<Record> record;
  if constexpr (std::is_same_v<Record, T>)
    record = std::make_unique<Record>(editor, std::forward<Args>(args)...);
  else
    record = std::make_unique<Record>(editor, std::forward<Args>(args)..., T::Value);
  return static_cast<Record*>(editor->UndoBuffer().AddRecord(std::move(record)));
}
