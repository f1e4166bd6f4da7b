// Key-down handling on a real editor window with real key input: the key map, chords,
// handled keys whose characters are dropped, OnKeyDown, exact shift states, Tab and focus.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "platform/scope_guard.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/key_input.h"

namespace {

// An editor that records the commands it is asked to perform instead of performing them.
class RecordingMemo : public TMemoEx {
 public:
  using TMemoEx::TMemoEx;
  void ExecuteCommand(TEditCommand Command) override {
    Commands.push_back(Command);
    if (Command == ThrowOn) throw Exception("command failed");
  }
  std::vector<TEditCommand> Commands;
  TEditCommand ThrowOn = 0xFFFF;
};

using Commands = std::vector<TEditCommand>;

struct KeyCase {
  const char* name;
  std::function<void(KeyInput&)> keys;
  Commands expected;
};

class KeyDownTest : public EditorFixture {
 protected:
  std::unique_ptr<TMemoEx> MakeEditor() override { return std::make_unique<RecordingMemo>(form.get()); }
  void SetUp() override {
    EditorFixture::SetUp();
    recording = static_cast<RecordingMemo*>(memo.get());
    memo->SetFocus();
    Pump();
  }
  // Sends the keys to the focused editor and lets its window handle them.
  void Send(KeyInput& keys) {
    keys.Send();
    Pump();
  }
  // Sends each case's keys on its own and compares the commands the editor was asked for.
  template <size_t N>
  void Check(const KeyCase (&cases)[N]) {
    for (const KeyCase& c : cases) {
      recording->Commands.clear();
      KeyInput keys;
      c.keys(keys);
      Send(keys);
      EXPECT_EQ(recording->Commands, c.expected) << c.name;
      EXPECT_FALSE(memo->ChordPending) << c.name;
    }
  }
  RecordingMemo* recording = nullptr;
};

// Ctrl+K and Ctrl+Q start chords; their second key, with or without Ctrl, picks the
// command, and nothing of a chord is typed.
TEST_F(KeyDownTest, ChordsRunTheirCommandAndTypeNothing) {
  const KeyCase cases[] = {
      {"Ctrl+K, Ctrl+T",
       [](KeyInput& k) { k.Down(VK_CONTROL).Tap('K').Tap('T').Up(VK_CONTROL); },
       {mcSelectWord}},
      {"Ctrl+K, T", [](KeyInput& k) { k.Press('K', true).Tap('T'); }, {}},
      {"Ctrl+Q, R", [](KeyInput& k) { k.Press('Q', true).Tap('R'); }, {mcEditorTop}},
      {"Ctrl+Q, Ctrl+R", [](KeyInput& k) { k.Down(VK_CONTROL).Tap('Q').Tap('R').Up(VK_CONTROL); }, {}},
      {"Ctrl+K, 3", [](KeyInput& k) { k.Press('K', true).Tap('3'); }, {mcSetBookmark0 + 3}},
      {"Ctrl+K, Ctrl+3",
       [](KeyInput& k) { k.Down(VK_CONTROL).Tap('K').Tap('3').Up(VK_CONTROL); },
       {mcSetBookmark0 + 3}},
      {"Ctrl+3", [](KeyInput& k) { k.Press('3', true); }, {mcGotoBookmark0 + 3}},
      {"Ctrl+O, Ctrl+U",
       [](KeyInput& k) { k.Down(VK_CONTROL).Tap('O').Tap('U').Up(VK_CONTROL); },
       {mcToggleCaseBlock}},
      // Escape ends the chord; the next key works as usual.
      {"Ctrl+K, Escape, Left", [](KeyInput& k) { k.Press('K', true).Tap(VK_ESCAPE).Tap(VK_LEFT); }, {mcLeft}},
      // A fresh Ctrl press is itself the second key: the chord ends, Ctrl+T deletes a word.
      {"Ctrl+K, Ctrl again, T",
       [](KeyInput& k) { k.Press('K', true).Down(VK_CONTROL).Tap('T').Up(VK_CONTROL); },
       {mcDeleteWord}},
      // After a chord that matched nothing, keys are single keys again.
      {"Ctrl+K, T, Ctrl+3",
       [](KeyInput& k) { k.Press('K', true).Tap('T').Press('3', true); },
       {mcGotoBookmark0 + 3}},
  };
  Check(cases);
}

// A bound key runs its command once; the character message it leads to (13 after Enter,
// 14 after Ctrl+N, 8 after Backspace) is dropped. Shift states match exactly.
TEST_F(KeyDownTest, BoundKeysRunOnceAndTheirCharactersAreDropped) {
  const KeyCase cases[] = {
      {"Enter", [](KeyInput& k) { k.Tap(VK_RETURN); }, {mcBreakLine}},
      {"Ctrl+N", [](KeyInput& k) { k.Press('N', true); }, {mcBreakLine}},
      {"Backspace", [](KeyInput& k) { k.Tap(VK_BACK); }, {mcBackspace}},
      {"Alt+Backspace", [](KeyInput& k) { k.Press(VK_BACK, false, true); }, {mcUndo}},
      {"Ctrl+Space", [](KeyInput& k) { k.Press(VK_SPACE, true); }, {mcCompleteIdentifier}},
      {"Ctrl+X", [](KeyInput& k) { k.Press('X', true); }, {mcCut}},
      // An unbound key's character goes on as a character command (which types nothing
      // below 32).
      {"Ctrl+Shift+X", [](KeyInput& k) { k.Press('X', true, false, true); }, {24}},
      {"Ctrl+Left", [](KeyInput& k) { k.Press(VK_LEFT, true); }, {mcWordLeft}},
      {"Ctrl+Shift+Left", [](KeyInput& k) { k.Press(VK_LEFT, true, false, true); }, {mcSelWordLeft}},
      {"Ctrl+Alt+Left", [](KeyInput& k) { k.Press(VK_LEFT, true, true); }, {}},
      {"Ctrl+Shift+3", [](KeyInput& k) { k.Press('3', true, false, true); }, {mcSetBookmark0 + 3}},
      {"Ctrl+Shift+R", [](KeyInput& k) { k.Press('R', true, false, true); }, {mcRecordMacro}},
      {"Ctrl+R", [](KeyInput& k) { k.Press('R', true); }, {18}},
      {"Tab (WantTabs on)", [](KeyInput& k) { k.Tap(VK_TAB); }, {mcTab}},
      {"Shift+Tab (WantTabs on)", [](KeyInput& k) { k.Press(VK_TAB, false, false, true); }, {mcBackTab}},
  };
  Check(cases);
}

// OnKeyDown sees single keys first and may cancel them by setting Key to 0; the second key
// of a chord never reaches it.
TEST_F(KeyDownTest, OnKeyDownCancelsSingleKeysButNeverSeesAChordsSecondKey) {
  std::vector<uint16_t> seen;
  memo->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) {
    seen.push_back(Key);
    if (Key == 'T' || Key == VK_RETURN) Key = 0;
  };
  KeyInput keys;
  keys.Tap(VK_RETURN).Press('T', true).Down(VK_CONTROL).Tap('K').Tap('T').Up(VK_CONTROL);
  Send(keys);
  // A cancelled key is no bound key: its character (13, 20) goes on as a character command.
  EXPECT_EQ(recording->Commands, (Commands{13, 20, mcSelectWord}));
  EXPECT_EQ(seen, (std::vector<uint16_t>{VK_RETURN, VK_CONTROL, 'T', VK_CONTROL, 'K'}));
}

