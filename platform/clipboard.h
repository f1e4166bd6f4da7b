#pragma once
// A clipboard session and global memory blocks, owned.
#include "platform/windows_api.h"

#include <cstddef>
#include <string>

// The clipboard opened for a window for as long as the session lives.
class TClipboardSession {
 public:
  explicit TClipboardSession(HWND window);
  ~TClipboardSession();
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;
  // False when another window holds the clipboard (for longer than a short while of retries).
  bool IsOpen() const { return FOpen; }

 private:
  bool FOpen;
};

// A block of global memory, freed with its owner unless handed over (Release). Handle() is
// null when the allocation failed.
class TGlobalMemory {
 public:
  TGlobalMemory() : FHandle(nullptr) {}
  TGlobalMemory(UINT flags, size_t size);
  ~TGlobalMemory();
  TGlobalMemory(TGlobalMemory&& other) noexcept : FHandle(other.Release()) {}
  TGlobalMemory& operator=(TGlobalMemory&&) = delete;
  TGlobalMemory(const TGlobalMemory&) = delete;
  TGlobalMemory& operator=(const TGlobalMemory&) = delete;
  HGLOBAL Handle() const { return FHandle; }
  // Gives the block away (to the clipboard): it is no longer freed here.
  HGLOBAL Release();

 private:
  HGLOBAL FHandle;
};

// A global memory block locked for as long as the lock lives. Data() is null when there is
// no block or it could not be locked.
class TGlobalLock {
 public:
  explicit TGlobalLock(HGLOBAL handle);
  ~TGlobalLock();
  TGlobalLock(const TGlobalLock&) = delete;
  TGlobalLock& operator=(const TGlobalLock&) = delete;
  char* Data() const { return FData; }
  // The block's size in bytes; 0 when it is not locked.
  size_t Size() const;
  // The block's text: up to its first NUL, or to the block's end when it holds none.
  std::string Text() const;

 private:
  HGLOBAL FHandle;
  char* FData;
};
