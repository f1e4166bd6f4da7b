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

// A text in a code page other than the system's goes also as its characters, for readers of
// any code page (and ANSI readers learn its code page from CF_LOCALE).
bool OffersWideText(BYTE Charset, const TCodePage& CodePage) {
  return Charset != OEM_CHARSET && !CodePage.IsSystem();
}

// The characters of Text (up to its first NUL) as CF_UNICODETEXT takes them, closing NUL
// included; no block when memory cannot be had.
TGlobalMemory WideTextBlock(const std::string& Text, const TCodePage& CodePage) {
  const size_t length = std::min(Text.find('\0'), Text.size());
  const std::wstring wide = CodePage.ToWide(std::string_view(Text.data(), length));
  TGlobalMemory memory(GMEM_MOVEABLE | GMEM_ZEROINIT, (wide.size() + 1) * sizeof(wchar_t));
  {
    TGlobalLock lock(memory.Handle());
    if (!lock.Data()) return TGlobalMemory();
    std::memcpy(lock.Data(), wide.data(), wide.size() * sizeof(wchar_t));
  }
  return memory;
}

// CF_LOCALE: a locale whose ANSI code page is CodePage.
void PutLocale(const TCodePage& CodePage) {
  TGlobalMemory memory(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(LCID));
  {
    TGlobalLock lock(memory.Handle());
    if (!lock.Data()) return;
    const LCID locale = CodePage.Locale();
    std::memcpy(lock.Data(), &locale, sizeof locale);
  }
  if (SetClipboardData(CF_LOCALE, memory.Handle())) memory.Release();
}

void PutWideText(const std::string& Text, const TCodePage& CodePage) {
  TGlobalMemory wide = WideTextBlock(Text, CodePage);
  if (wide.Handle() && SetClipboardData(CF_UNICODETEXT, wide.Handle())) wide.Release();
  PutLocale(CodePage);
}

// A text this long is made into its block only when the clipboard asks for it.
constexpr size_t DelayedTextBytes = 1 << 20;

}  // namespace

bool ClipboardPutText(HWND Window, const std::string& Text, BYTE Charset, const TCodePage& CodePage) {
  if (Text.empty()) return false;
  TGlobalMemory memory = TextBlock(Text);
  if (!memory.Handle()) return false;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  const bool placed = SetClipboardData(TextFormat(Charset), memory.Handle());
  if (placed) memory.Release();  // the clipboard owns it now
  if (placed && OffersWideText(Charset, CodePage)) PutWideText(Text, CodePage);
  SetClipboardData(MemoExClipboardFormat(), nullptr);
  return placed;
}

namespace {

// The clipboard's text as ClipboardGetText gives it; with NormalizeBreaks also with its
// line breaks made CR LF (for the ANSI code page), in the same pass over the block.
// The clipboard's CF_UNICODETEXT in CodePage (a character it cannot hold: its default
// character), up to its NUL or the block's end; false when it offers none or cannot be had.
bool ReadWideText(HWND Window, const TCodePage& CodePage, std::string& Text) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return false;
  TGlobalLock lock(GetClipboardData(CF_UNICODETEXT));
  const auto* wide = reinterpret_cast<const wchar_t*>(lock.Data());
  const size_t units = wide ? lock.Size() / sizeof(wchar_t) : 0;
  const std::wstring_view all(wide, units);
  Text = CodePage.FromWide(all.substr(0, std::min(all.find(L'\0'), all.size())));
  return true;
}

std::string ReadClipboardText(HWND Window, BYTE Charset, bool NormalizeBreaks, const TCodePage& CodePage) {
  std::string text;
  TTextIntake how;
  how.BlankControls = true;
  how.NormalizeBreaks = NormalizeBreaks;
  how.CodePage = CodePage.Id();
  // In a code page other than the system's the characters themselves come first, made
  // bytes of that code page; the rules then apply to what they became.
  if (OffersWideText(Charset, CodePage) && ReadWideText(Window, CodePage, text)) {
    std::string taken;
    return TakeText(text, how, taken, true) ? taken : text;
  }
  const bool ansi = IsClipboardFormatAvailable(CF_TEXT);
  if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return text;
  TClipboardSession clipboard(Window);
  if (!clipboard.IsOpen()) return text;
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

std::string ClipboardGetText(HWND Window, BYTE Charset, const TCodePage& CodePage) {
  return ReadClipboardText(Window, Charset, false, CodePage);
}

void TCustomMemoEx::ClipboardCopy() {
  std::string text = SelectedText();
  if (text.size() < DelayedTextBytes || !HandleAllocated()) {
    ClipboardPutText(Handle(), text, Font().Charset(), FCodePage);
    return;
  }
  // The text waits here; the same formats are offered, their data comes on request.
  TClipboardSession clipboard(FHandle);
  if (!clipboard.IsOpen()) return;
  EmptyClipboard();  // (tells the owner so far, maybe this editor, to let its text go)
  FClipboardText = std::move(text);
  FClipboardFormat = TextFormat(Font().Charset());
  FClipboardWide = OffersWideText(Font().Charset(), FCodePage);
  SetClipboardData(FClipboardFormat, nullptr);
  if (FClipboardWide) {
    SetClipboardData(CF_UNICODETEXT, nullptr);
    PutLocale(FCodePage);
  }
  SetClipboardData(MemoExClipboardFormat(), nullptr);
}

void TCustomMemoEx::RenderClipboardText(UINT Format) {
  // The marker has no data to give; each text goes over once, then the system keeps it.
  if (FClipboardText.empty()) return;
  const bool wide = FClipboardWide && Format == CF_UNICODETEXT;
  if (Format != FClipboardFormat && !wide) return;
  TGlobalMemory memory = wide ? WideTextBlock(FClipboardText, FCodePage) : TextBlock(FClipboardText);
  if (memory.Handle() && SetClipboardData(Format, memory.Handle())) memory.Release();
  if (wide)
    FClipboardWide = false;
  else
    FClipboardFormat = 0;
  if (!FClipboardFormat && !FClipboardWide) ReleaseClipboardText();
}

void TCustomMemoEx::RenderAllClipboardText() {
  if (FClipboardText.empty()) return;
  TClipboardSession clipboard(FHandle);
  if (clipboard.IsOpen() && GetClipboardOwner() == FHandle) {
    if (FClipboardWide) RenderClipboardText(CF_UNICODETEXT);
    if (FClipboardFormat) RenderClipboardText(FClipboardFormat);
  }
  ReleaseClipboardText();
}

void TCustomMemoEx::ReleaseClipboardText() {
  FClipboardText = std::string();
  FClipboardFormat = 0;
  FClipboardWide = false;
}

void TCustomMemoEx::ClipboardCut() {
  ClipboardCopy();
  DeleteSelection();
}

void TCustomMemoEx::ClipboardPaste() {
  if (ReadOnly()) return;
  // InsertTextBlock, with the line breaks put right while the text is read.
  InsertNormalizedBlock(ReadClipboardText(Handle(), Font().Charset(), true, FCodePage));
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
