/*
 * Checks what a form element makes of its settings at Init, and how Start and the close handling
 * end the message loop or the process. NewForm returns an element that is configured but not
 * initialised, so a test can still change settings before Init and connect handlers before Start.
 * The loop tests report through stderr: handlers print bracketed marks, and an anchored pattern
 * fixes which marks appear and in what order. ShownWindow hands the window to the timer callback,
 * whose parameters have no room for it.
 */
#include <memory>
#include <string>

#include "elements/simple_form.h"
#include "own_process.h"

namespace {

// A null parent makes this the schema's own form, whose carrier has no parent either. The
// application object exists once this returns, even without Init.
std::unique_ptr<TZinvoSimpleForm> NewForm(int width, int height) {
  ShareInitialization();
  WinVCLInitialization();
  auto form = std::make_unique<TZinvoSimpleForm>(nullptr);
  form->Width = width;
  form->Height = height;
  form->Visible = form->Enabled = true;
  form->Caption = "Caption text";
  form->FormColor = clBtnFace;
  return form;
}

// Ends the message loop, telling whether the loop had shown the window.
HWND ShownWindow = nullptr;
void CALLBACK EndLoopOnceShown(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed, so this comes first to keep the callback to a single run.
  KillTimer(nullptr, id);
  if (IsWindowVisible(ShownWindow)) std::fputs("[shown]", stderr);
  // This only queues the quit request; the loop ends when it fetches it.
  PostQuitMessage(0);
}

RECT WindowRect(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect;
}

TEST(SimpleForm, InitLeavesTheFormHiddenCentredAtItsSizeWithCaptionAndNameForm1) {
  IN_OWN_PROCESS([] {
    auto form = NewForm(534, 412);
    // Init has to override this position. On a 1920 by 1080 screen the window belongs at (1920 -
    // 534) / 2 = 693 and (1080 - 412) / 2 = 334, not at 40 and 70.
    form->Left = 40;
    form->Top = 70;
    form->Init();
    HWND window = form->Form->Handle();
    CheckEq(form->WindowHandle, window, "WindowHandle");
    Check(form->Carrier->Control == form->Form, "the carrier holds the form");
    Check(Application->MainForm() == form->Form, "the form is the main form");
    Check(!IsWindowVisible(window), "hidden");
    CheckCentredWindow(window, 534, 412, "Caption text");
    CheckEq(form->Form->Name(), std::string("Form1"), "name");
    int index = ControlList->IndexOf("Form1");
    Check(index >= 0 && ControlList->Objects(index) == form->Form, "registered as Form1");
    CheckEq(form->Form->Color(), clBtnFace, "colour");
    Check(form->Form->TabStop(), "tab stop");
    Check(form->Carrier->Caption() == "Form", "carrier caption");

    // The next unnamed form counts on; a given name is used as it is.
    auto second = NewForm(100, 100);
    second->Init();
    CheckEq(second->Form->Name(), std::string("Form2"), "second name");
    auto named = NewForm(100, 100);
    named->Name = "Main";
    named->Init();
    CheckEq(named->Form->Name(), std::string("Main"), "given name");
    Check(ControlList->IndexOf("Main") >= 0, "registered under the given name");
  });
}

TEST(SimpleForm, CentringTruncatesTowardZero) {
  IN_OWN_PROCESS([] {
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // One pixel more than the screen, and an odd difference: the halves are cut toward 0.
    auto form = NewForm(screenW - 101, screenH + 1);
    form->Init();
    RECT rect = WindowRect(form->Form->Handle());
    // The difference is 101, and 101 / 2 gives 50.
    CheckEq(rect.left, 50, "left");
    // The difference is -1, and integer division gives 0 where rounding down would give -1.
    CheckEq(rect.top, 0, "top (-0.5 truncated)");
    CheckEq(form->Form->Top(), 0, "Top");
  });
}

TEST(SimpleForm, TheApplicationObjectOfTheWindowLibraryIsMadeOnceWithItsStyles) {
  IN_OWN_PROCESS([] {
    auto form = NewForm(200, 100);
    Check(KolApplication != nullptr, "made by the first form element");
    TKolApplication* app = KolApplication.get();
    char name[16] = {};
    GetClassNameA(app->Handle(), name, sizeof name);
    CheckEq(std::string(name), std::string("App"), "class");
    // The mask leaves out other extended style bits, which may be set without failing the check.
    CheckEq(app->ExStyle() & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME),
            static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME), "extended styles");
    // The label is tested for null in both checks, because a failed check does not end the body.
    Check(app->Label && !app->Label->Visible() && app->Label->Caption().empty(), "hidden label child");
    Check(app->Label && app->Label->Parent() == app, "label is the application object's child");
    auto second = NewForm(200, 100);
    Check(KolApplication.get() == app, "made only once");
    Check(form->Carrier->Parent() == nullptr, "the schema's form has no parent carrier");
  });
}

