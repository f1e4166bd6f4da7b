// Room for the line store's block indexes.
#include "editor/text/index_arena.h"

#include <algorithm>
#include <cstring>

void TIndexArena::AddChunk(size_t Words) {
  // Chunks grow with the indexes (a large text's in a few dozen), within bounds, so that the
  // unused end of the last one stays small.
  const size_t size = std::max(Words, std::clamp<size_t>(FTotal / 4, kMinimumChunk, kMaximumChunk));
  FChunks.push_back(std::make_unique_for_overwrite<uint32_t[]>(size));
  FNext = FChunks.back().get();
  FRoom = size;
  FTotal += size;
}

uint32_t* TIndexArena::Allocate(uint32_t Words) {
  if (!InChunks(Words)) {
    FOwnWords += Words;
    return new uint32_t[Words];
  }
  if (FRoom < Words) AddChunk(Words);
  uint32_t* const array = FNext;
  FNext += Words;
  FRoom -= Words;
  FLive += Words;
  return array;
}

void TIndexArena::Release(uint32_t* Array, uint32_t Words) {
  if (Array == nullptr) return;
  if (!InChunks(Words)) {
    FOwnWords -= Words;
    delete[] Array;
    return;
  }
  FLive -= Words;
  // The last array handed out gives its room straight back (a block growing its index
  // during a run of edits); every other one waits for the next renewal.
  if (Array + Words == FNext) {
    FNext = Array;
    FRoom += Words;
  }
  if (FLive == 0 && FSetAside.empty()) {
    // Nothing in use: every chunk is freed.
    FChunks.clear();
    FNext = nullptr;
    FRoom = 0;
    FTotal = 0;
  }
}

void TIndexArena::BeginRenewal() {
  // One chunk for all that is in use, with a little room for the edits to come; made before
  // anything changes, so that a renewal without memory leaves the arena as it was.
  const size_t live = FLive;
  const size_t size = live > 0 ? live + live / 16 : 0;
  std::vector<std::unique_ptr<uint32_t[]>> fresh;
  if (size > 0) {
    fresh.reserve(4);
    fresh.push_back(std::make_unique_for_overwrite<uint32_t[]>(size));
  }
  FSetAside = std::move(FChunks);
  FChunks = std::move(fresh);
  FNext = size > 0 ? FChunks.back().get() : nullptr;
  FRoom = size;
  FTotal = size;
  FLive = 0;
}

uint32_t* TIndexArena::Renew(const uint32_t* Array, uint32_t Words, uint32_t Used) {
  uint32_t* const array = Allocate(Words);
  if (Used > 0) std::memcpy(array, Array, Used * sizeof(uint32_t));
  return array;
}

void TIndexArena::EndRenewal() { FSetAside.clear(); }
