// A small program for the memory-limit end-to-end test: before the editor is made, it
// reserves the process's address space but for a room of the megabytes given as its first
// argument (250 when none), so that a few pastes of some megabytes reach the limit. Then one
// editor on a form, holding a short known text. Each change of the text that the editor
// notifies counts in the form's caption ("Memory Limit Host - N changes"), so that the test
// can tell a change that went in from one that was refused without guessing at timing.
#include "platform/windows_api.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/memo_ex.h"
#include "platform/forms.h"

namespace {

// Reserves every free range of address space it can get (the largest pieces first), then
// gives back the largest ones until RoomBytes are free again: one contiguous room, so that
// a text of some megabytes still finds its block, and nothing left over elsewhere.
void TakeAddressSpaceBut(size_t RoomBytes) {
  struct TReserved {
    void* Address;
    size_t Size;
  };
  std::vector<TReserved> reserved;
  reserved.reserve(1 << 16);
  for (size_t size = size_t(1) << 30; size >= (64u << 10); size /= 2) {
    while (reserved.size() < reserved.capacity()) {
      void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
      if (!p) break;
      reserved.push_back({p, size});
    }
  }
  // The list runs from the largest pieces to the smallest.
  size_t freed = 0;
  for (const TReserved& piece : reserved) {
    if (freed >= RoomBytes) break;
    if (piece.Size > RoomBytes - freed) continue;
    VirtualFree(piece.Address, 0, MEM_RELEASE);
    freed += piece.Size;
  }
}

// Free address space in all and its largest piece, in MB, on stderr for the test's log.
void ReportFreeAddressSpace() {
  size_t total = 0, largest = 0;
  MEMORY_BASIC_INFORMATION info;
  for (char* p = nullptr; VirtualQuery(p, &info, sizeof info) == sizeof info; p += info.RegionSize) {
    if (info.State == MEM_FREE) {
      total += info.RegionSize;
      if (info.RegionSize > largest) largest = info.RegionSize;
    }
    if (reinterpret_cast<uintptr_t>(p) + info.RegionSize < reinterpret_cast<uintptr_t>(p)) break;
  }
  std::fprintf(stderr, "free address space: %u MB, the largest piece %u MB\n", unsigned(total >> 20),
               unsigned(largest >> 20));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR CommandLine, int) {
  const long roomMb = CommandLine && *CommandLine ? std::strtol(CommandLine, nullptr, 10) : 250;
  TakeAddressSpaceBut(static_cast<size_t>(roomMb > 0 ? roomMb : 250) << 20);

  ReportFreeAddressSpace();

  InitApplication();
  Application->Initialize();
  TForm* form = Application->CreateForm<TForm>();
  form->SetCaption("Memory Limit Host");
  form->SetBounds(100, 100, 534, 412);
  auto memo = std::make_unique<TMemoEx>(form);
  memo->SetParent(form);
  memo->SetBounds(15, 10, 495, 345);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  memo->SetText("first line of the original\r\nsecond line");
  // Written without the heap (a failing caption would otherwise fail the change it counts).
  memo->OnChange = [form, changes = 0](TObject*) mutable {
    char caption[64];
    std::snprintf(caption, sizeof caption, "Memory Limit Host - %d changes", ++changes);
    SetWindowTextA(form->Handle(), caption);
  };
  memo->HandleNeeded();
  Application->Run();
  memo.reset();
  return 0;
}
