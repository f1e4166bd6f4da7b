// The popup menu: shown by the system, tracked with real keys, the picked item's click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/menus.h"

namespace {

// Keys for the menu, sent from a timer once the menu's own loop runs.
std::vector<WORD> pendingKeys;
void CALLBACK SendMenuKeys(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  for (WORD key : pendingKeys) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
  }
}
// Ends a menu that the keys did not close, so that a failing test does not hang.
void CALLBACK EndStuckMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  EndMenu();
}

struct PopupMenuTest : ::testing::Test {
  void SetUp() override {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    SetForegroundWindow(form->Handle());
    Application->ProcessMessages();
    menu.PopupComponent = form.get();
    menu.Add("One", [this](TObject* sender) { clicks.push_back("One"), senders.push_back(sender); });
    menu.Add("-");
    menu.Add("Two", [this](TObject* sender) { clicks.push_back("Two"), senders.push_back(sender); });
  }
  void PopupWithKeys(std::vector<WORD> keys) {
    pendingKeys = std::move(keys);
    SetTimer(nullptr, 0, 100, SendMenuKeys);
    const UINT_PTR guard = SetTimer(nullptr, 0, 3000, EndStuckMenu);
    menu.Popup(150, 150);
    KillTimer(nullptr, guard);
  }
  std::unique_ptr<TForm> form;
  TPopupMenu menu{nullptr};
  std::vector<std::string> clicks;
  std::vector<TObject*> senders;
};

TEST_F(PopupMenuTest, PickedItemClicksAfterTheMenuClosesAndEscapePicksNothing) {
  ASSERT_EQ(menu.Count(), 3);
  PopupWithKeys({VK_DOWN, VK_DOWN, VK_RETURN});  // the separator is skipped
  EXPECT_EQ(clicks, std::vector<std::string>{"Two"});
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &menu.Items(2));

  clicks.clear();
  PopupWithKeys({VK_ESCAPE});
  EXPECT_TRUE(clicks.empty());

  // Return on the grayed first item picks nothing; Escape then closes the menu.
  menu.Items(0).Enabled = false;
  PopupWithKeys({VK_HOME, VK_RETURN, VK_ESCAPE});
  EXPECT_TRUE(clicks.empty()) << "a grayed item never clicks";
}

}  // namespace
