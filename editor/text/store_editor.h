#pragma once
// What the line store reads from, and calls on, the editor that owns it. The editor
// control implements it; the store's tests use a small recording editor.
#include <string>

class TObject;

class TStoreEditor {
 public:
  virtual bool GetWordWrap() const = 0;
  virtual int GetRightMargin() const = 0;
  // The editor's update counter. The store raises and lowers it directly (not through the
  // editor's BeginUpdate/EndUpdate) around its quiet and bulk operations.
  virtual int GetUpdateCount() const = 0;
  virtual void SetUpdateCount(int value) = 0;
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

 protected:
  ~TStoreEditor() = default;
};
