// The global operator new and delete of a test program, counting and failing on request.
#include "tests/support/failing_allocator.h"

#include <cstddef>
#include <cstdlib>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {
long Remaining = 0;  // allocations until the one that fails; 0: disarmed
bool FailedOnce = false;
bool Paused = false;
// The largest value doubles as "no limit"; while it stands, LargestSeen is not updated either.
std::size_t Limit = static_cast<std::size_t>(-1);  // requests above it fail
std::size_t LargestSeen = 0;

// The order of the tests matters: a pause comes first, so paused requests touch no state, and a
// request refused for its size returns before the countdown and does not use up one of its steps.
bool FailsNow(std::size_t size) {
  if (Paused) return false;
  if (Limit != static_cast<std::size_t>(-1)) {
    if (size > LargestSeen) LargestSeen = size;
    if (size > Limit) {
      FailedOnce = true;
      return true;
    }
  }
  if (Remaining == 0) return false;
  // After FailAt(3) the first two requests bring Remaining to 2 and 1 and succeed; the third
  // brings it to 0 and fails. Later ones stop at the zero test above and succeed.
  if (--Remaining > 0) return false;
  FailedOnce = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (FailsNow(size)) return nullptr;
  // malloc(0) may return null, which callers would take for a failure, so an empty request asks
  // for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (FailsNow(size)) return nullptr;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at alignment 16
  // become 35 / 16 * 16 = 32.
  const std::size_t rounded = (size + align - 1) / align * align;
#ifdef _WIN32
  return _aligned_malloc(rounded == 0 ? align : rounded, align);
#else
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
#endif
}

// Memory from _aligned_malloc must go back through _aligned_free, so the aligned forms keep their
// own release path.
void FreeAligned(void* p) {
#ifdef _WIN32
  _aligned_free(p);
#else
  std::free(p);
#endif
}

void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace failing_allocator {
void FailAt(long N) {
  Remaining = N;
  FailedOnce = false;
}
// FailedOnce and LargestSeen are left as they are, so a test can disarm first and read the results
// afterwards.
void Disarm() {
  Remaining = 0;
  Limit = static_cast<std::size_t>(-1);
}
void FailAbove(std::size_t Bytes) {
  Limit = Bytes;
  LargestSeen = 0;
  FailedOnce = false;
}
std::size_t Largest() { return LargestSeen; }
bool Failed() { return FailedOnce; }
// The earlier state is kept and put back, so the end of an inner pause does not end the outer one.
TPause::TPause() : FWasPaused(Paused) { Paused = true; }
TPause::~TPause() { Paused = FWasPaused; }
}  // namespace failing_allocator

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
// The nothrow forms hand the null to the caller instead of passing through OrThrow.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
// Releasing consults no failure state, so blocks can be freed whether armed, paused or disarmed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
