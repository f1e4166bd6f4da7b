#pragma once
// Runs a step when the scope ends, however it ends (the "finally" of a try block).
#include <exception>
#include <utility>

template <class F>
class TScopeGuard {
 public:
  explicit TScopeGuard(F step) : FStep(std::move(step)), FUncaught(std::uncaught_exceptions()) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  // A step that fails on a normal exit raises its exception; while an exception already
  // unwinds the scope, that first exception is the one that goes on.
  ~TScopeGuard() noexcept(false) {
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FStep();
      } catch (...) {
      }
    } else {
      FStep();
    }
  }

 private:
  F FStep;
  int FUncaught;
};

// Usage: auto restore = Finally([&] { ... });
template <class F>
[[nodiscard]] TScopeGuard<F> Finally(F step) {
  return TScopeGuard<F>(std::move(step));
}
