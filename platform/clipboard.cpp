#include "platform/clipboard.h"

#include <cstring>

TClipboardSession::TClipboardSession(HWND window) : FOpen(OpenClipboard(window) != FALSE) {}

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

std::string TGlobalLock::Text() const {
  const size_t size = Size();
  const void* nul = size ? std::memchr(FData, '\0', size) : nullptr;
  return std::string(FData, nul ? static_cast<size_t>(static_cast<const char*>(nul) - FData) : size);
}
