#include "platform/sysutils.h"

#include <cstdio>

std::string FormatInt(const char* format, int value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

EOutOfMemory::EOutOfMemory() : Exception(SOutOfMemory) {}

const Exception& EAbort::Text() {
  static const Exception text("Operation aborted");
  return text;
}

namespace {
// Made at start-up: an abort is later made from it by a copy, which shares its text.
[[maybe_unused]] const Exception& AbortText = EAbort::Text();
}  // namespace
