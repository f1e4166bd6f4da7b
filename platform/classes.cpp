/*
 * Implements a pointer list over a vector, where indexed operations check their index before
 * touching FItems, so a bad index throws and leaves the list unchanged.
 */
#include "platform/classes.h"

#include <algorithm>

#include "platform/sysutils.h"

namespace {
[[noreturn]] void ListIndexError(int index) { throw EListError(FormatInt(SListIndexError, index)); }
}  // namespace

void* TList::Get(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

void TList::Put(int index, void* item) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  FItems[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count is allowed and appends; with three items, 3 is valid and 4 throws.
  if (index < 0 || index > Count()) ListIndexError(index);
  FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  // Only the reference goes; the object it points to is not freed.
  FItems.erase(FItems.begin() + index);
}

void TList::Clear() { FItems.clear(); }

int TList::IndexOf(const void* item) const {
  // With duplicates, the lowest index is returned.
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// On an empty list this asks for index -1, which Get rejects.
void* TList::Last() const { return Get(Count() - 1); }
