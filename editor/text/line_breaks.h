#pragma once
// Finding line breaks in a text quickly: eight bytes at a time.
#include <bit>
#include <cstdint>
#include <cstring>

// The first CR or LF at or after P, End when there is none.
inline const char* FindLineBreak(const char* P, const char* End) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    while (End - P >= 8) {
      uint64_t v;
      std::memcpy(&v, P, 8);
      const uint64_t cr = v ^ (ones * '\r'), lf = v ^ (ones * '\n');
      // The lowest flagged byte is the first byte equal to CR or LF.
      const uint64_t found = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
      if (found != 0) return P + (std::countr_zero(found) >> 3);
      P += 8;
    }
  }
  while (P != End && *P != '\r' && *P != '\n') ++P;
  return P;
}
