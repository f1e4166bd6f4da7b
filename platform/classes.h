#pragma once
// The base object, notification events and the list of object references.
#include <cstddef>
#include <functional>
#include <vector>

// Root of the class tree: a polymorphic object that can be freed through its base.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A growable list of object references; it does not own what it holds.
class TList : public TObject {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Get(int index) const;       // EListError unless 0 <= index < Count
  void Put(int index, void* item);  // EListError unless 0 <= index < Count
  void* operator[](int index) const { return Get(index); }
  int Add(void* item);
  void Insert(int index, void* item);  // EListError unless 0 <= index <= Count
  virtual void Delete(int index);      // EListError unless 0 <= index < Count
  virtual void Clear();
  int IndexOf(const void* item) const;  // -1 when absent
  void* Last() const;                   // EListError on an empty list

 private:
  std::vector<void*> FItems;
};
