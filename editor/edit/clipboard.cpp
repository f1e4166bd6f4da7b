// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
#include "editor/edit/clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/edit/commands.h"
#include "editor/memo_ex.h"
#include "platform/clipboard.h"

namespace {

// Every character from 1 to 31 but CR and LF made a blank; eight bytes at a time, since a
// word of text seldom holds one.
void BlankControlCharacters(std::string& Text) {
  auto blank = [](char& c) {
    if (c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 32) c = ' ';
  };
  char* p = Text.data();
  char* const end = p + Text.size();
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  for (; end - p >= 8; p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    // Some byte is below 32 exactly when this is not zero.
    if (((v - ones * 32) & ~v & highs) != 0)
      for (int i = 0; i < 8; ++i) blank(p[i]);
  }
  for (; p != end; ++p) blank(*p);
}

// Text up to its first NUL, with a closing NUL, in a block of global memory as the clipboard
// takes it (moveable, zeroed); no block when memory cannot be had.
TGlobalMemory TextBlock(const std::string& Text) {
  const size_t length = std::min(Text.find('\0'), Text.size());
  TGlobalMemory memory(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
  {
    TGlobalLock lock(memory.Handle());
    if (!lock.Data()) return TGlobalMemory();
    std::memcpy(lock.Data(), Text.data(), length);
  }
  return memory;
}

UINT TextFormat(BYTE Charset) { return Charset == OEM_CHARSET ? CF_OEMTEXT : CF_TEXT; }

// A text this long is made into its block only when the clipboard asks for it.
constexpr size_t DelayedTextBytes = 1 << 20;

}  // namespace

bool ClipboardPutText(HWND Window, const std::string& Text, BYTE Charset) {
  if (Text.empty()) return false;
  TGlobalMemory memory = TextBlock(Text);
  if (!memory.Handle()) return false;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  const bool placed = SetClipboardData(TextFormat(Charset), memory.Handle());
  if (placed) memory.Release();  // the clipboard owns it now
  SetClipboardData(MemoExClipboardFormat(), nullptr);
  return placed;
}

std::string ClipboardGetText(HWND Window, BYTE Charset) {
  std::string text;
  const bool ansi = IsClipboardFormatAvailable(CF_TEXT);
  if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return text;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return text;
  {
    TGlobalLock lock(GetClipboardData(ansi ? CF_TEXT : CF_OEMTEXT));
    text = lock.Text();  // a missing or unlockable block gives none
  }
  if (!text.empty()) {
    if (Charset == OEM_CHARSET && ansi)
      CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
    else if (Charset == DEFAULT_CHARSET && !ansi)
      OemToCharBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
  }
  BlankControlCharacters(text);
  return text;
}

void TCustomMemoEx::ClipboardCopy() {
  std::string text = SelectedText();
  if (text.size() < DelayedTextBytes || !HandleAllocated()) {
    ClipboardPutText(Handle(), text, Font().Charset());
    return;
  }
  // The text waits here; the same formats are offered, their data comes on request.
  TClipboardSession clipboard(FHandle);
  if (!clipboard.IsOpen()) return;
  EmptyClipboard();  // (tells the owner so far, maybe this editor, to let its text go)
  FClipboardText = std::move(text);
  FClipboardFormat = TextFormat(Font().Charset());
  SetClipboardData(FClipboardFormat, nullptr);
  SetClipboardData(MemoExClipboardFormat(), nullptr);
}

void TCustomMemoEx::RenderClipboardText(UINT Format) {
  // The marker has no data to give; the text goes over once, then the system keeps it.
  if (Format != FClipboardFormat || FClipboardText.empty()) return;
  TGlobalMemory memory = TextBlock(FClipboardText);
  if (memory.Handle() && SetClipboardData(Format, memory.Handle())) memory.Release();
  ReleaseClipboardText();
}

void TCustomMemoEx::RenderAllClipboardText() {
  if (FClipboardText.empty()) return;
  TClipboardSession clipboard(FHandle);
  if (clipboard.IsOpen() && GetClipboardOwner() == FHandle) RenderClipboardText(FClipboardFormat);
  ReleaseClipboardText();
}

void TCustomMemoEx::ReleaseClipboardText() {
  FClipboardText = std::string();
  FClipboardFormat = 0;
}

void TCustomMemoEx::ClipboardCut() {
  ClipboardCopy();
  DeleteSelection();
}

void TCustomMemoEx::ClipboardPaste() {
  if (ReadOnly()) return;
  InsertTextBlock(ClipboardGetText(Handle(), Font().Charset()));
}

bool TCustomMemoEx::PerformClipboardCommand(TEditCommand Command, TCommandState& State) {
  switch (Command) {
    case mcCopy:
      ClipboardCopy();  // also when read-only
      return true;
    case mcCut:
      if (!ReadOnly()) Run(State, [this] { ClipboardCut(); });
      return true;
    case mcPaste:
      if (!ReadOnly()) Run(State, [this] { ClipboardPaste(); });
      return true;
    default: return false;
  }
}
