// The application object at the window boundary: an exception raised while a message
// is handled reaches Application->HandleException, and the window and the program go on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/scope_guard.h"
#include "platform/sysutils.h"
#include "tests/support/failing_allocator.h"

namespace {

// Both numbers lie above WM_USER, the range a window class may use for itself, so they do not
// collide with system messages such as WM_PAINT.
constexpr UINT WM_THROW = WM_USER + 1;
constexpr UINT WM_PING = WM_USER + 2;

// A control that raises whatever Raise raises on WM_THROW, and from Paint when asked.
class TThrowingControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Called without a check for an empty function, so a test assigns it before it sends WM_THROW.
  std::function<void()> Raise;
  bool ThrowInPaint = false;
  int Pings = 0;
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_THROW) Raise();
    if (message.Msg == WM_PING) {
      ++Pings;
      // A result other than 0 tells a handled ping apart from a message cut short by an exception,
      // for which the tests expect 0.
      message.Result = 42;
      return;
    }
    TCustomControl::WndProc(message);
  }

 protected:
  std::string ClassName() const override { return "TThrowingControl"; }
  void Paint() override {
    if (ThrowInPaint) throw Exception("paint failed");
  }
};

// One call of OnException. The text is copied because what() points into an exception that does
// not outlive its handling; Sender is kept only to compare addresses.
struct Seen {
  TObject* Sender;
  std::string Message;
};

struct ExceptionFixture : ::testing::Test {
  void SetUp() override {
    InitApplication();
    Application->OnException = [this](TObject* sender, const std::exception& e) {
      seen.push_back({sender, e.what()});
    };
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(50, 50, 300, 200);
    control = std::make_unique<TThrowingControl>(form.get());
    control->SetParent(form.get());
    control->SetBounds(0, 0, 100, 80);
    form->Show();
    control->HandleNeeded();
    Application->ProcessMessages();
  }
  void TearDown() override {
    Application->OnException = nullptr;
    control.reset();
    form.reset();
  }
  std::vector<Seen> seen;
  std::unique_ptr<TForm> form;
  std::unique_ptr<TThrowingControl> control;
  // Raises in the control with no handler set: the box shows Message, the window goes on.
  void ExpectBoxWith(const std::function<void()>& raise, const std::string& message);
};

TEST_F(ExceptionFixture, AnExceptionInAWindowProcedureReachesTheApplicationAndTheWindowGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const Case cases[] = {
      {"platform exception", [] { throw EInvalidOperation("Redo not yet implemented"); },
       "Redo not yet implemented"},
      // Out of memory: the platform's error, in words.
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
      {"array too long", [] { throw std::bad_array_new_length(); }, "Out of memory"},
      // The library's own texts are type names or internal details: a sentence instead.
      {"standard exception", [] { throw std::logic_error("a standard error"); }, SInternalError},
      {"library exception", [] { (void)std::vector<int>().at(3); }, SInternalError},
      {"standard exception without a text", [] { throw std::exception(); }, SInternalError},
      {"unknown exception", [] { throw 42; }, "Unknown exception"},
      // The silent abort reaches no handler and shows nothing.
      {"silent abort", [] { throw EAbort(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    control->Raise = c.raise;
    HWND window = control->Handle();
    // Sent: the system calls the window procedure from its own frames.
    EXPECT_EQ(SendMessageA(window, WM_THROW, 0, 0), 0);
    // Posted: through the message loop's dispatch.
    PostMessageA(window, WM_THROW, 0, 0);
    Application->ProcessMessages();
    ASSERT_EQ(seen.size(), c.message ? 2u : 0u);
    for (const Seen& s : seen) {
      EXPECT_EQ(s.Sender, control.get());
      EXPECT_EQ(s.Message, c.message);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_PING, 0, 0), 42) << "the window still handles its messages";
  }
  EXPECT_EQ(control->Pings, static_cast<int>(std::size(cases)));
}

TEST_F(ExceptionFixture, AFailingPaintStillEndsThePaintCycle) {
  control->ThrowInPaint = true;
  HWND window = control->Handle();
  InvalidateRect(window, nullptr, FALSE);
  // Sends WM_PAINT straight to the window procedure, without the message loop, so the exception
  // has been reported by the time this returns.
  UpdateWindow(window);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Message, "paint failed");
  // An update region left behind would make the system ask for WM_PAINT again and again, with a
  // new failure each time.
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "EndPaint validated the window";
  control->ThrowInPaint = false;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  // Still the one report from the first paint: the second raised nothing.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ExceptionFixture, AnExceptionInATimerEventReachesTheApplication) {
  TTimer timer(nullptr);
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    throw Exception("tick failed");
  };
  const DWORD start = GetTickCount();
  // Stops after two ticks or five seconds. The unsigned difference stays right when the tick count
  // wraps: from 0xFFFFFFF0 to 0x10 it gives 32.
  while (ticks < 2 && GetTickCount() - start < 5000) {
    Application->ProcessMessages();
    Sleep(5);
  }
  // OnTimer holds ticks by reference, so the timer is stopped before the test's locals go.
  timer.SetEnabled(false);
  ASSERT_GE(seen.size(), 2u) << "the timer kept ticking after the first failure";
  EXPECT_EQ(seen[0].Sender, &timer);
  EXPECT_EQ(seen[0].Message, "tick failed");
}

