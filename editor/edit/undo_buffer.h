#pragma once
// The undo list and its base records. A record hands itself to its editor's buffer when it
// is made (AddUndo); one undo step reverts a run of records of one exact class, or a whole
// compound group, newest first. There is no redo.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "editor/memo_ex.h"
#include "platform/classes.h"

class TUndo : public TObject {
 public:
  explicit TUndo(TCustomMemoEx* editor) : Editor(editor) {}
  TCustomMemoEx* Editor;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // The undo buffer of the record's editor, or none.
  TUndoBuffer* OwnerBuffer() const;
};

// The caret before a change; a run of caret records is undone back to the oldest.
class TCaretUndo : public TUndo {
 public:
  TCaretUndo(TCustomMemoEx* editor, int caretX, int caretY) : TUndo(editor), CaretX(caretX), CaretY(caretY) {}
  int CaretX;
  int CaretY;
  void Undo() override;
  void Redo() override;  // EMemoExError "Redo not yet implemented"
};

// The caret and the selection before the selection changed.
class TSelectUndo : public TCaretUndo {
 public:
  TSelectUndo(TCustomMemoEx* editor, int caretX, int caretY, bool selBlock, int selBegX, int selBegY,
              int selEndX, int selEndY)
      : TCaretUndo(editor, caretX, caretY),
        SelBlock(selBlock),
        SelBegX(selBegX),
        SelBegY(selBegY),
        SelEndX(selEndX),
        SelEndY(selEndY) {}
  bool SelBlock;
  int SelBegX, SelBegY, SelEndX, SelEndY;
  void Undo() override;
};

class TUnselectUndo : public TSelectUndo {
 public:
  using TSelectUndo::TSelectUndo;
};

// The markers of a compound group; undoing them does nothing.
class TBeginCompoundUndo : public TUndo {
 public:
  using TUndo::TUndo;
  void Undo() override {}
  void Redo() override {}
};

class TEndCompoundUndo : public TBeginCompoundUndo {
 public:
  using TBeginCompoundUndo::TBeginCompoundUndo;
};

class TUndoBuffer : public TObject {
 public:
  TCustomMemoEx* Editor = nullptr;
  int Position = -1;  // the newest record not undone; -1: none
  bool Undoing = false;
  // Runs of records are collected down to the record after this index only (-1: all of
  // them): a rollback reverts the records of its own operation, none older.
  int Floor = -1;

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

  // Runs AddAndChange, which adds records and then makes the change they record; when it
  // fails (no memory, the text's limit), the records it added go again (no memory needed),
  // so that no record stands for a change that was not made.
  template <class F>
  void Paired(F&& AddAndChange) {
    const size_t count = FItems.size();
    const int position = Position;
    try {
      AddAndChange();
    } catch (...) {
      DropFrom(count, position);
      throw;
    }
  }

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
  // The records from index Count on are destroyed and Position set back (no allocation).
  void DropFrom(size_t Count, int Position) noexcept;
};

// Makes a record of class T for the editor and hands it to the editor's buffer; the record
// kept, or null when the buffer refused it (while undoing).
template <class T, class... Args>
T* AddUndo(TCustomMemoEx* editor, Args&&... args) {
  return static_cast<T*>(
      editor->UndoBuffer().AddRecord(std::make_unique<T>(editor, std::forward<Args>(args)...)));
}
