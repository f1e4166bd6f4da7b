#pragma once
// String lists: the abstract base TStrings (update nesting, whole-text assignment, file
// load and save) and the concrete TStringList of string and object pairs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes.h"

// A list of strings, each with an object reference (not owned). Descendants fill the
// storage slots; the base builds the whole-text and file operations on them.
class TStrings : public TObject {
 public:
  ~TStrings() override = default;

  // Storage slots. Range errors raise EStringListError "List index out of bounds (%d)".
  virtual int GetCount() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S) = 0;
  virtual TObject* GetObject(int Index) const = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  // Appends S; returns the index it got (the old Count).
  virtual int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* AObject);
  // The first index whose string equals S (see CompareStrings), -1 when there is none.
  virtual int IndexOf(const std::string& S) const;

  // Property-style access.
  int Count() const { return GetCount(); }
  std::string Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  std::string operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }
  std::string Text() const { return GetTextStr(); }
  void SetText(const std::string& Value) { SetTextStr(Value); }

  // Update nesting: SetUpdateState(true) on the outermost BeginUpdate, SetUpdateState(false)
  // on the matching EndUpdate. An EndUpdate without a BeginUpdate does nothing.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // The whole text: every string followed by CR LF (the last one too).
  virtual std::string GetTextStr() const;
  // Whole-text assignment: BeginUpdate; Clear; Add every line of Value; EndUpdate. A line
  // ends at CR, LF, CR LF or the end of the value (LF CR is two breaks; a final break adds
  // no empty line; the empty value gives no line). A NUL byte ends the value.
  virtual void SetTextStr(const std::string& Value);

  // Reads the file's bytes and assigns them as the whole text, by the rule of SetTextStr
  // except that NUL bytes stay inside their line (a load followed by a save must not lose
  // what follows a NUL). EFOpenError (naming the file) when it cannot be opened, EReadError
  // when reading fails; the list is unchanged then.
  virtual void LoadFromFile(const std::string& FileName);
  // Writes GetTextStr as bytes, creating or replacing the file. EFCreateError (naming the
  // file) when it cannot be opened for writing, in which case an existing file is untouched;
  // EWriteError when writing fails.
  virtual void SaveToFile(const std::string& FileName);

 protected:
  // Called on the outermost BeginUpdate (true) and EndUpdate (false).
  virtual void SetUpdateState(bool Updating);
  // Equality of two strings for IndexOf: ASCII letters compare without regard to case,
  // as the class library's string lists do by default.
  virtual bool SameString(const std::string& A, const std::string& B) const;
  // The body of the whole-text assignment, with no special meaning for NUL; descendants
  // may cut the whole value into their own layout in one pass, by the same rule.
  virtual void AssignText(std::string_view Value);
  // Appends one line of a whole-text assignment (Add by default); descendants may build
  // their item straight from the view.
  virtual void AddLine(std::string_view S);

 private:
  int FUpdateCount = 0;
};

// A plain list of string and object pairs (the control list of the elements, for one).
class TStringList : public TStrings {
 public:
  int GetCount() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;

  // IndexOf compares with regard to case only when this is set (default: off).
  bool CaseSensitive = false;

 protected:
  bool SameString(const std::string& A, const std::string& B) const override;
  void AddLine(std::string_view S) override;

 private:
  struct TStringItem {
    std::string FString;
    TObject* FObject = nullptr;
  };
  std::vector<TStringItem> FItems;
};
