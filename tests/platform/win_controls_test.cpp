/*
 * Exercises the control library against real windows: what it does is read back through Win32
 * calls such as GetWindowRect, GetPixel, GetFocus and GetObjectA, beside the objects' own
 * properties. Tests on the fixture start with a shown form holding one control that logs its
 * messages and counts its paints. The other tests build their own forms, timers, fonts, components
 * and brushes, and those that need the application object call InitApplication first. Messages are
 * sent where the result is checked at once, and posted or pumped where the message loop itself is
 * under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/forms.h"
#include "tests/support/system_colors.h"

namespace {

// Logs each message before the base class handles it, so Seen is in order of arrival. Paint fills
// only the top left 10 by 10 pixels, which lets a test tell painted pixels from untouched ones.
class TPlainControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<UINT> Seen;
  int Paints = 0;
  void WndProc(TMessage& message) override {
    Seen.push_back(message.Msg);
    TCustomControl::WndProc(message);
  }

 protected:
  std::string ClassName() const override { return "TPlainControl"; }
  void Paint() override {
    ++Paints;
    // Colours are in COLORREF order, 0x00BBGGRR, so 0x0000FF is red and reads back as RGB(255, 0,
    // 0).
    Canvas().Brush().SetColor(0x0000FF);
    Canvas().FillRect(RECT{0, 0, 10, 10});
  }
};

struct Fixture : ::testing::Test {
  void SetUp() override {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 400, 300);
    form->HandleNeeded();
    control = std::make_unique<TPlainControl>(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 20, 100, 50);
    control->HandleNeeded();
    form->Show();
    // Handles what creating and showing the windows left in the queue, so that a test starts from
    // a settled form.
    Application->ProcessMessages();
  }
  void TearDown() override {
    control.reset();
    form.reset();
  }
  std::unique_ptr<TForm> form;
  std::unique_ptr<TPlainControl> control;
};

TEST_F(Fixture, ReplacedWindowProcSeesMessagesFirstAndCanPassThemOn) {
  std::vector<UINT> hooked;
  control->Seen.clear();
  TWndMethod saved = control->WindowProc;
  // The hook calls the saved procedure, not control->WindowProc, which by now is the hook itself
  // and would recurse without end.
  control->WindowProc = [&](TMessage& m) {
    hooked.push_back(m.Msg);
    // Seen is one short while the hook runs: at the first message hooked holds 1 entry and Seen 0.
    // Equal sizes would mean that the control had handled the message already.
    EXPECT_EQ(control->Seen.size() + 1, hooked.size()) << "the control saw it first";
    saved(m);
  };
  // Sent straight to the window procedure, the key never passes TranslateMessage, so no WM_CHAR
  // follows it and the count below is exactly two.
  SendMessageA(control->Handle(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(control->Perform(WM_USER + 7), 0);
  ASSERT_EQ(hooked.size(), 2u);
  EXPECT_EQ(hooked[0], static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(control->Seen.back(), static_cast<UINT>(WM_USER + 7));
}

TEST_F(Fixture, AnchorsFollowTheParentsClientArea) {
  control->SetAnchors(akLeft | akTop | akRight | akBottom);
  int w = control->Width(), h = control->Height();
  // The client area is measured before and after, so the expected size does not depend on how
  // thick the form's frame is.
  int cw = form->ClientWidth(), ch = form->ClientHeight();
  form->SetBounds(100, 100, 500, 360);
  EXPECT_EQ(control->Left(), 10);
  EXPECT_EQ(control->Top(), 20);
  EXPECT_EQ(control->Width(), w + form->ClientWidth() - cw);
  EXPECT_EQ(control->Height(), h + form->ClientHeight() - ch);
  RECT rect;
  // The window itself is asked too: the control's own Width could be right while its window was
  // never resized.
  GetWindowRect(control->Handle(), &rect);
  EXPECT_EQ(rect.right - rect.left, control->Width());

  control->SetAnchors(akRight | akBottom);
  form->SetBounds(100, 100, 450, 330);
  EXPECT_EQ(control->Width(), w + 100);  // size kept, position moves
  // The form became 50 pixels narrower, so keeping the distance to the right side takes Left from
  // 10 to about -40.
  EXPECT_LT(control->Left(), 10);
}

// Moved to a display of 150 %: the form takes the rectangle the system suggests, its
// control is laid out for the new scale (each end of each side scaled) with its font made
// for it, and later size changes keep the scaled distances to the form's sides.
TEST_F(Fixture, AFormMovedToADisplayOfAnotherScaleLaysItsControlsOutForIt) {
  control->SetAnchors(akLeft | akTop | akRight | akBottom);
  // 110 and 70 are the control's right and bottom ends from SetUp: 10 + 100 and 20 + 50.
  const int rightGap = form->ClientWidth() - 110, bottomGap = form->ClientHeight() - 70;
  RECT suggested{50, 60, 50 + 600, 60 + 450};
  // 144 / 96 is the scale of 1.5, and the suggested 600 by 450 is the old 400 by 300 at that
  // scale. The message carries only a pointer to the rectangle; sending it keeps the local
  // variable alive until it has been handled.
  SendMessageA(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT window;
  GetWindowRect(form->Handle(), &window);
  EXPECT_TRUE(EqualRect(&window, &suggested));
  EXPECT_EQ(form->CurrentDpi(), 144);
  EXPECT_EQ(control->CurrentDpi(), 144);
  EXPECT_EQ(control->Font().PixelsPerInch(), 144);
  // 10 * 1.5 = 15, and for the top 20 * 1.5 = 30.
  EXPECT_EQ(control->Left(), 15);
  EXPECT_EQ(control->Top(), 30);
  // The anchored control follows the client area the suggested rectangle gives.
  EXPECT_NEAR(form->ClientWidth() - (control->Left() + control->Width()), rightGap * 3 / 2, 1);
  // One pixel of tolerance covers rounding: a gap of 275 scales to 412.5, which the integer
  // division cuts to 412.
  EXPECT_NEAR(form->ClientHeight() - (control->Top() + control->Height()), bottomGap * 3 / 2, 1);
  form->SetBounds(50, 60, 700, 500);
  EXPECT_NEAR(form->ClientWidth() - (control->Left() + control->Width()), rightGap * 3 / 2, 1);
  EXPECT_NEAR(form->ClientHeight() - (control->Top() + control->Height()), bottomGap * 3 / 2, 1);
}

TEST_F(Fixture, PaintDrawsThroughTheCanvasIntoTheWindow) {
  InvalidateRect(control->Handle(), nullptr, TRUE);
  // UpdateWindow sends WM_PAINT directly, without the queue, so the painting is done when it
  // returns.
  UpdateWindow(control->Handle());
  EXPECT_GE(control->Paints, 1);
  HDC dc = GetDC(control->Handle());
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
  ReleaseDC(control->Handle(), dc);
}

TEST_F(Fixture, APaintMessageWithADeviceContextPaintsIntoThatContext) {
  TBitmap bitmap;
  bitmap.SetSize(20, 20);
  bitmap.Canvas().Brush().SetColor(clWhite);
  // The white ground makes a wrong extent visible: (5, 5) lies in the control's red square, (15,
  // 15) outside it.
  bitmap.Canvas().FillRect(RECT{0, 0, 20, 20});
  const int paints = control->Paints;
  // The context travels in wParam. The control has to draw there instead of starting a paint cycle
  // on its own window.
  control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bitmap.Canvas().Handle()));
  EXPECT_EQ(control->Paints, paints + 1);
  EXPECT_EQ(GetPixel(bitmap.Canvas().Handle(), 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(bitmap.Canvas().Handle(), 15, 15), RGB(255, 255, 255));
}

TEST_F(Fixture, CanvasOutsidePaintUsesTheWindowDc) {
  control->Canvas().Brush().SetColor(0x00FF00);
  // Clear of the red square that Paint draws, so the green pixel can only come from this call.
  control->Canvas().FillRect(RECT{20, 20, 30, 30});
  HDC dc = GetDC(control->Handle());
  EXPECT_EQ(GetPixel(dc, 25, 25), RGB(0, 255, 0));
  ReleaseDC(control->Handle(), dc);
}

TEST(Form, ClosingTheMainFormEndsTheMessageLoop) {
  InitApplication();
  // The application may already have a main form; a second one would not be the form that the
  // hidden window closes.
  TCustomForm* form = Application->MainForm() ? Application->MainForm() : Application->CreateForm<TForm>();
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction& action) {
    ++closes;
    EXPECT_EQ(action, TCloseAction::caHide);
  };
  form->SetCaption("Closing");
  // Posted, not sent, so that the close is handled inside Run. If it did not end the loop, Run
  // would not return.
  PostMessageA(Application->Handle(), WM_CLOSE, 0, 0);  // the hidden window closes the main form
  Application->Run();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Application->Terminated());
}

TEST(Form, TheFocusGoesToTheActiveControlElseToTheFirstTabStopAndALeavingControlIsForgotten) {
  InitApplication();
  TForm form(nullptr);
  form.SetBounds(120, 120, 300, 200);
  form.HandleNeeded();
  // In the order placed: no tab stop, a hidden tab stop, then two tab stops.
  TPlainControl plain(&form), hidden(&form), first(&form), second(&form);
  for (TPlainControl* control : {&plain, &hidden, &first, &second}) {
    control->SetParent(&form);
    control->SetBounds(0, 0, 50, 20);
    control->HandleNeeded();
  }
  for (TPlainControl* control : {&hidden, &first, &second}) control->SetTabStop(true);
  // A hidden control cannot take the focus, so the search has to pass over both plain and hidden
  // to reach first.
  hidden.Hide();
  form.Show();
  Application->ProcessMessages();

  ::SetFocus(form.Handle());
  EXPECT_EQ(GetFocus(), first.Handle()) << "a form with no active control focuses its first tab stop";
  EXPECT_EQ(form.ActiveControl(), &first);
  second.SetFocus();
  ::SetFocus(form.Handle());
  EXPECT_EQ(GetFocus(), second.Handle()) << "the active control gets the focus back";

  // A control that is freed or placed elsewhere is the active one no more: the focus
  // goes back to the first tab stop.
  const TControl* gone = nullptr;
  {
    TPlainControl third(&form);
    third.SetParent(&form);
    third.HandleNeeded();
    // Active while the focus is elsewhere (as when the window is not the active one).
    form.SetFocusedControl(&third);
    // Kept only to compare addresses; it is not dereferenced after third is gone.
    gone = &third;
  }
  EXPECT_NE(form.ActiveControl(), gone) << "the freed control";
  // Makes second active again, so that taking it off the form leaves something to forget.
  second.SetFocus();
  second.SetParent(nullptr);
  EXPECT_NE(form.ActiveControl(), &second) << "the control taken off the form";
  ::SetFocus(form.Handle());
  EXPECT_EQ(GetFocus(), first.Handle());
  EXPECT_EQ(form.ActiveControl(), &first);

  // With no tab stop at all the form keeps the focus.
  TForm bare(nullptr);
  bare.SetBounds(140, 140, 200, 100);
  // This control never gets a tab stop, which leaves the form nothing to hand the focus to.
  TPlainControl only(&bare);
  only.SetParent(&bare);
  only.HandleNeeded();
  bare.Show();
  ::SetFocus(bare.Handle());
  EXPECT_EQ(GetFocus(), bare.Handle());
}

TEST(Timer, TicksOnTheMessageLoop) {
  InitApplication();
  TTimer timer(nullptr);
  timer.SetInterval(10);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32.
  while (ticks < 2 && GetTickCount() - start < 5000) {
    MSG msg;
    if (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  }
  EXPECT_GE(ticks, 2);
  // ticks is declared after timer and so destroyed before it; the timer is stopped while its
  // handler's counter still exists.
  timer.SetEnabled(false);
}

TEST(Font, StyleAndPitchReachTheGdiFont) {
  TFont font;
  font.SetName("Courier New");
  font.SetSize(10);
  font.SetStyle(fsBold | fsUnderline);
  font.SetPitch(TFontPitch::fpFixed);
  LOGFONTA lf{};
  ASSERT_TRUE(GetObjectA(font.Handle(), sizeof lf, &lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfUnderline);
  EXPECT_FALSE(lf.lfItalic);
  // The two low bits hold the pitch; the family is in the high bits and is masked off.
  EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
}

TEST(Font, IsMadeForTheDisplayItIsFor) {
  // The height is -size * pixelsPerInch / 72, rounded: 10 * 96 / 72 = 13.3 gives -13, and 9 * 192
  // / 72 gives -24. A negative lfHeight asks for the character height, not the cell height.
  struct Case {
    int size, pixelsPerInch, height;
  } cases[] = {{10, 96, -13}, {10, 144, -20}, {9, 192, -24}, {8, 120, -13}};
  for (const Case& c : cases) {
    TFont font;
    font.SetSize(c.size);
    font.SetPixelsPerInch(c.pixelsPerInch);
    // The handle is taken from a copy, so Assign has to carry the resolution over as well as the
    // size.
    TFont copy;
    copy.Assign(font);
    LOGFONTA lf{};
    ASSERT_TRUE(GetObjectA(copy.Handle(), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, c.height) << c.size << " points at " << c.pixelsPerInch;
    EXPECT_EQ(copy.Size(), c.size);
  }
}

// Ownership: whichever goes first, holder or owner, parent or child, each object is
// freed once. A component or control notes its own end in a shared log.
template <class Base>
struct TLogged : Base {
  TLogged(TComponent* owner, std::vector<std::string>& log, std::string name)
      : Base(owner), Log(log), Tag(std::move(name)) {}
  // Runs before the base destructor, which frees the adopted components. That is why an owner's
  // name stands before theirs in the log.
  ~TLogged() override { Log.push_back(Tag); }
  // A reference, so the log has to outlive every object that writes to it; the tests declare it
  // first.
  std::vector<std::string>& Log;
  std::string Tag;
};
using TLoggedComponent = TLogged<TComponent>;
using TLoggedControl = TLogged<TCustomControl>;

TEST(Ownership, AHeldComponentIsFreedOnceWhicheverGoesFirst) {
  for (bool holderFirst : {true, false}) {
    SCOPED_TRACE(holderFirst ? "holder first" : "owner first");
    std::vector<std::string> log;
    auto owner = std::make_unique<TLoggedComponent>(nullptr, log, "owner");
    auto held = std::make_unique<TLoggedComponent>(owner.get(), log, "held");
    // held stays with its unique_ptr and is merely listed by the owner, while adopted now belongs
    // to the owner. Both count as its components.
    TLoggedComponent* adopted = owner->Adopt(std::make_unique<TLoggedComponent>(owner.get(), log, "adopted"));
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(adopted->Owner(), owner.get());
    if (holderFirst) {
      held.reset();
      EXPECT_EQ(owner->ComponentCount(), 1) << "the freed component left its owner's list";
      owner.reset();
      EXPECT_EQ(log, (std::vector<std::string>{"held", "owner", "adopted"}));
    } else {
      owner.reset();
      EXPECT_EQ(held->Owner(), nullptr) << "the owner let go of what it does not hold";
      EXPECT_EQ(log, (std::vector<std::string>{"owner", "adopted"}));
      held.reset();
      EXPECT_EQ(log, (std::vector<std::string>{"owner", "adopted", "held"}));
    }
  }
}

TEST(Ownership, AdoptingMovesAComponentToItsNewOwner) {
  std::vector<std::string> log;
  TComponent first(nullptr), second(nullptr);
  auto component = std::make_unique<TLoggedComponent>(&first, log, "moved");
  second.Adopt(std::move(component));
  // The constructor had entered the component with first, so Adopt must take it off that list, or
  // two owners would claim it.
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.ComponentCount(), 1);
}

TEST(Ownership, AChildControlIsFreedOnceBeforeOrAfterItsParent) {
  InitApplication();
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst ? "child first" : "parent first");
    std::vector<std::string> log;
    auto parent = std::make_unique<TForm>(nullptr);
    parent->SetBounds(0, 0, 200, 100);
    auto child = std::make_unique<TLoggedControl>(parent.get(), log, "child");
    child->SetParent(parent.get());
    child->SetBounds(0, 0, 50, 50);
    // Both window handles are noted now, so that IsWindow can still be asked about them once the
    // objects are gone.
    HWND parentWindow = parent->Handle(), childWindow = child->Handle();
    if (childFirst) {
      child.reset();
      EXPECT_EQ(parent->ControlCount(), 0);
      EXPECT_FALSE(IsWindow(childWindow));
      parent.reset();
    } else {
      parent.reset();
      EXPECT_EQ(child->Parent(), nullptr);
      EXPECT_EQ(child->Owner(), nullptr);
      EXPECT_FALSE(IsWindow(childWindow)) << "the child's window went with its parent's";
      // The child object outlives its window and must drop the dead handle, or its own destructor
      // would work on a window that no longer exists.
      EXPECT_FALSE(child->HandleAllocated());
      child.reset();
    }
    EXPECT_FALSE(IsWindow(parentWindow));
    EXPECT_EQ(log, std::vector<std::string>{"child"});
  }
}

// A theme change: the system colours change and every top-level window hears
// WM_SYSCOLORCHANGE. The form passes it on to all its controls; brushes and pens made from
// system colours follow the new values.
class TColorListener : public TWinControl {
 public:
  using TWinControl::TWinControl;
  int Notified = 0;
  void WndProc(TMessage& message) override {
    // Counts the library's own CM_ message, not the WM_SYSCOLORCHANGE sent to the form, so a count
    // shows that the form passed the change on.
    if (message.Msg == CM_SYSCOLORCHANGE) ++Notified;
    TWinControl::WndProc(message);
  }

 protected:
  std::string ClassName() const override { return "TColorListener"; }
};

TEST(SystemColors, TheFormPassesTheChangeOnToEveryControlItHolds) {
  InitApplication();
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  // Neither has an owner, so the change can reach them only through the parent links.
  TColorListener child(nullptr), grandchild(nullptr);
  child.SetParent(&form);
  child.SetBounds(0, 0, 100, 100);
  grandchild.SetParent(&child);
  grandchild.SetBounds(0, 0, 50, 50);
  grandchild.HandleNeeded();
  SendMessageA(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(child.Notified, 1);
  EXPECT_EQ(grandchild.Notified, 1);
  grandchild.SetParent(nullptr);
  child.SetParent(nullptr);
}

TEST(SystemColors, BrushesAndPensOfSystemColoursFollowTheSystem) {
  TBrush face, plain;
  TPen facePen;
  face.SetColor(clBtnFace);
  plain.SetColor(0x123456);
  facePen.SetColor(clBtnFace);
  const HBRUSH plainBefore = plain.Handle();
  // Called for its effect: the GDI objects must exist in the old colour before the change, or
  // there would be nothing stale to replace.
  face.Handle();
  facePen.Handle();
  // Flips one bit in each channel, so the new colour differs from any current one: 0xF0F0F0
  // becomes 0xB0B0B0.
  const COLORREF changed = GetSysColor(COLOR_BTNFACE) ^ 0x00404040;
  SystemColorChange change(COLOR_BTNFACE, changed);
  ASSERT_EQ(GetSysColor(COLOR_BTNFACE), changed);
  LOGBRUSH brush{};
  ASSERT_TRUE(GetObjectA(face.Handle(), sizeof brush, &brush));
  EXPECT_EQ(brush.lbColor, changed);
  LOGPEN pen{};
  ASSERT_TRUE(GetObjectA(facePen.Handle(), sizeof pen, &pen));
  EXPECT_EQ(pen.lopnColor, changed);
  EXPECT_EQ(plain.Handle(), plainBefore) << "a plain colour keeps its handle";

  // And on a canvas that had the old brush selected: the new colour reaches the pixels.
  TBitmap bitmap;
  bitmap.SetSize(4, 4);
  bitmap.Canvas().Brush().SetColor(clBtnFace);
  bitmap.Canvas().FillRect(RECT{0, 0, 4, 4});
  {
    SystemColorChange again(COLOR_BTNFACE, changed ^ 0x00202020);
    // No SetColor comes between the two fills, so the canvas itself has to replace the brush it
    // still has selected.
    bitmap.Canvas().FillRect(RECT{0, 0, 4, 4});
    EXPECT_EQ(GetPixel(bitmap.Canvas().Handle(), 1, 1), changed ^ 0x00202020);
  }
}

}  // namespace
