// Copy, cut and paste through the system clipboard, in both code pages, and the clipboard
// window messages run as posted commands.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "editor/edit/clipboard.h"
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "platform/clipboard.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/beep_counter.h"
#include "tests/support/selection.h"

namespace {

// Puts a string under a format as another program would.
void PutRaw(UINT format, const std::string& bytes) {
  TGlobalMemory memory(GMEM_MOVEABLE, bytes.size() + 1);
  {
    TGlobalLock lock(memory.Handle());
    ASSERT_NE(lock.Data(), nullptr);
    std::memcpy(lock.Data(), bytes.c_str(), bytes.size() + 1);
  }
  TClipboardSession clipboard(nullptr);
  ASSERT_TRUE(clipboard.IsOpen());
  EmptyClipboard();
  if (SetClipboardData(format, memory.Handle())) memory.Release();
}

// The string under a format (up to its NUL), or none when the format is not offered.
std::optional<std::string> GetRaw(UINT format) {
  if (!IsClipboardFormatAvailable(format)) return std::nullopt;
  TClipboardSession clipboard(nullptr);
  if (!clipboard.IsOpen()) return std::nullopt;
  return TGlobalLock(GetClipboardData(format)).Text();
}

// Whether the marker format is offered, and with which data handle.
bool MarkerOffered(HANDLE* data) {
  if (!IsClipboardFormatAvailable(MemoExClipboardFormat())) return false;
  TClipboardSession clipboard(nullptr);
  *data = GetClipboardData(MemoExClipboardFormat());
  return true;
}

// Characters under CF_UNICODETEXT (up to the NUL), or none when it is not offered.
std::optional<std::wstring> GetWide() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  TClipboardSession clipboard(nullptr);
  if (!clipboard.IsOpen()) return std::nullopt;
  TGlobalLock lock(GetClipboardData(CF_UNICODETEXT));
  if (!lock.Data()) return std::nullopt;
  return std::wstring(reinterpret_cast<const wchar_t*>(lock.Data()));
}

void PutWide(const std::wstring& text) {
  TGlobalMemory memory(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  {
    TGlobalLock lock(memory.Handle());
    ASSERT_NE(lock.Data(), nullptr);
    std::memcpy(lock.Data(), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }
  TClipboardSession clipboard(nullptr);
  ASSERT_TRUE(clipboard.IsOpen());
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, memory.Handle())) memory.Release();
}

// The ANSI code page of the clipboard's CF_LOCALE (0: none).
UINT LocaleCodePage() {
  if (!IsClipboardFormatAvailable(CF_LOCALE)) return 0;
  TClipboardSession clipboard(nullptr);
  TGlobalLock lock(GetClipboardData(CF_LOCALE));
  if (!lock.Data()) return 0;
  LCID locale = 0;
  std::memcpy(&locale, lock.Data(), sizeof locale);
  char digits[8] = {};
  GetLocaleInfoA(locale, LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits);
  return static_cast<UINT>(std::strtoul(digits, nullptr, 10));
}

const std::string Cyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0";  // "Привет мир" in cp1251
const std::wstring CyrillicWide = L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440";
// Greek in Windows-1253, the code page of neither system the tests run on: "αβγ ω".
const std::string Greek = "\xe1\xe2\xe3 \xf9";
const std::wstring GreekWide = L"\u03b1\u03b2\u03b3 \u03c9";

// The OEM font's path converts between the system's own two code pages, whose OEM page
// holds the program's Cyrillic only on a 1251 system.
bool CyrillicSystem() { return GetACP() == 1251; }

class ClipboardTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    PutRaw(CF_TEXT, "sentinel");
  }
  void Select(int begX, int begY, int endX, int endY) {
    SetSelection(*memo, begX, begY, endX, endY);
    memo->PlaceCaret(endX, endY);
  }
  // A window message as another program sends it; the posted command runs in the loop.
  void Send(UINT message) {
    SendMessageA(memo->Handle(), message, 0, 0);
    Pump();
  }
  static std::string Oem(std::string text) {
    CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
    return text;
  }
};

