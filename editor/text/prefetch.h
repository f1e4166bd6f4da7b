#pragma once
// Asking the cache for memory that is read soon. A hint only: nothing is read, and an address
// that is no longer valid (a block moved since) is harmless.
#include <cstddef>

#if defined(__i386__) && !defined(__SSE__)
// The 32-bit build targets processors that may lack the prefetch instructions, for which the
// compiler drops the hint; they are used where the processor has them (checked once).
extern const bool CanPrefetch;
inline void Prefetch(const void* P) {
  if (CanPrefetch) asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(P)));
}
#else
inline void Prefetch(const void* P) { __builtin_prefetch(P); }
#endif

// Every cache line of Bytes bytes from P.
inline void PrefetchBytes(const void* P, size_t Bytes) {
  constexpr size_t kCacheLine = 64;
  const char* const from = static_cast<const char*>(P);
  for (size_t at = 0; at < Bytes; at += kCacheLine) Prefetch(from + at);
  if (Bytes > 0) Prefetch(from + Bytes - 1);
}
