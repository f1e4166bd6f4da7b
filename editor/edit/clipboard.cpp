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

// The clipboard's text, read where the clipboard keeps it: the clipboard stays open and its
// block locked for as long as this lives. The text ends at the block's first NUL; text of
// the other code page (ANSI for an OEM font, OEM for the default one) is converted into a
// copy first, and the rules of the intake then apply to what it became. In a document
// code page other than the system's the characters themselves (CF_UNICODETEXT) come
// first, made bytes of that code page (a character it cannot hold: its default character).
// Failed: a text was offered but could not be had (the clipboard held by another program,
// its block gone), which is not the same as a clipboard with no text on it.
class TClipboardText {
 public:
  TClipboardText(HWND Window, BYTE Charset, const TCodePage& CodePage) {
    if (OffersWideText(Charset, CodePage) && IsClipboardFormatAvailable(CF_UNICODETEXT)) {
      FSession.emplace(Window);
      if (!FSession->IsOpen()) {
        FFailed = true;
        return;
      }
      FLock.emplace(GetClipboardData(CF_UNICODETEXT));
      if (!FLock->Data()) {
        FFailed = true;
        return;
      }
      const auto* wide = reinterpret_cast<const wchar_t*>(FLock->Data());
      const size_t units = wide ? FLock->Size() / sizeof(wchar_t) : 0;
      const std::wstring_view all(wide, units);
      FConverted = CodePage.FromWide(all.substr(0, std::min(all.find(L'\0'), all.size())));
      FText = FConverted;
      return;
    }
    const bool ansi = IsClipboardFormatAvailable(CF_TEXT);
    if (!ansi && !IsClipboardFormatAvailable(CF_OEMTEXT)) return;
    FSession.emplace(Window);
    if (!FSession->IsOpen()) {
      FFailed = true;
      return;
    }
    // A missing or unlockable block gives none; the text ends at its NUL or the block's end.
    FLock.emplace(GetClipboardData(ansi ? CF_TEXT : CF_OEMTEXT));
    const char* data = FLock->Data();
    if (!data) {
      FFailed = true;
      return;
    }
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
  bool Failed() const { return FFailed; }

 private:
  bool FFailed = false;
  std::optional<TClipboardSession> FSession;
  std::optional<TGlobalLock> FLock;
  std::string FConverted;
  std::string_view FText;
};

}  // namespace

std::string ClipboardGetText(HWND Window, BYTE Charset, const TCodePage& CodePage) {
  const TClipboardText clipboard(Window, Charset, CodePage);
  TTextIntake how;
  how.BlankControls = true;  // control characters but CR and LF become blanks
  std::string text;
  return TakeText(clipboard.Text(), how, text, true) ? text : std::string(clipboard.Text());
}

// A clipboard that cannot be had (another program holds it, no memory for its block) is
// refused input: the editor beeps, and a cut keeps its text.
bool TCustomMemoEx::ClipboardCopy() {
  std::string text = SelectedText();
  if (text.empty()) return true;  // nothing selected: the clipboard is left as it is
  if (text.size() < DelayedTextBytes || !HandleAllocated()) {
    if (ClipboardPutText(Handle(), text, Font().Charset(), FCodePage)) return true;
    MessageBeep(MB_OK);
    return false;
  }
  // The text waits here; the same formats are offered, their data comes on request.
  TClipboardSession clipboard(FHandle);
  if (!clipboard.IsOpen()) {
    MessageBeep(MB_OK);
    return false;
  }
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
  return true;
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
  // The selection goes only once the clipboard holds it.
  if (ClipboardCopy()) DeleteSelection();
}

void TCustomMemoEx::ClipboardPaste() {
  if (ReadOnly()) return;
  // InsertTextBlock, with the text put right (line breaks, control characters) as it goes
  // from the clipboard's block into the store's: one copy of it (double-byte characters of
  // the document's code page kept whole).
  const TClipboardText clipboard(Handle(), Font().Charset(), FCodePage);
  if (clipboard.Failed()) {
    // A text that could not be had changes nothing (an empty clipboard still deletes the
    // selection).
    MessageBeep(MB_OK);
    return;
  }
  TIntakeRules how;
  how.BlankControls = true;
  how.NormalizeBreaks = true;
  TLeadBytes lead{};
  TIncomingText text(clipboard.Text(), how, LeadBytesOf(FCodePage.Id(), lead) ? &lead : nullptr);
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