TEST_F(ClipboardTest, CopyPutsTheSelectionAsAnsiTextWithTheEmptyMarker) {
  memo->SetText("first " + Cyrillic + "\r\nsecond line");
  Select(6, 0, 6, 1);
  memo->ClipboardCopy();
  EXPECT_EQ(GetRaw(CF_TEXT), Cyrillic + "\r\nsecond");
  HANDLE marker = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(MarkerOffered(&marker)) << "\"CF_MEMOEX\" beside the text";
  EXPECT_EQ(marker, nullptr) << "the marker carries no data";
  EXPECT_EQ(memo->Lines().Text(), "first " + Cyrillic + "\r\nsecond line\r\n") << "copy changes nothing";
}

// Other programs get the characters, whatever the system's code page: the system makes
// them from the ANSI text on its own code page; in another, the editor gives them with a
// locale of that code page. Also when a large copy makes its data on request.
TEST_F(ClipboardTest, ACopyGivesTheCharactersOfTheDocumentsCodePage) {
  memo->SetText(Cyrillic);
  Select(0, 0, static_cast<int>(Cyrillic.size()), 0);
  memo->ClipboardCopy();
  EXPECT_EQ(GetRaw(CF_TEXT), Cyrillic);
  EXPECT_EQ(GetWide(), CyrillicWide);
  EXPECT_EQ(LocaleCodePage(), 1251u);

  memo->SetCodePage(1253);
  std::string large;
  while (large.size() < 1500000) large += "line\r\n";
  for (const std::string& text : {Greek, large + Greek}) {
    memo->SetText(text);
    memo->ExecuteCommand(mcSelectAll);
    memo->ClipboardCopy();
    HANDLE marker = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(MarkerOffered(&marker));
    EXPECT_TRUE(GetRaw(CF_TEXT) == text) << "the bytes stay as they are";
    const std::optional<std::wstring> wide = GetWide();
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(wide->size() == text.size() && wide->substr(wide->size() - GreekWide.size()) == GreekWide);
    EXPECT_EQ(LocaleCodePage(), 1253u);
  }
}

// In a code page other than the system's a paste takes the characters: those the code page
// cannot hold become its default character; the other rules hold as for ANSI text.
TEST_F(ClipboardTest, APasteInAnotherCodePageTakesTheCharactersAndTheDefaultCharacter) {
  memo->SetCodePage(1253);
  PutWide(GreekWide + L"\t\u0436\nz");
  memo->SetText("");
  memo->ClipboardPaste();
  EXPECT_EQ(memo->Lines().Text(), Greek + " ?\r\nz\r\n");
}

TEST_F(ClipboardTest, WithAnOemFontCopyWritesOemTextAndPasteConvertsAnsiText) {
  if (!CyrillicSystem()) GTEST_SKIP() << "the system's OEM code page has no Cyrillic";
  memo->Font().SetCharset(OEM_CHARSET);
  const std::string oem = Oem(Cyrillic);
  memo->SetText(oem);
  Select(0, 0, static_cast<int>(oem.size()), 0);
  memo->ClipboardCopy();
  EXPECT_EQ(GetRaw(CF_OEMTEXT), oem);
  EXPECT_EQ(GetRaw(CF_TEXT), Cyrillic) << "the system offers it as ANSI text too";

  PutRaw(CF_TEXT, Cyrillic);
  memo->SetText("");
  memo->ClipboardPaste();
  EXPECT_EQ(memo->Lines().Text(), oem + "\r\n");
}

TEST_F(ClipboardTest, PasteReadsOemTextWhenNoAnsiTextIsPut) {
  if (!CyrillicSystem()) GTEST_SKIP() << "the system's OEM code page has no Cyrillic";
  PutRaw(CF_OEMTEXT, Oem(Cyrillic));
  memo->SetText("");
  memo->ClipboardPaste();
  EXPECT_EQ(memo->Lines().Text(), Cyrillic + "\r\n");
}

TEST_F(ClipboardTest, PastedTextIsNormalised) {
  struct Case {
    std::string put;
    std::string text;
  };
  for (const Case& c :
       {Case{"a\tb", "<a b>\r\n"}, Case{"one\ntwo", "<one\r\ntwo>\r\n"},
        Case{"x\x01\x1fy\r\n", "<x  y\r\n>\r\n"}, Case{"", "<>\r\n"}, Case{"a\r", "<a\r\n>\r\n"},
        Case{"\r\r\n\x02\n", "<\r\n\r\n \r\n>\r\n"}, Case{std::string("x\ny\0z\n", 6), "<x\r\ny>\r\n"}}) {
    memo->SetText("<>");
    memo->PlaceCaret(1, 0);
    PutRaw(CF_TEXT, c.put);
    memo->ClipboardPaste();
    EXPECT_EQ(memo->Lines().Text(), c.text) << c.put;
  }
}

