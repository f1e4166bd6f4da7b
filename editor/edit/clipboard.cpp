// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
#include "editor/edit/clipboard.h"

#include <algorithm>
#include <cstring>

#include "editor/edit/commands.h"
#include "editor/memo_ex.h"
#include "platform/clipboard.h"

bool ClipboardPutText(HWND Window, const std::string& Text, BYTE Charset) {
  if (Text.empty()) return false;
  const size_t length = std::min(Text.find('\0'), Text.size());
  TGlobalMemory memory(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
  {
    TGlobalLock lock(memory.Handle());
    if (!lock.Data()) return false;
    std::memcpy(lock.Data(), Text.data(), length);
  }
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  const bool placed = SetClipboardData(Charset == OEM_CHARSET ? CF_OEMTEXT : CF_TEXT, memory.Handle());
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
  for (char& c : text)
    if (c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 32) c = ' ';
  return text;
}

void TCustomMemoEx::ClipboardCopy() { ClipboardPutText(Handle(), SelectedText(), Font().Charset()); }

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