TEST_F(ExceptionFixture, AFailingCloseOfTheApplicationWindowReachesTheApplication) {
  TCustomForm* main = Application->MainForm() ? Application->MainForm() : Application->CreateForm<TForm>();
  TCloseEvent saved = main->OnClose;
  // The main form outlives this test, and the guard restores its OnClose even when the ASSERT
  // below returns early.
  auto restore = Finally([&] { main->OnClose = saved; });
  main->OnClose = [](TObject*, TCloseAction&) { throw Exception("close failed"); };
  SendMessageA(Application->Handle(), WM_CLOSE, 0, 0);
  ASSERT_EQ(seen.size(), 1u);
  // The exception comes from the form's OnClose, but the message went to the application's own
  // window, so Application is the sender.
  EXPECT_EQ(seen[0].Sender, Application);
  EXPECT_EQ(seen[0].Message, "close failed");
}

// The box the user sees when no OnException handler is set: the message, the title as
// caption, the error icon. Another thread reads it and presses OK.
TEST_F(ExceptionFixture, AnAllocationThatFailsReachesTheApplicationAsThePlatformsOutOfMemoryError) {
  control->Raise = [] { throw std::bad_alloc(); };
  const std::exception* received = nullptr;
  Application->OnException = [&](TObject*, const std::exception& e) { received = &e; };
  SendMessageA(control->Handle(), WM_THROW, 0, 0);
  ASSERT_NE(received, nullptr);
  EXPECT_NE(dynamic_cast<const EOutOfMemory*>(received), nullptr);
}

// The box the user sees when no OnException handler is set: the message in words, the
// title as caption, the error icon; the window goes on. Another thread reads it and
// presses OK.
TEST_F(ExceptionFixture, WithoutAHandlerTheMessageIsShownInABoxCaptionedWithTheTitle) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { throw Exception("Redo not yet implemented"); }, "Redo not yet implemented"},
      {[] { throw std::bad_alloc(); }, "Out of memory"},
      {[] { (void)std::string().substr(5); }, SInternalError},
      // The heap fails again while the box is made: it still shows, captioned.
      {[] {
         failing_allocator::FailAt(1);
         throw std::bad_alloc();
       },
       "Out of memory"},
  };
  for (const auto& [raise, message] : cases) {
    SCOPED_TRACE(message);
    ExpectBoxWith(raise, message);
    failing_allocator::Disarm();
  }
}

// At the memory limit the window under a box fails to paint while the box is shown (the
// same want of memory): one box, not a box over the box.
TEST_F(ExceptionFixture, AFailureWhileTheBoxIsShownShowsNoSecondBox) {
  Application->OnException = nullptr;
  const std::string savedTitle = Application->Title();
  auto restore = Finally([&] { Application->SetTitle(savedTitle); });
  Application->SetTitle("One box test");
  const HWND window = control->Handle();
  std::atomic<int> boxes{0};
  std::atomic<bool> done{false};
  const auto countBoxes = [] {
    int count = 0;
    for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", "One box test"); box;
         box = FindWindowExA(nullptr, box, "#32770", "One box test"))
      ++count;
    return count;
  };
  std::thread closer([&] {
    for (int i = 0; i < 500 && !done; ++i) {
      if (FindWindowA("#32770", "One box test")) {
        // Handled in the box's message loop: the control fails again, and so does its paint.
        PostMessageA(window, WM_THROW, 0, 0);
        InvalidateRect(window, nullptr, FALSE);
        Sleep(300);
        boxes = countBoxes();
        // Every box is closed, however many there are.
        for (int round = 0; round < 50; ++round) {
          HWND box = FindWindowA("#32770", "One box test");
          if (!box) break;
          PostMessageA(box, WM_COMMAND, IDOK, 0);
          Sleep(50);
        }
        done = true;
        break;
      }
      Sleep(10);
    }
  });
  control->Raise = [] { throw std::bad_alloc(); };
  control->ThrowInPaint = true;
  SendMessageA(window, WM_THROW, 0, 0);
  closer.join();
  control->ThrowInPaint = false;
  ASSERT_TRUE(done) << "no message box appeared";
  EXPECT_EQ(boxes, 1);
  Application->ProcessMessages();
  EXPECT_EQ(countBoxes(), 0) << "a failure held back while the box was shown does not come after it";
}

void ExceptionFixture::ExpectBoxWith(const std::function<void()>& raise, const std::string& message) {
  Application->OnException = nullptr;
  const std::string savedTitle = Application->Title();
  auto restore = Finally([&] { Application->SetTitle(savedTitle); });
  Application->SetTitle("Exception box test");
  std::atomic<bool> found{false};
  std::string text;
  bool hasIcon = false;
  std::thread closer([&] {
    for (int i = 0; i < 500 && !found; ++i) {
      if (HWND box = FindWindowA("#32770", "Exception box test")) {
        char buffer[256] = "";
        // The static control with the message text.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          char cls[32] = "";
          GetClassNameA(child, cls, sizeof cls);
          if (std::string(cls) != "Static") continue;
          if (GetWindowLongA(child, GWL_STYLE) & SS_ICON) {
            hasIcon = true;
          } else if (GetWindowTextA(child, buffer, sizeof buffer) > 0) {
            text = buffer;
          }
        }
        // The box may be found before its text is in place: look again.
        if (text.empty()) {
          Sleep(10);
          continue;
        }
        found = true;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        break;
      }
      Sleep(10);
    }
  });
  control->Raise = raise;
  SendMessageA(control->Handle(), WM_THROW, 0, 0);
  closer.join();
  ASSERT_TRUE(found) << "no message box appeared";
  EXPECT_EQ(text, message);
  EXPECT_TRUE(hasIcon);
  EXPECT_EQ(SendMessageA(control->Handle(), WM_PING, 0, 0), 42);
}

TEST(Application, TitleDefaultsToTheProgramName) {
  InitApplication();
  EXPECT_EQ(Application->Title(), "platform_win_test");
}

}  // namespace