TEST(GlobalBlockText, EndsAtTheNulOrAtTheBlocksEnd) {
  // The system may hand a block whose text has no NUL: it is read up to the block's end.
  // (Tested on the block: Wine ends a text put on the clipboard with a NUL of its own.)
  for (const std::string& bytes : {std::string("no end"), std::string("ends\0here", 9)}) {
    TGlobalMemory memory(GMEM_MOVEABLE, bytes.size());
    TGlobalLock lock(memory.Handle());
    ASSERT_NE(lock.Data(), nullptr);
    ASSERT_EQ(lock.Size(), bytes.size());
    std::memcpy(lock.Data(), bytes.data(), bytes.size());
    EXPECT_EQ(lock.Text(), bytes.substr(0, bytes.find('\0')));
  }
  EXPECT_EQ(TGlobalLock(nullptr).Text(), "") << "a missing block";
}

TEST_F(ClipboardTest, APasteOfSeveralMegabytesArrivesWhole) {
  std::string big;
  for (int i = 0; big.size() < 3000000; ++i) big += "paragraph number " + std::to_string(i) + "\r\n";
  PutRaw(CF_TEXT, big);
  memo->SetText("head\r\ntail");
  memo->PlaceCaret(0, 1);
  memo->ClipboardPaste();
  EXPECT_EQ(memo->Lines().Text(), "head\r\n" + big + "tail\r\n");
  // The view followed the caret to the end of the paste, and so did the bar's thumb.
  EXPECT_GT(memo->TopLine, 100000);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_VERT, &info));
  EXPECT_EQ(info.nPos, memo->TopLine);
  EXPECT_EQ(info.nMax, memo->Lines().VisualLineCount() - memo->VisibleLineCount);
  // Its undo takes the whole paste out again.
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Lines().Text(), "head\r\ntail\r\n");
}

// A copy of a megabyte or more offers its formats at once and makes the block when a
// reader asks: every reader gets what a copy of a smaller text gives.
TEST_F(ClipboardTest, ALargeCopyReachesEveryReaderAlsoAfterTheEditorIsGone) {
  std::string big;
  for (int i = 0; big.size() < 1500000; ++i) big += Cyrillic + " line " + std::to_string(i) + "\r\n";
  memo->SetText(big + "last");
  Select(0, 0, 4, memo->Lines().VisualLineCount() - 1);
  memo->ClipboardCopy();
  HANDLE marker = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(MarkerOffered(&marker));
  EXPECT_EQ(marker, nullptr);
  // The editor's own paste is the first reader here. (Texts this long are compared without
  // a printed difference.)
  memo->ClearSelection();
  memo->PlaceCaret(4, memo->Lines().VisualLineCount() - 1);
  memo->ClipboardPaste();
  EXPECT_TRUE(memo->Lines().Text() == big + "last" + big + "last\r\n");
  EXPECT_TRUE(GetRaw(CF_TEXT) == big + "last");
  // The system converts the made block (to OEM text where the system's OEM code page has
  // the characters); readers of characters get them.
  if (CyrillicSystem()) {
    EXPECT_TRUE(GetRaw(CF_OEMTEXT) == Oem(big + "last"));
  }
  EXPECT_TRUE(GetWide() == TCodePage(1251).ToWide(big + "last"));

  // Cut: the text copied is the text before the deletion.
  memo->SetText(big + "second");
  Select(0, 0, 6, memo->Lines().VisualLineCount() - 1);
  memo->ClipboardCut();
  EXPECT_EQ(memo->Lines().Text(), "\r\n");
  // Not asked for before the editor goes: it hands the text over on its way out.
  memo.reset();
  EXPECT_TRUE(GetRaw(CF_TEXT) == big + "second");
}

