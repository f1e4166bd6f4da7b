#include "editor/text/intake.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// The first byte at or after P that may need a look: below 32 (NUL, CR, LF and the other
// control characters), and with Wide also every byte with its high bit set (the possible
// lead bytes); End when there is none. Eight bytes at a time: most words of a text hold
// none of them.
template <bool Wide>
const char* NextSpecialByWords(const char* P, const char* End) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    while (End - P >= 8) {
      uint64_t v;
      std::memcpy(&v, P, 8);
      // The lowest flagged byte is the first one below 32 (higher flags may be borrows).
      uint64_t found = (v - ones * 32) & ~v & highs;
      if constexpr (Wide) found |= v & highs;
      if (found != 0) return P + (std::countr_zero(found) >> 3);
      P += 8;
    }
  }
  for (; P != End; ++P) {
    const unsigned char c = static_cast<unsigned char>(*P);
    if (c < 32 || (Wide && c >= 0x80)) return P;
  }
  return End;
}

#if defined(__i386__) || defined(__x86_64__)
// The same sixteen bytes at a time, where the processor has the vector instructions for it
// (a paste of megabytes spends most of its reading here).
template <bool Wide>
__attribute__((target("sse2"))) const char* NextSpecialByVectors(const char* P, const char* End) {
  const __m128i limit = _mm_set1_epi8(31);
  while (End - P >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    // A byte is at most 31 exactly when the larger of it and 31 is 31.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit)));
    if constexpr (Wide) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return P + std::countr_zero(mask);
    P += 16;
  }
  return NextSpecialByWords<Wide>(P, End);
}

const bool HaveVectors = (__builtin_cpu_init(), __builtin_cpu_supports("sse2"));

template <bool Wide>
const char* NextSpecial(const char* P, const char* End) {
  return HaveVectors ? NextSpecialByVectors<Wide>(P, End) : NextSpecialByWords<Wide>(P, End);
}
#else
template <bool Wide>
const char* NextSpecial(const char* P, const char* End) {
  return NextSpecialByWords<Wide>(P, End);
}
#endif

template <bool Wide>
bool Take(std::string_view Source, const TIntakeRules& How, const TLeadBytes& Lead, std::string& Out,
          bool KeepUnchanged) {
  Out.clear();
  const char* const begin = Source.data();
  const char* const sourceEnd = begin + Source.size();
  const char* end = sourceEnd;
  const char* run = begin;  // the first byte not yet in Out
  bool changed = false;
  // The bytes before At go into Out unchanged, then Replacement for the Skip bytes at At.
  auto change = [&](const char* At, std::string_view Replacement, size_t Skip) {
    if (!changed) {
      changed = true;
      // Room for the text with a few breaks made longer; more is seldom needed.
      const size_t size = Source.size();
      Out.reserve(How.NormalizeBreaks ? size + size / 16 : size);
    }
    Out.append(run, static_cast<size_t>(At - run)).append(Replacement);
    run = At + Skip;
  };
  for (const char* p = NextSpecial<Wide>(begin, end); p != end; p = NextSpecial<Wide>(p, end)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p + 1 != end && p[1] == '\n') {
        p += 2;  // a CR LF stays
      } else {
        if (How.NormalizeBreaks) change(p, "\r\n", 1);
        ++p;
      }
    } else if (c == 0 && How.StopAtNul) {
      end = p;
    } else if (c < 32) {
      if (How.BlankControls) change(p, " ", 1);
      ++p;
    } else if (Lead[c] && p + 1 != end) {
      // A double-byte character: its trail byte is no line break, but a NUL still ends
      // the text and a control character is still made a blank.
      const unsigned char trail = static_cast<unsigned char>(p[1]);
      if (trail == 0 && How.StopAtNul) {
        end = p + 1;
      } else {
        if (How.BlankControls && trail < 32 && trail != '\r' && trail != '\n') change(p + 1, " ", 1);
        p += 2;
      }
    } else {
      ++p;
    }
  }
  if (!changed && KeepUnchanged && end == sourceEnd) return false;
  Out.append(run, static_cast<size_t>(end - run));
  // A block much larger than its text (a NUL early in a large clipboard block) keeps no room.
  if (Out.capacity() > 2 * Out.size() + 4096) Out.shrink_to_fit();
  return true;
}

}  // namespace

bool TakeText(std::string_view Source, const TIntakeRules& How, const TLeadBytes* LeadBytes, std::string& Out,
              bool KeepUnchanged) {
  if (How.NormalizeBreaks && LeadBytes) return Take<true>(Source, How, *LeadBytes, Out, KeepUnchanged);
  static const TLeadBytes none{};
  return Take<false>(Source, How, none, Out, KeepUnchanged);
}

// ---- a text coming in, part by part

