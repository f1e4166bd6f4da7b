#pragma once
// What the line store reads from, and calls on, the editor that owns it. The editor
// control implements it; the store's tests use a small recording editor.
#include <string>

class TObject;

// A count of nested quiet holds. Only its scope object raises it, so every hold ends, also
// when an exception leaves the scope.
class THoldCount {
 public:
  int Value() const { return FValue; }
  class TScope {
   public:
    explicit TScope(THoldCount& count) : FCount(count) { ++FCount.FValue; }
    ~TScope() { --FCount.FValue; }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    THoldCount& FCount;
  };

 private:
  int FValue = 0;
};

// A call of a change that the caller keeps alive while it runs: no copy, no memory (a
// store's change must be able to run where nothing more can be allocated, its undoing too).
class TChangeCall {
 public:
  template <class F>
  explicit TChangeCall(F& Change)
      : FChange(&Change), FRun([](void* change) { (*static_cast<F*>(change))(); }) {}
  void operator()() const { FRun(FChange); }

 private:
  void* FChange;
  void (*FRun)(void*);
};

class TStoreEditor {
 public:
  virtual bool GetWordWrap() const = 0;
  virtual int GetRightMargin() const = 0;
  // The editor's update count: its update lock and its quiet holds together. The store
  // stays silent while it is above 0.
  virtual int GetUpdateCount() const = 0;
  // The editor's quiet holds: the store holds them (not BeginUpdate/EndUpdate) around its
  // quiet and bulk operations, so the editor repaints and notifies itself.
  virtual THoldCount& QuietHolds() = 0;
  virtual int GetCaretX() const = 0;
  virtual int GetCaretY() const = 0;
  // True while the editor is being loaded from a stored form description.
  virtual bool IsLoading() const = 0;
  virtual void LinesChanged() = 0;
  // Fires the editor's OnChange event with the given Sender (the line store).
  virtual void FireChange(TObject* sender) = 0;
  virtual void MoveCaret(int x, int y) = 0;
  virtual void PlaceCaret(int x, int y) = 0;
  virtual void ClearUndo() = 0;
  virtual int GetColumnCapacity() const = 0;
  virtual void SetColumnCapacity(int value) = 0;
  // ExtendToCaret's undo records: a line-break/blank record for Text added at (X, Y).
  virtual void AddReLineUndo(int x, int y, const std::string& text) = 0;
  // The editor itself, the Sender of OnAfterLoad and OnBeforeSave.
  virtual TObject* AsSender() = 0;
  // Runs a change the host asked of the store (Add, Insert, Delete, Clear, an assigned line,
  // the whole text) as one edit of the editor: its readers told of it once, at its end, and,
  // when AllOrNothing, the editor's state put back should it fail (the store's own change
  // fails whole). Inside an edit of the editor it joins that edit. Without an editor that
  // takes part, the change just runs.
  virtual void RunHostChange(TChangeCall Change, bool AllOrNothing) {
    (void)AllOrNothing;
    Change();
  }

 protected:
  ~TStoreEditor() = default;
};
