// Typing on a real editor window: insert and overwrite, padding, wrapping, auto-change,
// case conversion, and characters from real key input.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/edit/undo_buffer.h"
#include "platform/scope_guard.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/beep_counter.h"
#include "tests/support/key_input.h"

namespace {

class TypingTest : public EditorFixture {
 protected:
  void Type(const std::string& chars) {
    for (char c : chars) memo->ExecuteCommand(static_cast<unsigned char>(c));
  }
  // Real keys to the focused editor: the characters come from TranslateMessage.
  void Keys(KeyInput& keys) {
    memo->SetFocus();
    Pump();
    keys.Send();
    Pump();
  }
  void Undo() {
    memo->BeginUpdate();  // as the undo command runs it
    memo->UndoBuffer().Undo();
    memo->EndUpdate();
  }
  std::vector<int> Caret() const { return {memo->CaretX, memo->CaretY}; }
};

struct TypeCase {
  const char* name;
  const char* text;
  bool insertMode;
  int x, y;
  std::string typed;
  const char* expected;
  int expectX, expectY;
};

TEST_F(TypingTest, InsertAndOverwriteAtTheLineEndAndBeyondIt) {
  const TypeCase cases[] = {
      {"insert inside", "abc", true, 1, 0, "x", "axbc", 2, 0},
      {"overwrite inside", "abc", false, 1, 0, "x", "axc", 2, 0},
      {"overwrite at the end appends", "abc", false, 3, 0, "xy", "abcxy", 5, 0},
      {"insert beyond the end pads with blanks", "ab", true, 5, 0, "x", "ab   x", 6, 0},
      {"overwrite beyond the end pads with blanks", "ab", false, 5, 0, "x", "ab   x", 6, 0},
      {"below the last line adds lines", "ab", true, 1, 2, "x", "ab\r\n\r\n x", 2, 2},
      {"a control character only pads", "ab", true, 4, 0, "\r\t\x01", "ab  ", 4, 0},
      {"the second line", "ab\r\ncd", true, 2, 1, "e", "ab\r\ncde", 3, 1},
      {"blanks typed stay", "ab", true, 2, 0, "  ", "ab  ", 4, 0},
  };
  for (const TypeCase& c : cases) {
    memo->SetText(c.text);
    memo->SetInsertMode(c.insertMode);
    memo->CursorBeyondEOF = true;
    memo->PlaceCaret(c.x, c.y);
    Type(c.typed);
    EXPECT_EQ(memo->Text(), std::string(c.expected) + "\r\n") << c.name;
    EXPECT_EQ(Caret(), (std::vector<int>{c.expectX, c.expectY})) << c.name;
  }
}

TEST_F(TypingTest, TypingReplacesTheSelectionAndOneUndoRestoresIt) {
  memo->SetText("abc");
  memo->ExecuteCommand(mcSelectAll);
  Type("x");
  EXPECT_EQ(memo->Text(), "x\r\n");
  EXPECT_FALSE(memo->HasSelection);
  Undo();
  EXPECT_EQ(memo->Text(), "abc\r\n");
}

// The blanks up to a caret beyond the end of a wrapped line wrap the paragraph again: the
// lines after them move down, and the selection must stay on the text it held ("eeee", not
// what comes to stand under its old coordinates). One undo gives back the text, the caret
// and the selection as they were; a control character only pads, with the selection kept.
TEST_F(TypingTest, PaddingBeforeASelectionOnWrappedTextKeepsItOnItsText) {
  memo->SetRightMargin(10);
  memo->CursorBeyondEOL = true;
  const std::string text = "aaaa bbbb cccc dddd eeee ffff\r\nzz\r\n";
  struct Case {
    const char* name;
    std::string typed;
    const char* paragraph;
    const char* selected;  // after the keystroke
  };
  for (const Case& c : {Case{"typed over", "x", "aaaa bbbb                cccc dddd x ffff", ""},
                        Case{"control character", "\x01", "aaaa bbbb                cccc dddd eeee ffff", "eeee"}}) {
    memo->SetText(text);
    memo->ClearUndo();
    ASSERT_EQ(memo->Lines().GetLineText(2), "eeee ffff");
    TSelection sel = memo->Selection();
    sel.Active = true;
    sel.AnchorX = sel.BegX = 0, sel.AnchorY = sel.BegY = 2;
    sel.EndX = 4, sel.EndY = 2;
    memo->PutSelection(sel);
    memo->PlaceCaret(25, 0);
    Type(c.typed);
    EXPECT_EQ(memo->Lines().Get(0), c.paragraph) << c.name;
    EXPECT_EQ(memo->SelectedText(), c.selected) << c.name;
    Undo();
    EXPECT_EQ(memo->Text(), text) << c.name;
    EXPECT_EQ(Caret(), (std::vector<int>{25, 0})) << c.name;
    EXPECT_TRUE(memo->HasSelection) << c.name;
    EXPECT_EQ((std::vector<int>{memo->SelBegX, memo->SelBegY, memo->SelEndX, memo->SelEndY}),
              (std::vector<int>{0, 2, 4, 2}))
        << c.name;
    EXPECT_EQ(memo->UndoBuffer().Position, -1) << c.name << ": one undo step";
  }
}

TEST_F(TypingTest, TypedRunsAreOneUndoStepInBothModes) {
  for (bool insert : {true, false}) {
    memo->SetText("abcdef");
    memo->SetInsertMode(insert);
    memo->PlaceCaret(2, 0);
    Type("XYZ");
    EXPECT_EQ(memo->Text(), insert ? "abXYZcdef\r\n" : "abXYZf\r\n");
    Undo();
    EXPECT_EQ(memo->Text(), "abcdef\r\n") << "insert mode " << insert;
    EXPECT_EQ(Caret(), (std::vector<int>{2, 0}));
  }
}

TEST_F(TypingTest, CaretFollowsOntoTheNextVisualLineAtTheMargin) {
  memo->SetRightMargin(10);
  memo->SetText("aaaa bbbbb\r\nnext");
  memo->PlaceCaret(10, 0);
  int changes = 0;
  memo->OnChange = [&](TObject*) { ++changes; };
  Type("c");
  EXPECT_EQ(memo->Lines().Get(0), "aaaa bbbbbc");
  ASSERT_EQ(memo->Lines().VisualLineCount(), 3);
  EXPECT_EQ(memo->Lines().GetLineText(1), "bbbbbc");
  EXPECT_EQ(memo->Lines().GetLineText(2), "next");
  EXPECT_EQ(Caret(), (std::vector<int>{6, 1})) << "the caret went with the character";
  EXPECT_EQ(changes, 1);
}

// A caret beyond the right margin of a wrapped paragraph stands past the end of its
// visual line even after the padding (the padded paragraph wraps again): the character
// goes to the end of that line, in both modes and with an auto-change word before it.
TEST_F(TypingTest, TypingBeyondTheMarginOfAWrappedLineAppendsToIt) {
  memo->Completion().AutoChange().Add("bbbbb=B");
  memo->SetRightMargin(10);
  memo->CursorBeyondEOL = true;
  struct Case {
    const char* name;
    bool insertMode;
    std::string typed;
  };
  for (const Case& c :
       {Case{"insert", true, "x"}, Case{"overwrite", false, "x"}, Case{"auto-change", true, " "}}) {
    memo->SetText("aaaa bbbbb\r\nnext");
    memo->SetInsertMode(c.insertMode);
    memo->PlaceCaret(25, 0);
    Type(c.typed);
    const std::string line = memo->Lines().GetLineText(memo->CaretY);
    EXPECT_EQ(memo->Lines().Get(1), "next") << c.name;
    EXPECT_EQ(line.substr(0, static_cast<size_t>(memo->CaretX)).back(), c.typed[0]) << c.name;
    Undo();
    EXPECT_EQ(memo->Text(), "aaaa bbbbb\r\nnext\r\n") << c.name;
  }
}

struct AutoChangeCase {
  const char* name;
  const char* text;
  std::string typed;
  const char* expected;
};

TEST_F(TypingTest, AutoChangeReplacesWholeTypedWords) {
  memo->Completion().AutoChange().Add("teh=the");
  memo->Completion().AutoChange().Add("(c)=\xA9");
  memo->Completion().AutoChange().Add("--=\x97");
  const AutoChangeCase cases[] = {
      {"a word after a blank", "say teh", " ", "say the "},
      {"a word that starts the line", "teh", ".", "the."},
      {"a letter does not end the word", "say teh", "x", "say tehx"},
      {"part of a longer word", "steh", " ", "steh "},
      {"upper-case input", "TEH", " ", "the "},
      {"the typed character completes the word", "(c", ")", "\xA9"},
      {"shorter than every word: not looked up", "x(c", ")", "x(c)"},
      {"a word of the typed character is not looked up alone", "a -", "-", "a --"},
  };
  for (const AutoChangeCase& c : cases) {
    memo->SetText(c.text);
    memo->ExecuteCommand(mcLineEnd);
    Type(c.typed);
    EXPECT_EQ(memo->Lines().Get(0), c.expected) << c.name;
    EXPECT_EQ(memo->CaretX, static_cast<int>(std::string(c.expected).size())) << c.name;
  }
}

TEST_F(TypingTest, AutoChangeOfTheTypedCharacterItself) {
  memo->Completion().AutoChange().Add("~=-");
  memo->Completion().AutoChange().Add("teh=the");
  const AutoChangeCase cases[] = {
      {"the typed character alone", "a", "~", "a-"},
      {"after a replaced word", "teh", "~", "the-"},
      {"with the typed character the word", "(c", ")", "(c)"},
  };
  for (const AutoChangeCase& c : cases) {
    memo->SetText(c.text);
    memo->ExecuteCommand(mcLineEnd);
    Type(c.typed);
    EXPECT_EQ(memo->Lines().Get(0), c.expected) << c.name;
  }
}

TEST_F(TypingTest, AutoChangeIsOneUndoStepInBothModes) {
  memo->Completion().AutoChange().Add("teh=the");
  for (bool insert : {true, false}) {
    memo->SetText("say teh!");
    memo->SetInsertMode(insert);
    memo->PlaceCaret(7, 0);
    Type(" ");
    EXPECT_EQ(memo->Lines().Get(0), insert ? "say the !" : "say the ") << insert;
    EXPECT_EQ(memo->CaretX, 8);
    Undo();
    EXPECT_EQ(memo->Lines().Get(0), "say teh!") << insert;
    EXPECT_EQ(memo->CaretX, 7);
  }
}

TEST_F(TypingTest, CaseConversions) {
  EXPECT_EQ(memo->ConvertCase("abc 12", 0), "ABC 12");
  EXPECT_EQ(memo->ConvertCase("AbC 12", 1), "abc 12");
  EXPECT_EQ(memo->ConvertCase("Hello, World 1", 2), "hELLO, wORLD 1");
  EXPECT_EQ(memo->ToggleCase("Hello, World 1\t\x01"), "hELLO, wORLD 1\t\x01");
  // The code page's own letters swap too ("Привет" becomes "пРИВЕТ"); the length stays.
  EXPECT_EQ(memo->ToggleCase("\xCF\xF0\xE8\xE2\xE5\xF2"), "\xEF\xD0\xC8\xC2\xC5\xD2");
  // So do the letters outside the alphabet's run ("Ёж" becomes "ёЖ"); a letter with no
  // other case in the code page (the micro sign) and the other signs stay as they are.
  EXPECT_EQ(memo->ToggleCase("\xA8\xE6 \xB5\xB9\xA9"), "\xB8\xC6 \xB5\xB9\xA9");
  memo->OnCaseConversion = [](TObject*, uint8_t conversion, const std::string& text) {
    return std::to_string(conversion) + text;
  };
  EXPECT_EQ(memo->ConvertCase("ab", 0), "0ab");
  // Toggling twice gives every byte of the code page (1251 here) back.
  ASSERT_EQ(memo->CodePage(), 1251u);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(memo->ToggleCase(memo->ToggleCase(all)), all);
  EXPECT_EQ(memo->ToggleCase(memo->ToggleCase("\xB5")), "\xB5");
}

// Every Cyrillic letter of Windows-1251 with its other case, whatever the system's code
// page: the alphabet's two runs, then the letters outside them.
TEST_F(TypingTest, CaseConversionOfEveryCyrillicLetterFollowsTheDocumentsCodePage) {
  ASSERT_EQ(memo->CodePage(), 1251u);
  std::string upper, lower;
  for (int b = 0xC0; b <= 0xDF; ++b) upper += static_cast<char>(b), lower += static_cast<char>(b + 0x20);
  upper += "\x80\x81\x8A\x8C\x8D\x8E\x8F\xA1\xA3\xA5\xA8\xAA\xAF\xB2\xBD";
  lower += "\x90\x83\x9A\x9C\x9D\x9E\x9F\xA2\xBC\xB4\xB8\xBA\xBF\xB3\xBE";
  EXPECT_EQ(memo->ConvertCase(lower, 0), upper);
  EXPECT_EQ(memo->ConvertCase(upper, 1), lower);
  EXPECT_EQ(memo->ToggleCase(upper + lower), lower + upper);
  // The micro sign has no capital in 1251: it stays (on a 1252 system too, where 0xB5
  // would be a letter of another case).
  EXPECT_EQ(memo->ConvertCase("\xB5", 0), "\xB5");
}

// Characters reach the editor as characters (UTF-16) and are typed as bytes of its code
// page; one that the code page cannot hold is not typed: a beep, and nothing changes.
TEST_F(TypingTest, TypedCharactersAreTakenInTheDocumentsCodePageAndOthersBeep) {
  BeepCounter beeps;
  ASSERT_TRUE(beeps.Patched());
  int presses = 0;
  memo->OnKeyPress = [&](TObject*, char&) { ++presses; };
  memo->SetFocus();
  Pump();
  enum How { Key, InputMethod, UniChar };
  struct Case {
    const char* name;
    UINT codePage;
    How how;
    unsigned character;
    const char* typed;  // nullptr: refused
  };
  const Case cases[] = {
      {"a Cyrillic key", 1251, Key, 0x0436, "\xE6"},
      {"a Cyrillic character of an input method", 1251, InputMethod, 0x0416, "\xC6"},
      {"a Cyrillic WM_UNICHAR", 1251, UniChar, 0x0451, "\xB8"},
      {"a Latin letter 1251 lacks", 1251, Key, 0x00E0, nullptr},
      {"an ideograph", 1251, InputMethod, 0x4E2D, nullptr},
      {"a character beyond UTF-16's first plane", 1251, UniChar, 0x1F600, nullptr},
      {"the same Latin letter in a 1252 document", 1252, Key, 0x00E0, "\xE0"},
      {"a Cyrillic key in a 1252 document", 1252, Key, 0x0436, nullptr},
  };
  for (const Case& c : cases) {
    memo->SetCodePage(c.codePage);
    memo->SetText("ab");
    memo->PlaceCaret(1, 0);
    const int beepsBefore = beeps.Count(), pressesBefore = presses;
    if (c.how == Key) {
      KeyInput keys;
      keys.Char(static_cast<wchar_t>(c.character)).Send();
    } else {
      SendMessageW(memo->Handle(), c.how == InputMethod ? WM_IME_CHAR : WM_UNICHAR, c.character, 1);
    }
    Pump();
    if (c.typed) {
      EXPECT_EQ(memo->Lines().Get(0), std::string("a") + c.typed + "b") << c.name;
      EXPECT_EQ(memo->CaretX, 2) << c.name;
      EXPECT_EQ(beeps.Count(), beepsBefore) << c.name;
      EXPECT_EQ(presses, pressesBefore + 1) << c.name;
    } else {
      EXPECT_EQ(memo->Lines().Get(0), "ab") << c.name;
      EXPECT_EQ(memo->CaretX, 1) << c.name;
      EXPECT_EQ(beeps.Count(), beepsBefore + 1) << c.name;
      EXPECT_EQ(presses, pressesBefore) << c.name << ": no OnKeyPress";
    }
  }
  memo->SetCodePage(1251);
}

TEST_F(TypingTest, RealKeysTypeUnboundKeysOnly) {
  memo->SetText("");
  KeyInput keys;
  keys.Tap('H').Press('I', false, false, true).Tap(VK_SPACE).Press('N', true).Tap('X');
  Keys(keys);
  // Ctrl+N is bound: its character (14) is not typed.
  EXPECT_EQ(memo->Lines().Get(0).substr(0, 3), "hI ");
  EXPECT_NE(memo->Text().find('x'), std::string::npos);
  EXPECT_EQ(memo->Text().find('\x0E'), std::string::npos);
}

TEST_F(TypingTest, ReadOnlyDropsCharactersBeforeOnKeyPress) {
  memo->SetText("abc");
  memo->SetReadOnly(true);
  int presses = 0;
  memo->OnKeyPress = [&](TObject*, char&) { ++presses; };
  KeyInput keys;
  keys.Tap('X');
  Keys(keys);
  Type("y");
  EXPECT_EQ(memo->Text(), "abc\r\n");
  EXPECT_EQ(presses, 0);
}

TEST_F(TypingTest, KeyPressHandlerCanSwallowTheCharacterButThePaddingStays) {
  memo->SetText("ab");
  memo->PlaceCaret(4, 0);
  memo->OnKeyPress = [](TObject*, char& key) { key = 0; };
  KeyInput keys;
  keys.Tap('X');
  Keys(keys);
  EXPECT_EQ(memo->Lines().Get(0), "ab  ");
}

TEST_F(TypingTest, ErrorWhileTypingReachesTheApplicationAndTheTextStays) {
  memo->Completion().AutoChange().Add("teh=the");
  memo->SetText("teh");
  memo->ExecuteCommand(mcLineEnd);
  memo->OnCaseConversion = [](TObject*, uint8_t, const std::string&) -> std::string {
    throw Exception("conversion failed");
  };
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  auto restore = Finally([] { Application->OnException = nullptr; });
  KeyInput keys;
  keys.Tap(VK_SPACE);
  Keys(keys);
  EXPECT_EQ(errors, (std::vector<std::string>{"conversion failed"}));
  EXPECT_EQ(memo->Text(), "teh\r\n");
  memo->OnCaseConversion = nullptr;
  Type("!");
  EXPECT_EQ(memo->Lines().Get(0), "the!") << "the editor goes on";
}

// At the text's limit a typed character reaches the window's boundary as the limit's own
// error, which says so in words (not "Out of memory"); the text and the history stay.
TEST_F(TypingTest, ACharacterTypedPastTheTextLimitIsReportedAsTheLimit) {
  memo->SetText("abc");
  memo->ExecuteCommand(mcLineEnd);
  memo->Lines().SetTextLimit(memo->Lines().GetTextLength());
  const int records = memo->UndoBuffer().Count();
  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  auto restore = Finally([] { Application->OnException = nullptr; });
  KeyInput keys;
  keys.Tap('X');
  Keys(keys);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "The text would grow past the editor's limit of 5 bytes, so the change was not made."}));
  EXPECT_EQ(memo->Text(), "abc\r\n");
  EXPECT_EQ(memo->UndoBuffer().Count(), records);
}

