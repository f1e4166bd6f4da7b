// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
#include "editor/edit/clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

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

// The clipboard's text, read where the clipboard keeps it: the clipboard stays open and its
// block locked for as long as this lives. The text ends at the block's first NUL; text of
// the other code page (ANSI for an OEM font, OEM for the default one) is converted into a
// copy first, and the rules of the intake then apply to what it became.
class TClipboardText {
 public:
  TClipboardText(HWND Window, BYTE Charset) {
    const bool ansi = IsClipboardFormatAvailable(CF_TEXT);
    if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return;
    FSession.emplace(Window);
    if (!FSession->IsOpen()) return;
    // A missing or unlockable block gives none; the text ends at its NUL or the block's end.
    FLock.emplace(GetClipboardData(ansi ? CF_TEXT : CF_OEMTEXT));
    const char* data = FLock->Data();
    if (!data) return;
    const size_t size = FLock->Size();
    const void* nul = std::memchr(data, 0, size);
    FText = std::string_view(data, nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : size);
    const bool convert = (Charset == OEM_CHARSET && ansi) || (Charset == DEFAULT_CHARSET && !ansi);
    if (!convert || FText.empty()) return;
    FConverted.assign(FText);
    if (ansi)
      CharToOemBuffA(FConverted.data(), FConverted.data(), static_cast<DWORD>(FConverted.size()));
    else
      OemToCharBuffA(FConverted.data(), FConverted.data(), static_cast<DWORD>(FConverted.size()));
    FText = FConverted;
  }
  std::string_view Text() const { return FText; }

 private:
  std::optional<TClipboardSession> FSession;
  std::optional<TGlobalLock> FLock;
  std::string FConverted;
  std::string_view FText;
};

}  // namespace

std::string ClipboardGetText(HWND Window, BYTE Charset) {
  const TClipboardText clipboard(Window, Charset);
  TTextIntake how;
  how.BlankControls = true;  // control characters but CR and LF become blanks
  std::string text;
  return TakeText(clipboard.Text(), how, text, true) ? text : std::string(clipboard.Text());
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
  // InsertTextBlock, with the text put right (line breaks, control characters) as it goes
  // from the clipboard's block into the store's: one copy of it.
  const TClipboardText clipboard(Handle(), Font().Charset());
  TIntakeRules how;
  how.BlankControls = true;
  how.NormalizeBreaks = true;
  TLeadBytes lead{};
  TIncomingText text(clipboard.Text(), how, LeadBytesOf(CP_ACP, lead) ? &lead : nullptr);
  InsertIncomingBlock(text);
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