TEST(SimpleForm, StartSwitchesDispatchOnRunsTheInitListFiresOnStartAndRunsTheLoop) {
  IN_OWN_PROCESS_PRINTING("^\\[init on\\]\\[onStart\\]\\[shown\\]$", [] {
    auto form = NewForm(300, 200);
    form->Init();
    // Being static, the probe can be used by a lambda without captures and is still there when the
    // init list runs inside Start.
    static TElementPoint probe;
    probe.Handler = [](TData&, uint16_t) { std::fputs("[init on]", stderr); };
    AddInitProc([] { FireNull(probe); });
    form->onStart.Handler = [](TData&, uint16_t) { std::fputs("[onStart]", stderr); };
    ShownWindow = form->Form->Handle();
    // A timer without a window is delivered by the message loop, so the callback cannot run before
    // Start has entered it. Init leaves the form hidden, so the [shown] mark proves that Start
    // showed it.
    SetTimer(nullptr, 0, 10, EndLoopOnceShown);
    form->Start();
  });
}

TEST(SimpleForm, ClosingFiresOnCloseOnceAndEndsTheProcessWithExitCode0) {
  IN_OWN_PROCESS_PRINTING("^\\[onClose\\]$", [] {
    auto form = NewForm(300, 200);
    form->Init();
    form->onClose.Handler = [](TData& data, uint16_t) {
      std::fputs(data.DataKind == dkNull ? "[onClose]" : "[onClose with a value]", stderr);
    };
    // The system's close command, as Alt+F4 or the caption's close button give it.
    PostMessageA(form->Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    form->Start();
    // Reached only if closing failed to end the process inside Start. The mark and exit code 1
    // then fail the test, where a plain return would end in exit code 0.
    std::fputs("[the loop returned]", stderr);
    std::exit(1);
  });
}

TEST(SimpleForm, NonzeroCloseVetoSuppressesOnCloseKeepsDispatchOnAndTheLoopEnds) {
  IN_OWN_PROCESS_PRINTING("^\\[dispatch on\\]\\[CloseCount 1\\]$", [] {
    auto form = NewForm(300, 200);
    form->Init();
    // The veto arrives as a string, so it has to be read as a number to count as nonzero.
    form->closeVeto.Handler = [](TData& data, uint16_t) { MakeStr(data, "3"); };
    form->onClose.Handler = [](TData&, uint16_t) { std::fputs("[onClose]", stderr); };
    PostMessageA(form->Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    form->Start();
    // Fired after Start has returned, so its mark shows that dispatch outlived the loop.
    TElementPoint probe{[](TData&, uint16_t) { std::fputs("[dispatch on]", stderr); }, 0};
    FireNull(probe);
    std::fprintf(stderr, "[CloseCount %d]", CloseCount);
  });
}

TEST(SimpleForm, ZeroCloseVetoClosesAsUsual) {
  IN_OWN_PROCESS_PRINTING("^\\[onClose\\]$", [] {
    auto form = NewForm(300, 200);
    form->Init();
    form->closeVeto.Handler = [](TData& data, uint16_t) { MakeInt(data, 0); };
    form->onClose.Handler = [](TData&, uint16_t) { std::fputs("[onClose]", stderr); };
    // WM_CLOSE is posted directly here, so the veto is also covered without the system command in
    // front of it. Posting leaves it waiting in the queue until Start runs the loop.
    PostMessageA(form->Form->Handle(), WM_CLOSE, 0, 0);
    form->Start();
    std::exit(1);
  });
}

}  // namespace