// A macro recorded from real keys plays back to the same text and caret, as one undo
// step: also where a command ran another one (a word move over a line end), typing
// replaced a selection, or Tab over selected lines posted the block indent (which ran
// from the message loop before the next key, and runs in the same place on playback).
TEST_F(TypingTest, RecordedKeysPlayBackToTheSameText) {
  memo->Completion().AutoChange().Add("teh=the");
  struct Case {
    const char* name;
    const char* original;
    int x, y;
    std::function<void(KeyInput&)> keys;
    const char* typed;
  };
  const Case cases[] = {
      {"nested commands and a replaced selection", "one two\r\n  three", 2, 1,
       [](KeyInput& k) {
         k.Press(VK_LEFT, true);  // only blanks before the caret: on to the line above's end
         k.Tap('X').Press(VK_LEFT, true, false, true).Tap('Y').Tap(VK_HOME);
         k.Tap('T').Tap('E').Tap('H').Tap(VK_SPACE).Press(VK_RIGHT, false, false, true).Tap('Z');
       },
       "the zne y\r\n  three\r\n"},
      {"a posted block indent", "one\r\ntwo\r\nthree", 0, 0,
       [](KeyInput& k) {
         k.Press(VK_DOWN, false, false, true).Press(VK_DOWN, false, false, true).Tap(VK_TAB);
         k.Tap(VK_DOWN).Tap(VK_END).Tap('X');
       },
       "        one\r\n        two\r\nthreex\r\n"},
  };
  for (const Case& c : cases) {
    memo->SetText(c.original);
    memo->PlaceCaret(c.x, c.y);
    memo->ExecuteCommand(mcRecordMacro);
    KeyInput keys;
    c.keys(keys);
    Keys(keys);
    memo->ExecuteCommand(mcRecordMacro);
    const std::vector<int> caret = Caret();
    EXPECT_EQ(memo->Text(), c.typed) << c.name;

    memo->SetText(c.original);
    memo->PlaceCaret(c.x, c.y);
    memo->PlayMacro(memo->LastMacro);
    EXPECT_EQ(memo->Text(), c.typed) << c.name;
    EXPECT_EQ(Caret(), caret) << c.name;
    Pump();
    EXPECT_EQ(memo->Text(), c.typed) << c.name << ": nothing of the macro is left to run later";
    Undo();
    EXPECT_EQ(memo->Text(), std::string(c.original) + "\r\n") << c.name << ": the playback is one undo step";
  }
}

}  // namespace