// An error raised by a key's command is not swallowed by the key-down handling: it passes
// out to the window procedure, which hands it to the application; the editor goes on.
TEST_F(KeyDownTest, CommandErrorsReachTheApplication) {
  recording->ThrowOn = mcBreakLine;
  EXPECT_THROW(memo->Perform(WM_KEYDOWN, VK_RETURN, 0), Exception);

  std::vector<std::string> errors;
  Application->OnException = [&](TObject*, const std::exception& E) { errors.push_back(E.what()); };
  auto restore = Finally([] { Application->OnException = nullptr; });
  recording->Commands.clear();
  KeyInput keys;
  keys.Tap(VK_RETURN).Tap(VK_LEFT);
  Send(keys);
  EXPECT_EQ(errors, (std::vector<std::string>{"command failed"}));
  EXPECT_EQ(recording->Commands, (Commands{mcBreakLine, mcLeft}));
}

// Tab and Shift+Tab move the focus between the controls of the form when the editor does
// not take tabs (WantTabs off, or ReadOnly on); Ctrl+Tab is no focus key and has no binding.
TEST_F(KeyDownTest, TabMovesTheFocusWhenTheEditorTakesNoTabs) {
  TMemoEx before(form.get()), after(form.get());
  for (TMemoEx* other : {&before, &after}) {
    other->SetParent(form.get());
    other->SetBounds(520, other == &before ? 10 : 200, 200, 150);
    other->HandleNeeded();
  }
  // Tab order: before, memo, after.
  SetWindowPos(before.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(after.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();

  struct Case {
    const char* name;
    bool wantTabs, readOnly;
    bool ctrl, shift;
    HWND focus;
    Commands expected;
  };
  const Case cases[] = {
      {"Tab, WantTabs off", false, false, false, false, after.Handle(), {}},
      {"Shift+Tab, WantTabs off", false, false, false, true, before.Handle(), {}},
      {"Tab, ReadOnly on", true, true, false, false, after.Handle(), {}},
      {"Shift+Tab, ReadOnly on", true, true, false, true, before.Handle(), {}},
      {"Ctrl+Tab, WantTabs off", false, false, true, false, memo->Handle(), {}},
      {"Tab, WantTabs on", true, false, false, false, memo->Handle(), {mcTab}},
  };
  for (const Case& c : cases) {
    memo->WantTabs = c.wantTabs;
    memo->SetReadOnly(c.readOnly);
    memo->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), memo->Handle()) << c.name;
    recording->Commands.clear();
    KeyInput keys;
    keys.Press(VK_TAB, c.ctrl, false, c.shift);
    Send(keys);
    EXPECT_EQ(GetFocus(), c.focus) << c.name;
    // The Tab's character is dropped too: the editor is asked for nothing.
    EXPECT_EQ(recording->Commands, c.expected) << c.name;
  }
}

}  // namespace

