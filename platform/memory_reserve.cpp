#include "platform/memory_reserve.h"

#include <array>
#include <new>

#include "platform/windows_api.h"

namespace {
// The room in pieces, each reserved and committed address space that is never touched (it
// costs no page until written, but it holds address space and commit, the two things that
// run out). Each piece is large enough for a heap to grow into.
constexpr size_t PieceCount = 2;
constexpr size_t PieceSize = MemoryReserveSize / PieceCount;
std::array<void*, PieceCount> Pieces{};
bool Installed = false;
bool GivenBack = false;  // a piece went back since the room was last taken

// Called by operator new when the heap has no memory for a request: a piece of the room
// goes back to the system and the request fails all the same (the change that asked for it
// is refused, and its rollback and error box find room). Without one, it fails at once.
void GiveBackReserve() {
  ReleaseMemoryReserve();
  throw std::bad_alloc();
}
}  // namespace

void TakeMemoryReserve() noexcept {
  if (Installed) return;
  Installed = true;
  RetakeMemoryReserve();
  std::set_new_handler(GiveBackReserve);
}

bool MemoryReserveHeld() noexcept {
  for (void* piece : Pieces)
    if (!piece) return false;
  return true;
}

bool MemoryReserveGivenBack() noexcept { return GivenBack; }

bool ReleaseMemoryReserve() noexcept {
  for (void*& piece : Pieces) {
    if (!piece) continue;
    VirtualFree(piece, 0, MEM_RELEASE);
    piece = nullptr;
    GivenBack = true;
    return true;
  }
  return false;
}

bool RetakeMemoryReserve() noexcept {
  if (!Installed) return false;
  for (void*& piece : Pieces)
    if (!piece) piece = VirtualAlloc(nullptr, PieceSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  GivenBack = false;
  return MemoryReserveHeld();
}
