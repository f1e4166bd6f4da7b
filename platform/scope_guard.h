#pragma once
// Runs a step when the scope ends, however it ends (the "finally" of a try block).
#include <utility>

template <class F>
class TScopeGuard {
 public:
  explicit TScopeGuard(F step) : FStep(std::move(step)) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  ~TScopeGuard() { FStep(); }

 private:
  F FStep;
};

// Usage: auto restore = Finally([&] { ... });
template <class F>
[[nodiscard]] TScopeGuard<F> Finally(F step) {
  return TScopeGuard<F>(std::move(step));
}
