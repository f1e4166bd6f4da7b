#include "platform/memory_reserve.h"

#include <new>

#include "platform/windows_api.h"

namespace {
// The block: reserved and committed address space, never touched (it costs no page until
// written, but it holds address space and commit, the two things that run out).
void* Reserve = nullptr;
bool Installed = false;

void* TakeBlock(size_t size) noexcept {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// Called by operator new when the heap has no memory for a request: the block goes back to
// the system and the request fails all the same (the change that asked for it is refused,
// and its rollback and error box find room). Without the block, it fails at once.
void GiveBackReserve() {
  ReleaseMemoryReserve();
  throw std::bad_alloc();
}
}  // namespace

void TakeMemoryReserve() noexcept {
  if (Installed) return;
  Installed = true;
  Reserve = TakeBlock(MemoryReserveSize);
  std::set_new_handler(GiveBackReserve);
}

bool MemoryReserveHeld() noexcept { return Reserve != nullptr; }

bool ReleaseMemoryReserve() noexcept {
  if (!Reserve) return false;
  VirtualFree(Reserve, 0, MEM_RELEASE);
  Reserve = nullptr;
  return true;
}

bool RetakeMemoryReserve() noexcept {
  if (!Reserve && Installed) Reserve = TakeBlock(MemoryReserveSize);
  return Reserve != nullptr;
}
