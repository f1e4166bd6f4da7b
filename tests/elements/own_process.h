#pragma once
// Checks that need a process of their own: the first form a process creates becomes its
// main form, form names are counted per process, and closing the main form ends the
// process. IN_OWN_PROCESS runs its body in a fresh copy of the test program (a death-test
// child); the body reports mismatches on stderr, and the test expects exit code 0 with
// nothing printed (or the printed text to match a pattern).
#include <gtest/gtest.h>
#include "platform/windows_api.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

template <class F>
[[noreturn]] void RunAndExit(F body) {
  body();
  std::exit(0);
}
// The body is a lambda: IN_OWN_PROCESS([] { ... });
#define IN_OWN_PROCESS(...) IN_OWN_PROCESS_PRINTING("^$", __VA_ARGS__)
#define IN_OWN_PROCESS_PRINTING(pattern, ...) \
  EXPECT_EXIT(RunAndExit(__VA_ARGS__), ::testing::ExitedWithCode(0), pattern)

template <class A, class E>
void CheckEq(const A& actual, const E& expected, const char* what) {
  if (actual == expected) return;
  std::ostringstream text;
  text << what << ": got " << actual << ", expected " << expected << "\n";
  std::fputs(text.str().c_str(), stderr);
}

inline void Check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "%s\n", what);
}

// A top-level window of the given outer size, centred on the screen (halves truncated),
// with the given caption.
inline void CheckCentredWindow(HWND window, int width, int height, const std::string& caption) {
  RECT rect;
  GetWindowRect(window, &rect);
  CheckEq(rect.right - rect.left, width, "width");
  CheckEq(rect.bottom - rect.top, height, "height");
  CheckEq(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, "left");
  CheckEq(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, "top");
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  CheckEq(std::string(text), caption, "caption");
}
