#pragma once
// Allocation failure injected into a test program: failing_allocator.cpp replaces the
// global operator new and delete of the program that links it, counts the allocations and,
// once armed, fails the Nth one from then on (std::bad_alloc, or null for the nothrow forms).
#include <cstddef>
#include <new>

namespace failing_allocator {

// The Nth allocation from now fails (N >= 1); the ones after it succeed again.
void FailAt(long N);
// No allocation fails.
void Disarm();
// Whether the armed failure has happened since FailAt.
bool Failed();

// From now on (until Disarm) every allocation of more than Bytes bytes fails: memory at its
// limit, where only small requests are still met. Largest tells the largest request made
// while it held (until Disarm), met or not.
void FailAbove(std::size_t Bytes);
std::size_t Largest();

// While one lives, allocations are neither counted nor failed: the test's own bookkeeping
// (recording a call, taking a snapshot) is not the code under test.
class TPause {
 public:
  TPause();
  ~TPause();
  TPause(const TPause&) = delete;
  TPause& operator=(const TPause&) = delete;

 private:
  bool FWasPaused;
};

// Runs Op with allocation N failing for N = 1, 2, 3, ... until it runs through; after each
// attempt that ends in std::bad_alloc, AfterFailure(N) checks what the failure left (and
// returns false to stop). Returns the N of the attempt that ran through, or 0 when stopped.
// An attempt in which Op met the failure and went on without it (a step that does without
// the memory) also runs through: Op is not run again after it.
template <class Op, class Check>
long UntilItRunsThrough(Op&& RunOp, Check&& AfterFailure) {
  for (long n = 1;; ++n) {
    FailAt(n);
    try {
      RunOp();
      Disarm();
      return n;
    } catch (const std::bad_alloc&) {
      Disarm();
      if (!AfterFailure(n)) return 0;
    } catch (...) {
      Disarm();
      throw;
    }
  }
}

}  // namespace failing_allocator
