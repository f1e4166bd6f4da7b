#pragma once
// Room for the line store's block indexes (internal): every block's small index array comes
// from a few large chunks kept apart from the text, so that the indexes of a large text lie
// together in little memory and a lookup's few reads stay near each other. Arrays too large
// for a chunk get an allocation of their own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TIndexArena {
 public:
  // Room for Words words (not initialised); Words > 0.
  uint32_t* Allocate(uint32_t Words);
  // Gives back an array of Words words that Allocate returned.
  void Release(uint32_t* Array, uint32_t Words);
  // Whether an array of Words words lives in the chunks (and so moves when they are renewed).
  static bool InChunks(uint32_t Words) { return Words < kOwnAllocation; }

  // Room given back or left unused in the chunks outweighs the arrays in use: the owner
  // should move every array into fresh chunks (BeginRenewal, Renew for each, EndRenewal).
  bool Wasteful() const { return FTotal - FLive > FLive + kMinimumChunk; }
  // Sets the chunks aside and starts one fresh chunk for what is in use; when there is no
  // memory for it, std::bad_alloc and the arena as it was.
  void BeginRenewal();
  // The array (Words of room, Used of them in use) copied into the fresh chunks; the arrays
  // in use fit in the fresh chunk, so that a renewal needs no memory once begun.
  uint32_t* Renew(const uint32_t* Array, uint32_t Words, uint32_t Used);
  // Frees the chunks set aside.
  void EndRenewal();

  // Bytes held: the chunks whole and the arrays of their own.
  size_t StorageBytes() const { return (FTotal + FOwnWords) * sizeof(uint32_t); }

 private:
  static constexpr uint32_t kOwnAllocation = 4096;  // words: from here on an array is allocated alone
  static constexpr uint32_t kMinimumChunk = 1024;
  static constexpr uint32_t kMaximumChunk = 64 * 1024;

  // Starts a chunk of at least Words words.
  void AddChunk(size_t Words);

  std::vector<std::unique_ptr<uint32_t[]>> FChunks;
  std::vector<std::unique_ptr<uint32_t[]>> FSetAside;  // during a renewal
  uint32_t* FNext = nullptr;                           // the free room of the last chunk
  size_t FRoom = 0;                                    // words there
  size_t FTotal = 0;                                   // words in the chunks
  size_t FLive = 0;                                    // words of the chunks handed out and not given back
  size_t FOwnWords = 0;                                // words of the arrays allocated alone
};