TIncomingText::TIncomingText(std::string_view Source, const TIntakeRules& How, const TLeadBytes* LeadBytes)
    : FSource(Source), FHow(How) {
  FWide = How.NormalizeBreaks && LeadBytes != nullptr;
  if (FWide) FLead = *LeadBytes;
  // The parts are measured first: the store is told how much comes before anything comes.
  const char* p = Source.data();
  for (;;) {
    const TScan part = ScanPart(p);
    FLength += static_cast<size_t>(part.End - p);
    if (part.Changes) FUnchanged = false;
    if (part.BreakLength == 0) {
      FLastPart = p;
      break;
    }
    FLength += 2;
    ++FBreaks;
    if (part.BreakLength == 1) FUnchanged = false;
    p = part.End + part.BreakLength;
  }
  // A CR of the source stays a CR (alone, in a pair or as a trail byte); a lone LF becomes
  // a pair.
  FHasCR = FBreaks > 0 || Source.find('\r') != std::string_view::npos;
  FNext = Source.data();
}

TIncomingText::TScan TIncomingText::ScanPart(const char* P) const {
  const char* const end = FSource.data() + FSource.size();
  bool changes = false;
  for (const char* p = FWide ? NextSpecial<true>(P, end) : NextSpecial<false>(P, end); p != end;
       p = FWide ? NextSpecial<true>(p, end) : NextSpecial<false>(p, end)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p + 1 != end && p[1] == '\n') return {p, 2, changes};
      if (FHow.NormalizeBreaks) return {p, 1, changes};
      ++p;  // a lone CR or LF stays inside its part
    } else if (c < 32) {
      changes = changes || FHow.BlankControls;
      ++p;
    } else if (FLead[c] && p + 1 != end) {
      // A double-byte character: its trail byte is no line break, but a control character
      // is still made a blank.
      const unsigned char trail = static_cast<unsigned char>(p[1]);
      if (FHow.BlankControls && trail < 32 && trail != '\r' && trail != '\n') changes = true;
      p += 2;
    } else {
      ++p;
    }
  }
  return {end, 0, changes};
}

void TIncomingText::PutRight(const char* P, const char* End, char* Out) const {
  std::memcpy(Out, P, static_cast<size_t>(End - P));
  if (!FHow.BlankControls) return;
  // The same walk as ScanPart's, inside the part (a lead byte's trail byte lies in it).
  for (const char* p = P; p != End;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 && c != '\r' && c != '\n') {
      Out[p - P] = ' ';
      ++p;
    } else if (FLead[c] && p + 1 != End) {
      const unsigned char trail = static_cast<unsigned char>(p[1]);
      if (trail < 32 && trail != '\r' && trail != '\n') Out[p + 1 - P] = ' ';
      p += 2;
    } else {
      ++p;
    }
  }
}

std::string TIncomingText::Text() const {
  if (FUnchanged) return std::string(FSource);
  TIntakeRules how = FHow;
  how.StopAtNul = false;
  std::string text;
  TakeText(FSource, how, FWide ? &FLead : nullptr, text, false);
  return text;
}

std::string_view TIncomingText::NextPart() {
  if (FNext == nullptr) return {};
  const char* const start = FNext;
  const TScan part = ScanPart(start);
  FNext = part.BreakLength > 0 ? part.End + part.BreakLength : nullptr;
  const size_t length = static_cast<size_t>(part.End - start);
  if (!part.Changes) return std::string_view(start, length);
  if (FChunks.empty() || FChunkUsed + length > FChunks.back().Size) {
    FChunks.reserve(FChunks.size() + 1);
    if (!FSpare.empty() && FSpare.back().Size >= length) {
      FChunks.push_back(std::move(FSpare.back()));
      FSpare.pop_back();
    } else {
      const size_t size = std::max<size_t>(length, 64 * 1024);
      FChunks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    }
    FChunkUsed = 0;
  }
  char* out = FChunks.back().Data.get() + FChunkUsed;
  FChunkUsed += length;
  PutRight(start, part.End, out);
  return std::string_view(out, length);
}

void TIncomingText::ReleaseParts() {
  // The newest chunk holds the newest part made here.
  if (FChunks.size() < 2) return;
  FSpare.reserve(FSpare.size() + FChunks.size() - 1);
  for (size_t i = 0; i + 1 < FChunks.size(); ++i) FSpare.push_back(std::move(FChunks[i]));
  FChunks.erase(FChunks.begin(), FChunks.end() - 1);
}

std::string TIncomingText::LastPart() const {
  const char* const end = FSource.data() + FSource.size();
  std::string part(static_cast<size_t>(end - FLastPart), '\0');
  if (!part.empty()) PutRight(FLastPart, end, part.data());
  return part;
}
