#include "platform/sysutils.h"

#include <cstdio>

std::string FormatInt(const char* format, int value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

EOutOfMemory::EOutOfMemory() : Exception(SOutOfMemory) {}
