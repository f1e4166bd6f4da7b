/*
 * Constructor and destructor run the same walk over the executable's import table: the first puts
 * the counter into the slot, the second puts the saved address back. The hook is a plain function
 * with no object, so its count and the address it forwards to are static, and one counter should
 * live at a time. Read the count before the object dies, since restoring the slot zeroes it too.
 */
#pragma once
// Counts the beeps (MessageBeep) of this program's own code while it lives: the call in the
// program's import table is pointed at a counter that also calls the system's.
#include "platform/windows_api.h"

#include <cstring>

class BeepCounter {
 public:
  BeepCounter() { Patch(reinterpret_cast<void*>(&Counted), &FOriginal); }
  ~BeepCounter() { Patch(reinterpret_cast<void*>(FOriginal), nullptr); }
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;
  int Count() const { return Beeps(); }
  // False when the walk met no import of MessageBeep by name; nothing is counted then.
  bool Patched() const { return FOriginal != nullptr; }

 private:
  using TBeep = BOOL(WINAPI*)(UINT);
  static int& Beeps() {
    static int beeps = 0;
    return beeps;
  }
  static TBeep& Original() {
    static TBeep original = nullptr;
    return original;
  }
  static BOOL WINAPI Counted(UINT type) {
    ++Beeps();
    return Original() ? Original()(type) : TRUE;
  }
  // Replaces the import table's entry for MessageBeep with To; the old one into Old.
  void Patch(void* to, TBeep* old) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    for (; import->Name; ++import) {
      if (_stricmp(reinterpret_cast<const char*>(base + import->Name), "user32.dll") != 0) continue;
      // The loader overwrites FirstThunk with addresses, so names are read from
      // OriginalFirstThunk, stepping both arrays together.
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "MessageBeep") != 0) continue;
        DWORD protect = 0;
        // The table may lie in read-only memory, where the write below would fault.
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protect);
        // Saved before the slot is overwritten; the destructor passes null, which leaves the saved
        // address alone.
        if (old) *old = Original() = reinterpret_cast<TBeep>(slots->u1.Function);
        slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(to);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protect, &protect);
        Beeps() = 0;
        return;
      }
    }
  }
  TBeep FOriginal = nullptr;
};
