// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
#include "editor/edit/clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/edit/commands.h"
#include "editor/edit/text_intake.h"
#include "editor/memo_ex.h"
#include "platform/clipboard.h"

namespace {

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

namespace {

// The clipboard's text as ClipboardGetText gives it; with NormalizeBreaks also with its
// line breaks made CR LF (for the ANSI code page), in the same pass over the block.
std::string ReadClipboardText(HWND Window, BYTE Charset, bool NormalizeBreaks) {
  std::string text;
  const bool ansi = IsClipboardFormatAvailable(CF_TEXT);
  if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return text;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return text;
  TTextIntake how;
  how.BlankControls = true;
  how.NormalizeBreaks = NormalizeBreaks;
  const bool convert = (Charset == OEM_CHARSET && ansi) || (Charset == DEFAULT_CHARSET && !ansi);
  {
    // A missing or unlockable block gives none; the text ends at its NUL or the block's end.
    TGlobalLock lock(GetClipboardData(ansi ? CF_TEXT : CF_OEMTEXT));
    if (!convert) {
      how.StopAtNul = true;
      TakeText(std::string_view(lock.Data(), lock.Size()), how, text, false);
      return text;
    }
    text = lock.Text();
  }
  // The other code page's text converted first; the rules then apply to what it became.
  if (!text.empty()) {
    if (ansi)
      CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
    else
      OemToCharBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
  }
  std::string taken;
  return TakeText(text, how, taken, true) ? taken : text;
}

}  // namespace

std::string ClipboardGetText(HWND Window, BYTE Charset) { return ReadClipboardText(Window, Charset, false); }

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
  // InsertTextBlock, with the line breaks put right while the text is read.
  InsertNormalizedBlock(ReadClipboardText(Handle(), Font().Charset(), true));
}

bool TCustomMemoEx::PerformClipboardCommand(TEditCommand Command, TCommandState& State) {
  switch (Command) {
    case mcCopy:
      ClipboardCopy();  // also when read-only
      return true;
    case mcCut: Run(State, [this] { ClipboardCut(); }); return true;
    case mcPaste: Run(State, [this] { ClipboardPaste(); }); return true;
    default: return false;
  }
}
