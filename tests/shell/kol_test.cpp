/*
 * Checks the command line splitter, the integer conversions, the application window with its
 * message loop, and the control tree. The splitter is fed fixed texts first and the real process
 * command line after that. KolRun takes the application pointer by reference and leaves it null,
 * so a test that needs the window handle afterwards reads it before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kol.h"

namespace {

TEST(KolParamStr, TakesBlankSeparatedWordsWithQuotesGroupingBlanks) {
  struct Case {
    std::string commandLine;
    int index;
    std::string expected;
  };
  // Index 0 is the program itself. Quotes group blanks and are dropped, so "a b" c gives a b at 1
  // and c at 2. An unclosed quote runs to the end of the line, and an index past the last word
  // gives the empty text, just as an empty quoted word does.
  const std::vector<Case> cases = {
      {"prog.exe /ih", 1, "/ih"},
      {"\"C:\\Program Files\\prog.exe\" /ih", 0, "C:\\Program Files\\prog.exe"},
      {"\"C:\\Program Files\\prog.exe\" /ih", 1, "/ih"},
      {"prog.exe \"/ih\"", 1, "/ih"},
      {"prog.exe   \t /ih   rest", 1, "/ih"},
      {"prog.exe /ih rest", 2, "rest"},
      {"prog.exe \"a b\" c", 1, "a b"},
      {"prog.exe \"a b\" c", 2, "c"},
      {"prog.exe /IH", 1, "/IH"},
      {"prog.exe", 1, ""},
      {"prog.exe ", 1, ""},
      {"prog.exe \"\"", 1, ""},
      {"prog.exe \"/ih", 1, "/ih"},
      {"", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KolParamStr(c.commandLine, c.index), c.expected) << c.commandLine << " [" << c.index << "]";
}

TEST(KolParamStr, ReadsTheProcessCommandLine) {
  EXPECT_EQ(KolParamStr(0), KolParamStr(GetCommandLineA(), 0));
  EXPECT_NE(KolParamStr(0).find(".exe"), std::string::npos);
}

TEST(KolConversions, IntegersToDecimalTextAndBack) {
  EXPECT_EQ(KolInt2Str(0), "0");
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
  // literal of its own.
  EXPECT_EQ(KolInt2Str(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(KolInt2Str(17), "17");
  EXPECT_EQ(KolStr2Int("2147483647"), 2147483647);
  EXPECT_EQ(KolStr2Int("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(KolStr2Int("+0012"), 12);
  // Only one sign is taken; the second is not a digit, so no number is read.
  EXPECT_EQ(KolStr2Int("--1"), 0);
}

TEST(KolApplication, IsAHiddenWindowOfClassAppThatWmCloseTerminates) {
  auto app = std::make_unique<TKolApplication>();
  ASSERT_NE(app->Handle(), nullptr);
  char name[16] = {};
  GetClassNameA(app->Handle(), name, sizeof name);
  EXPECT_STREQ(name, "App");
  EXPECT_EQ(GetWindowTextLengthA(app->Handle()), 0);
  EXPECT_FALSE(IsWindowVisible(app->Handle()));
  app->AddExStyle(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME);
  EXPECT_EQ(app->ExStyle() & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME),
            static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME));

  EXPECT_FALSE(app->Terminated());
  SendMessageA(app->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(app->Terminated());
  // Read now, since KolRun destroys the application and its window.
  HWND window = app->Handle();
  KolRun(app);
  EXPECT_EQ(app, nullptr);
  EXPECT_FALSE(IsWindow(window));
}

TEST(KolRun, HandlesWhatIsWaitingAndReturnsWhenNothingCanTerminateIt) {
  auto app = std::make_unique<TKolApplication>();
  PostMessageA(app->Handle(), WM_NULL, 0, 0);
  KolRun(app);
  EXPECT_EQ(app, nullptr);
  MSG msg;
  // Looks at the thread's whole queue without removing anything: neither the posted WM_NULL nor a
  // WM_QUIT may remain, as a WM_QUIT would end the next message loop in this process.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(KolControl, CarriesAControlAndCanBeHidden) {
  // Declared before the label so that it is destroyed after the child that points to it.
  TKolControl parent(nullptr, "Form");
  TKolControl label(&parent, "");
  EXPECT_EQ(label.Parent(), &parent);
  EXPECT_EQ(parent.Caption(), "Form");
  EXPECT_EQ(label.Control, nullptr);
  EXPECT_TRUE(label.Visible());
  label.Hide();
  EXPECT_FALSE(label.Visible());
}

}  // namespace