namespace {

// The keys on an editor that performs its commands.
class KeyCommandTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    memo->SetFocus();
    Pump();
  }
  void Send(KeyInput& keys) {
    keys.Send();
    Pump();
  }
};

// Ctrl+K, Ctrl+T selects the word at the caret; Ctrl+Q, R goes to the start of the text,
// Ctrl+Q, Ctrl+R does not; Ctrl+Shift+End selects to the end.
TEST_F(KeyCommandTest, ChordsAndShiftedKeysDriveTheCommands) {
  memo->SetText("alpha beta\r\ngamma");
  memo->PlaceCaret(7, 0);
  KeyInput keys;
  keys.Down(VK_CONTROL).Tap('K').Tap('T').Up(VK_CONTROL);
  Send(keys);
  ASSERT_TRUE(memo->HasSelection);
  EXPECT_EQ((std::vector<int>{memo->SelBegX, memo->SelBegY, memo->SelEndX, memo->SelEndY}),
            (std::vector<int>{6, 0, 10, 0}));

  memo->PlaceCaret(3, 1);
  keys.Down(VK_CONTROL).Tap('Q').Tap('R').Up(VK_CONTROL);
  Send(keys);
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{3, 1}));
  keys.Press('Q', true).Tap('R');
  Send(keys);
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{0, 0}));

  keys.Press(VK_END, true, false, true);
  Send(keys);
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{5, 1}));
  EXPECT_EQ((std::vector<int>{memo->SelBegX, memo->SelBegY, memo->SelEndX, memo->SelEndY}),
            (std::vector<int>{0, 0, 5, 1}));
  EXPECT_EQ(memo->Text(), "alpha beta\r\ngamma\r\n");
}

// A shown completion list takes Enter, Escape, Up, Down, Page Up and Page Down before the
// key map: Down moves in the list, not the caret; Enter accepts without breaking the
// line. Backspace is no list key: it deletes, and the list follows the shorter word.
TEST_F(KeyCommandTest, AShownCompletionListTakesItsKeysFirst) {
  TCompletion& completion = memo->Completion();
  completion.Identifers().Add("alx");
  completion.Identifers().Add("alpha");
  completion.Identifers().Add("alpine");
  memo->SetText("alp");
  memo->PlaceCaret(3, 0);
  completion.DoCompletion(cmIdentifiers);
  ASSERT_TRUE(completion.ListShown());
  EXPECT_EQ(completion.CurrentIndex(), 1);

  KeyInput keys;
  keys.Tap(VK_DOWN);
  Send(keys);
  EXPECT_TRUE(completion.ListShown());
  EXPECT_EQ(completion.CurrentIndex(), 2);
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{3, 0}));

  keys.Tap(VK_BACK);
  Send(keys);
  EXPECT_EQ(memo->Lines().Strings(0), "al");
  EXPECT_TRUE(completion.ListShown());
  EXPECT_EQ(completion.CurrentIndex(), 0);

  keys.Tap(VK_RETURN);
  Send(keys);
  EXPECT_FALSE(completion.ListShown());
  EXPECT_EQ(memo->Text(), "alx\r\n");
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{3, 0}));

  // Escape closes the list without completing; then the keys go to the key map again.
  completion.DoCompletion(cmIdentifiers);
  ASSERT_TRUE(completion.ListShown());
  keys.Tap(VK_ESCAPE);
  Send(keys);
  EXPECT_FALSE(completion.ListShown());
  keys.Tap(VK_LEFT);
  Send(keys);
  EXPECT_EQ(memo->Text(), "alx\r\n");
  EXPECT_EQ((std::vector<int>{memo->CaretX, memo->CaretY}), (std::vector<int>{2, 0}));

  // With no list shown, every key-down stops the automatic list's delay.
  completion.ShowTimer().SetEnabled(true);
  keys.Down(VK_SHIFT).Up(VK_SHIFT);
  Send(keys);
  EXPECT_FALSE(completion.ShowTimer().Enabled());
}

}  // namespace