// The program may end from a handler, its windows never destroyed: the application makes
// the text when it is told to end.
TEST_F(ClipboardTest, ALargeCopyOutlivesAProgramThatEndsWithoutDestroyingItsWindows) {
  std::string big;
  for (int i = 0; big.size() < 1500000; ++i) big += "line " + std::to_string(i) + "\r\n";
  EXPECT_EXIT(
      {
        memo->SetText(big + "end");
        Select(0, 0, 3, memo->Lines().VisualLineCount() - 1);
        memo->ClipboardCopy();
        Application->Terminate();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(GetRaw(CF_TEXT) == big + "end");
}

TEST_F(ClipboardTest, CopyWithNothingSelectedLeavesTheClipboard) {
  memo->SetText("text");
  memo->ClipboardCopy();
  Select(2, 0, 2, 0);
  memo->ClipboardCopy();
  EXPECT_EQ(GetRaw(CF_TEXT), "sentinel");
}

TEST_F(ClipboardTest, CutCopiesThenDeletesAndPasteReplacesTheSelection) {
  memo->SetText("one two three");
  Select(4, 0, 8, 0);
  memo->ClipboardCut();
  EXPECT_EQ(GetRaw(CF_TEXT), "two ");
  EXPECT_EQ(memo->Lines().Get(0), "one three");
  Select(0, 0, 3, 0);
  memo->ClipboardPaste();
  EXPECT_EQ(memo->Lines().Get(0), "two  three");
  EXPECT_EQ(memo->CaretX, 4);
}

// A clipboard that another program holds is refused input: a copy leaves it as it was, a
// cut keeps its text, a paste over a selection changes nothing, and each of them beeps.
TEST_F(ClipboardTest, AClipboardHeldElsewhereLosesNothingAndEachRefusalBeeps) {
  memo->SetText("one two three");
  const int records = memo->UndoBuffer().Count();
  BeepCounter beeps;
  ASSERT_TRUE(beeps.Patched());
  HWND other = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(OpenClipboard(other));
  Select(4, 0, 7, 0);
  memo->ExecuteCommand(mcCopy);
  memo->ExecuteCommand(mcCut);
  const std::string afterCut = memo->Lines().Get(0);
  const TSelection selectionAfterCut = memo->Selection();
  Select(0, 0, 3, 0);
  memo->ExecuteCommand(mcPaste);
  const std::string afterPaste = memo->Lines().Get(0);
  const bool stillSelected = memo->HasSelection;
  CloseClipboard();
  DestroyWindow(other);
  EXPECT_EQ(afterCut, "one two three") << "the cut kept its text";
  EXPECT_TRUE(selectionAfterCut.Active);
  EXPECT_EQ(afterPaste, "one two three") << "the paste changed nothing";
  EXPECT_TRUE(stillSelected);
  EXPECT_EQ(beeps.Count(), 3);
  EXPECT_EQ(GetRaw(CF_TEXT), "sentinel");
  EXPECT_EQ(memo->UndoBuffer().Count(), records) << "nothing was recorded";
  // Free again, the same commands work; an empty clipboard still deletes the selection.
  Select(4, 0, 7, 0);
  memo->ExecuteCommand(mcCut);
  EXPECT_EQ(GetRaw(CF_TEXT), "two");
  EXPECT_EQ(memo->Lines().Get(0), "one  three");
  {
    TClipboardSession clipboard(nullptr);
    ASSERT_TRUE(clipboard.IsOpen());
    EmptyClipboard();
  }
  Select(0, 0, 3, 0);
  memo->ExecuteCommand(mcPaste);
  EXPECT_EQ(memo->Lines().Get(0), "  three");
  EXPECT_EQ(beeps.Count(), 3);
}

TEST_F(ClipboardTest, AClipboardHeldForAMomentElsewhereIsWaitedFor) {
  // Another thread holds the clipboard for a few milliseconds, as a program does that
  // brings a new clipboard content in: the copy waits for it instead of doing nothing.
  memo->SetText("one two three");
  HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread other([opened] {
    if (OpenClipboard(nullptr)) {
      SetEvent(opened);
      Sleep(30);
      CloseClipboard();
    } else {
      SetEvent(opened);
    }
  });
  WaitForSingleObject(opened, 5000);
  Select(4, 0, 7, 0);
  memo->ClipboardCopy();
  other.join();
  CloseHandle(opened);
  EXPECT_EQ(GetRaw(CF_TEXT), "two");
}

TEST_F(ClipboardTest, ClipboardMessagesRunAsPostedCommands) {
  memo->SetText("alpha beta");
  Select(0, 0, 5, 0);
  Send(WM_COPY);
  EXPECT_EQ(GetRaw(CF_TEXT), "alpha");
  Select(6, 0, 10, 0);
  Send(WM_CUT);
  EXPECT_EQ(GetRaw(CF_TEXT), "beta");
  EXPECT_EQ(memo->Lines().Get(0), "alpha ");
  EXPECT_EQ(memo->CaretX, 6);
  Send(WM_PASTE);
  Send(WM_PASTE);
  EXPECT_EQ(memo->Lines().Get(0), "alpha betabeta");
  EXPECT_EQ(memo->CaretX, 14);

  memo->SetReadOnly(true);
  Select(0, 0, 5, 0);
  Send(WM_CUT);
  Send(WM_PASTE);
  EXPECT_EQ(memo->Lines().Get(0), "alpha betabeta") << "read-only: no cut, no paste";
  Send(WM_COPY);
  EXPECT_EQ(GetRaw(CF_TEXT), "alpha") << "copy works read-only";
}

TEST_F(ClipboardTest, ClipboardStateTellsWhetherTextCanBePasted) {
  std::optional<bool> canPaste;
  memo->OnChangeClipboardState = [&](TObject*, bool value) { canPaste = value; };
  Send(WM_DRAWCLIPBOARD);
  EXPECT_EQ(canPaste, true);
  {
    TClipboardSession clipboard(nullptr);
    EmptyClipboard();
  }
  Send(WM_DRAWCLIPBOARD);
  EXPECT_EQ(canPaste, false);
}

}  // namespace

// At the text's limit (a small one here) a paste that would take the text past it changes
// nothing: not the text, the caret, the selection it would have replaced, nor the history;
// the pastes before it are still undone.
TEST_F(ClipboardTest, APastePastTheTextLimitChangesNothingAndThePastesBeforeItCanBeUndone) {
  memo->SetText("head\r\ntail");
  memo->Lines().SetTextLimit(200);
  const std::string block = "one two three\r\nfour five six\r\nseven eight\r\n";  // 43 bytes
  PutRaw(CF_TEXT, block);
  memo->PlaceCaret(0, 1);
  for (int i = 0; i < 3; ++i) memo->ExecuteCommand(mcPaste);  // 12 + 3 * 43 = 141 bytes
  memo->ExecuteCommand(mcPaste);                              // 184
  ASSERT_EQ(memo->Lines().GetTextLength(), 184);
  const std::string afterFour = memo->Lines().Text();
  // The fifth replaces two characters of "tail": 184 - 2 + 43 = 225 would pass the limit.
  const int caretX = memo->CaretX, caretY = memo->CaretY;
  Select(caretX, caretY, caretX + 2, caretY);
  const TSelection selection = memo->Selection();
  const int records = memo->UndoBuffer().Count(), position = memo->UndoBuffer().Position;
  try {
    memo->ExecuteCommand(mcPaste);
    ADD_FAILURE() << "the paste past the limit went in";
  } catch (const ETextTooLong& e) {
    // What the user reads in the box: the limit, in words (not "Out of memory").
    EXPECT_STREQ(e.what(), "The text would grow past the editor's limit of 200 bytes, so the change was not made.");
  }
  EXPECT_EQ(memo->Lines().Text(), afterFour);
  EXPECT_EQ(memo->CaretX, caretX + 2);
  EXPECT_EQ(memo->CaretY, caretY);
  EXPECT_TRUE(memo->HasSelection);
  EXPECT_EQ(memo->SelBegX, selection.BegX);
  EXPECT_EQ(memo->SelBegY, selection.BegY);
  EXPECT_EQ(memo->SelEndX, selection.EndX);
  EXPECT_EQ(memo->SelEndY, selection.EndY);
  EXPECT_EQ(memo->SelectedText(), "ta");
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
  EXPECT_EQ(memo->UndoBuffer().Position, position);
  // Undo still takes the pastes out (one run of inserts, one step).
  memo->SetHasSelection(false);
  memo->UndoBuffer().Undo();
  EXPECT_EQ(memo->Lines().Text(), "head\r\ntail\r\n");
  // And a paste that fits goes in.
  memo->PlaceCaret(0, 1);
  memo->ExecuteCommand(mcPaste);
  EXPECT_EQ(memo->Lines().Text(), "head\r\n" + block + "tail\r\n");
}
