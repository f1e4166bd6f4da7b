#include "platform/clipboard.h"

#include <cstdint>
#include <cstring>

namespace {

// Another program (a clipboard viewer, the system's own bridge to another clipboard) often
// holds the clipboard for a few milliseconds only, just after a change: a short while of
// retries spares the user a copy or paste that does nothing. A clipboard held for longer
// stays held, and the session is not open.
constexpr int kOpenTries = 20;
constexpr DWORD kOpenRetryMs = 5;

bool OpenWithRetries(HWND window) {
  for (int attempt = 0;; ++attempt) {
    if (OpenClipboard(window)) return true;
    if (attempt + 1 == kOpenTries) return false;
    Sleep(kOpenRetryMs);
  }
}

}  // namespace

TClipboardSession::TClipboardSession(HWND window) : FOpen(OpenWithRetries(window)) {}

TClipboardSession::~TClipboardSession() {
  if (FOpen) CloseClipboard();
}

TGlobalMemory::TGlobalMemory(UINT flags, size_t size) : FHandle(GlobalAlloc(flags, size)) {}

TGlobalMemory::~TGlobalMemory() {
  if (FHandle) GlobalFree(FHandle);
}

HGLOBAL TGlobalMemory::Release() {
  HGLOBAL handle = FHandle;
  FHandle = nullptr;
  return handle;
}

TGlobalLock::TGlobalLock(HGLOBAL handle)
    : FHandle(handle), FData(handle ? static_cast<char*>(GlobalLock(handle)) : nullptr) {}

TGlobalLock::~TGlobalLock() {
  if (FData) GlobalUnlock(FHandle);
}

size_t TGlobalLock::Size() const { return FData ? GlobalSize(FHandle) : 0; }

namespace {

// The length of the text at P up to its first NUL, at most Size; eight bytes at a time (a
// clipboard text may be megabytes long).
size_t TextLength(const char* P, size_t Size) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  size_t n = 0;
  for (; Size - n >= 8; n += 8) {
    uint64_t v;
    std::memcpy(&v, P + n, 8);
    if (((v - ones) & ~v & highs) != 0) break;  // a NUL among these eight
  }
  while (n < Size && P[n] != '\0') ++n;
  return n;
}

}  // namespace

std::string TGlobalLock::Text() const {
  const size_t size = Size();
  return size ? std::string(FData, TextLength(FData, size)) : std::string();
}
