/*
 * Puts a minimal windowed element on a real host window and checks how TWinVCL applies settings
 * and routes window messages. TTestElement makes a TRecordingControl and leaves the rest to
 * TWinVCL::Init. The control and the handlers set by ConnectPoints write to the same Log, so one
 * list shows who saw a message and in which order. The fixture configures the element but leaves
 * Init to the test, because settings have to be in place before it. Handlers fire only while
 * dispatch is on, so the usual order is Init, ConnectPoints, EnableDispatch, then the message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/win_vcl.h"
#include "platform/forms.h"

namespace {

// Shared by the control and the point handlers, and it keeps growing, so it is cleared before a
// step whose entries are compared.
std::vector<std::string> Log;

// Doubles as the filter for the log: a message without a name here gives an empty string and is
// not recorded. WM_MBUTTONDOWN is named although no point fires for it, so the table can show that
// it still reaches the control.
std::string MessageName(UINT msg) {
  switch (msg) {
    case WM_SIZE: return "WM_SIZE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_PAINT: return "WM_PAINT";
    case WM_SETCURSOR: return "WM_SETCURSOR";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_CHAR: return "WM_CHAR";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_RBUTTONUP: return "WM_RBUTTONUP";
    case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    case WM_MOUSEHOVER: return "WM_MOUSEHOVER";
    case WM_MOUSELEAVE: return "WM_MOUSELEAVE";
    default: return "";
  }
}

// A control that logs the listed messages as it handles them.
class TRecordingControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void WndProc(TMessage& message) override {
    std::string name = MessageName(message.Msg);
    // The entry is written before the base class handles the message, so messages sent during that
    // handling are listed after it.
    if (!name.empty()) Log.push_back("control " + name);
    TCustomControl::WndProc(message);
  }

 protected:
  std::string ClassName() const override { return "TRecordingControl"; }
};

// A windowed element as a subclass makes one: its own carrier, then its control, then Init.
class TTestElement : public TWinVCL {
 public:
  explicit TTestElement(TKolControl* parent) : TWinVCL(std::make_unique<TKolControl>(parent, ""), parent) {
    // Without a parent, or with one whose control is not windowed, this stays null and Init leaves
    // the control unparented. A test can still assign it before Init.
    ParentControl = parent ? dynamic_cast<TWinControl*>(parent->Control) : nullptr;
  }
  void Init() override {
    Box = std::make_unique<TRecordingControl>(nullptr);
    Box->SetName(ControlName);
    if (ParentControl) Box->SetParent(ParentControl);
    // Control, the carrier and WindowHandle are filled in before TWinVCL::Init, which applies
    // bounds, font, anchors and the rest to the control it finds there.
    Control = Box.get();
    Carrier->Control = Box.get();
    WindowHandle = Box->Handle();
    TWinVCL::Init();
  }
  TWinControl* ParentControl = nullptr;
  std::string ControlName;
  // Owned here, so the control is normally destroyed before the TWinVCL part of the element. One
  // test moves it out to make it live longer.
  std::unique_ptr<TRecordingControl> Box;
};

// Strings are quoted so that they cannot be mistaken for numbers: the integer 75 becomes 75, the
// string k becomes 'k'. Kinds other than integer and string are shown as null.
std::string ValueText(const TData& data) {
  switch (data.DataKind) {
    case dkInteger: return std::to_string(data.IntValue);
    case dkString: return "'" + data.StrValue + "'";
    default: return "null";
  }
}

struct Element : ::testing::Test {
  void SetUp() override {
    WinVCLInitialization();
    host = std::make_unique<TForm>(nullptr);
    host->SetBounds(50, 50, 400, 300);
    host->HandleNeeded();
    host->Show();
    // Set before the element is constructed, because the constructor takes its parent control from
    // this carrier.
    hostCarrier.Control = host.get();
    element = std::make_unique<TTestElement>(&hostCarrier);
    element->Left = 10;
    element->Top = 20;
    element->Width = 100;
    element->Height = 60;
    element->Visible = true;
    element->Enabled = true;
    // The control list is shared by the whole process, so a running number keeps the registered
    // names apart from test to test.
    element->ControlName = "Box" + std::to_string(++boxes);
    Log.clear();
  }
  void TearDown() override {
    // Dispatch is switched off first, so messages sent while the windows are destroyed do not fire
    // handlers. The init procedures then run while the element and the host still exist.
    DisableDispatch();
    RunInitProcs();
    // The element's control sits on the host, so it is freed before the host.
    element.reset();
    host.reset();
  }
  // Connects every event point of the element to the log.
  void ConnectPoints() {
    struct Named {
      TElementPoint& point;
      const char* name;
    };
    // Named holds a reference, so the copy in n still connects the element's own point.
    for (Named n : {Named{element->onKeyDown, "onKeyDown"},
                    {element->onKeyUp, "onKeyUp"},
                    {element->onChar, "onChar"},
                    {element->onMouseDown, "onMouseDown"},
                    {element->onMouseUp, "onMouseUp"},
                    {element->onMouseWheel, "onMouseWheel"},
                    {element->onSetFocus, "onSetFocus"},
                    {element->onMouseEnter, "onMouseEnter"},
                    {element->onMouseLeave, "onMouseLeave"},
                    {element->onKillFocus, "onKillFocus"},
                    {element->onDblClick, "onDblClick"},
                    {element->onSize, "onSize"},
                    {element->onPaint, "onPaint"}}) {
      std::string name = n.name;
      n.point.Handler = [name](TData& data, uint16_t) { Log.push_back(name + " " + ValueText(data)); };
    }
    // Drops what the control logged during Init, which has to have run already.
    Log.clear();
  }
  // Valid only after Init, since Box is null until then.
  HWND Window() { return element->Box->Handle(); }
  // A new host and element, for tables of cases.
  void Renew() {
    // An element is initialised once, so a table of cases needs a fresh one per case. The
    // framework's own TearDown later frees the last one.
    TearDown();
    SetUp();
  }
  // Drops the focus messages from the log: the desktop is shared with other programs,
  // which may take the focus or give it back at any moment.
  static void WithoutFocusTraffic() {
    // Takes out both the control's entry and the point's entry, so the remaining list can still be
    // compared exactly.
    std::erase_if(Log, [](const std::string& entry) {
      return entry.ends_with("WM_SETFOCUS") || entry.ends_with("WM_KILLFOCUS") ||
             entry == "onSetFocus null" || entry == "onKillFocus null";
    });
  }

  std::unique_ptr<TForm> host;
  // Lives on through Renew, while SetUp points it at the new host.
  TKolControl hostCarrier{nullptr, "Form"};
  std::unique_ptr<TTestElement> element;
  static int boxes;
};
int Element::boxes = 0;

TEST_F(Element, ConstructorLetsTheCarrierHoldTheParentsControlAndAddsAnInitProc) {
  EXPECT_EQ(element->Carrier->Control, host.get());
  EXPECT_EQ(element->Carrier->Parent(), &hostCarrier);
  element->Init();
  EXPECT_EQ(element->Carrier->Control, element->Box.get());
  EXPECT_EQ(element->WindowHandle, Window());
}

TEST_F(Element, HookFiresEachListedMessageBeforeTheControlAndPassesItOn) {
  element->Init();
  ConnectPoints();
  EnableDispatch();
  struct Case {
    UINT msg;
    WPARAM wParam;
    std::vector<std::string> expected;
  };
  // Numbers in the expected entries come from wParam. Left button with Shift is 1 + 4 = 5, and
  // Control alone is 8. A wheel message carries the delta in the high word as a signed value and
  // the keys in the low word: Shift with -120 is 0xFF880004, and its high word 0xFF88 reads as
  // -120.
  const std::vector<Case> cases = {
      {WM_SIZE, 0, {"onSize null", "control WM_SIZE"}},
      {WM_SETFOCUS, 0, {"onSetFocus null", "control WM_SETFOCUS"}},
      {WM_KILLFOCUS, 0, {"onKillFocus null", "control WM_KILLFOCUS"}},
      {WM_KEYDOWN, 'Q', {"onKeyDown 81", "control WM_KEYDOWN"}},
      {WM_KEYUP, VK_RETURN, {"onKeyUp 13", "control WM_KEYUP"}},
      {WM_CHAR, 0xE9, {"onChar '\xE9'", "control WM_CHAR"}},
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, {"onMouseDown 5", "control WM_LBUTTONDOWN"}},
      {WM_RBUTTONDOWN, MK_RBUTTON, {"onMouseDown 2", "control WM_RBUTTONDOWN"}},
      {WM_LBUTTONUP, 0, {"onMouseUp 0", "control WM_LBUTTONUP"}},
      {WM_RBUTTONUP, MK_CONTROL, {"onMouseUp 8", "control WM_RBUTTONUP"}},
      {WM_LBUTTONDBLCLK, MK_LBUTTON, {"onDblClick 1", "control WM_LBUTTONDBLCLK"}},
      {WM_RBUTTONDBLCLK, MK_RBUTTON, {"onDblClick 2", "control WM_RBUTTONDBLCLK"}},
      {WM_MBUTTONDOWN, MK_MBUTTON, {"control WM_MBUTTONDOWN"}},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), {"onMouseWheel 120", "control WM_MOUSEWHEEL"}},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, -120), {"onMouseWheel -120", "control WM_MOUSEWHEEL"}},
      // A key or button held keeps the delta whole.
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -120), {"onMouseWheel -120", "control WM_MOUSEWHEEL"}},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240), {"onMouseWheel 240", "control WM_MOUSEWHEEL"}},
      {WM_MOUSEHOVER, 0, {"onMouseEnter null", "control WM_MOUSEHOVER"}},
      {WM_MOUSELEAVE, 0, {"onMouseLeave null", "control WM_MOUSELEAVE"}},
  };
  for (const Case& c : cases) {
    Log.clear();
    // SendMessage returns after the window procedure has finished, so the log is complete without
    // running a message loop.
    SendMessageA(Window(), c.msg, c.wParam, 0);
    // The two focus cases keep their entries, because those are what they test.
    if (c.msg != WM_SETFOCUS && c.msg != WM_KILLFOCUS) WithoutFocusTraffic();
    EXPECT_EQ(Log, c.expected) << MessageName(c.msg) << " " << c.wParam;
  }

  Log.clear();
  // Paint is tested apart from the table because it needs an invalid area. UpdateWindow then sends
  // WM_PAINT straight to the window instead of waiting for the queue.
  InvalidateRect(Window(), nullptr, FALSE);
  UpdateWindow(Window());
  EXPECT_EQ(Log, (std::vector<std::string>{"onPaint null", "control WM_PAINT"}));
}

TEST_F(Element, KeyPressThroughTheMessageLoopFiresKeyDownAndCharBeforeTheControl) {
  element->Init();
  ConnectPoints();
  EnableDispatch();
  // Key messages as the keyboard queues them; the loop's TranslateMessage makes the
  // character. (Posted to the window rather than sent as input, so that another program
  // on the desktop taking the focus cannot divert them.)
  Application->ProcessMessages();
  // Entries from messages that were still pending have just been drained and are dropped here.
  Log.clear();
  UINT scan = MapVirtualKeyA('K', MAPVK_VK_TO_VSC);
  // The low word holds the repeat count 1 and bits 16 to 23 the scan code. The key code is 75 for
  // K in either case, while the character is a small k because no Shift is down.
  PostMessageA(Window(), WM_KEYDOWN, 'K', static_cast<LPARAM>(1 | (scan << 16)));
  // The key message and the character made from it are both handled before the release is posted,
  // which fixes the order of the three pairs.
  Application->ProcessMessages();
  // The two top bits mark a key that was down and is now being released.
  PostMessageA(Window(), WM_KEYUP, 'K', static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
  Application->ProcessMessages();
  WithoutFocusTraffic();
  EXPECT_EQ(Log, (std::vector<std::string>{"onKeyDown 75", "control WM_KEYDOWN", "onChar 'k'",
                                           "control WM_CHAR", "onKeyUp 75", "control WM_KEYUP"}));
}

TEST_F(Element, NothingFiresWhileDispatchIsOffAndTheControlStillGetsTheMessage) {
  element->Init();
  ConnectPoints();
  // The handlers stay connected, so their silence is due to the switch alone.
  DisableDispatch();
  SendMessageA(Window(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"control WM_KEYDOWN"}));
}

TEST_F(Element, SetCursorFiresEnterOnceThenLeaveWhenTheWindowUnderTheMouseChanges) {
  element->Init();
  ConnectPoints();
  EnableDispatch();
  HWND box = Window(), other = host->Handle();
  // This is shared state, so it is given a known start: with the host as the last window, the
  // first step over the box counts as a change.
  LastCursorWindow = other;
  struct Step {
    HWND under;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      {box, {"onMouseEnter null", "control WM_SETCURSOR"}},   {box, {"control WM_SETCURSOR"}},
      {other, {"onMouseLeave null", "control WM_SETCURSOR"}}, {other, {"control WM_SETCURSOR"}},
      {box, {"onMouseEnter null", "control WM_SETCURSOR"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Log.clear();
    // The message goes to the box throughout; wParam names the window under the mouse. From the
    // host, the steps box, box, host, host, box give enter, nothing, leave, nothing, enter.
    SendMessageA(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(steps[i].under),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(Log, steps[i].expected) << "step " << i;
    EXPECT_EQ(LastCursorWindow, steps[i].under) << "step " << i;
  }
  // The last step entered the box again.
  EXPECT_TRUE(element->MouseInside);
}

TEST_F(Element, NoMessageHookLeavesTheWindowProcAlone) {
  // Set ahead of Init. The points are connected and dispatch is on, so the missing entry can only
  // come from the hook being absent.
  element->NoMessageHook = true;
  element->Init();
  ConnectPoints();
  EnableDispatch();
  SendMessageA(Window(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"control WM_KEYDOWN"}));
}

TEST_F(Element, TabStopFollowsTabOrder) {
  for (int tabOrder : {-1, 0, 3}) {
    Renew();
    element->TabOrder = tabOrder;
    element->Init();
    // Only -1 means no tab stop; 0 is a valid position.
    bool expected = tabOrder != -1;
    EXPECT_EQ(element->Box->TabStop(), expected) << tabOrder;
    // The property alone could be right while the window was not, so the style bit is read as
    // well.
    EXPECT_EQ((GetWindowLongA(Window(), GWL_STYLE) & WS_TABSTOP) != 0, expected) << tabOrder;
  }
}

TEST_F(Element, FontRecordStyleBitsGiveTheFontStyle) {
  struct Case {
    uint8_t bits;
    bool bold, italic, underline, strikeOut;
  };
  const std::vector<Case> cases = {
      {0x0, false, false, false, false}, {0x1, true, false, false, false}, {0x2, false, true, false, false},
      {0x4, false, false, true, false},  {0x8, false, false, false, true}, {0x5, true, false, true, false},
      {0xF, true, true, true, true},
  };
  // The bits are 1 for bold, 2 for italic, 4 for underline and 8 for strikeout, so 0x5 must give
  // bold and underline together.
  for (const Case& c : cases) {
    Renew();
    element->FontRec = MakeFontRec("Arial", 12, c.bits, 0x0000FF, RUSSIAN_CHARSET);
    element->Init();
    TFont& font = element->Box->Font();
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Color(), 0x0000FF);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET) << "the record's character set is not applied";
    // Reads the font that Windows really holds, so a style kept only in the font object would be
    // noticed.
    LOGFONTA logFont{};
    ASSERT_NE(GetObjectA(font.Handle(), sizeof logFont, &logFont), 0);
    // Weight is a number rather than a flag, so anything from FW_BOLD up counts as bold.
    EXPECT_EQ(logFont.lfWeight >= FW_BOLD, c.bold) << int(c.bits);
    EXPECT_EQ(logFont.lfItalic != 0, c.italic) << int(c.bits);
    EXPECT_EQ(logFont.lfUnderline != 0, c.underline) << int(c.bits);
    EXPECT_EQ(logFont.lfStrikeOut != 0, c.strikeOut) << int(c.bits);
  }
}

TEST_F(Element, UseParentFontKeepsTheFontOfTheControlTheCarrierHoldsInsteadOfTheRecord) {
  element->UseParentFont = true;
  // The record asks for bold Arial 9, so applying it would show up in the style as well as the
  // name.
  element->FontRec = MakeFontRec("Arial", 9, 1, 0, 1);
  // An untouched font supplies the default name and size to compare with.
  TFont plain;
  element->Init();
  // By Init the carrier holds the element's own control.
  EXPECT_EQ(element->Box->Font().Name(), plain.Name());
  EXPECT_EQ(element->Box->Font().Size(), plain.Size());
  EXPECT_EQ(element->Box->Font().Style(), 0);
}

TEST_F(Element, BoundsVisibilityAndConstraintsAreApplied) {
  element->Visible = false;
  // The limits work against the size from SetUp: the width of 100 is cut to 90 and the height of
  // 60 is raised to 70.
  element->MaxWidth = 90;
  element->MinHeight = 70;
  element->Init();
  RECT rect;
  GetWindowRect(Window(), &rect);
  // A RECT is laid out as two points, so both corners are converted in one call from screen
  // coordinates to those of the host's client area.
  MapWindowPoints(nullptr, host->Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_EQ(element->Box->Constraints().MaxWidth, 90);
  EXPECT_EQ(element->Box->Constraints().MinHeight, 70);
  EXPECT_EQ(element->Box->Width(), 90);
  EXPECT_EQ(element->Box->Height(), 70);
}

TEST_F(Element, AllFourAnchorsFollowTheParentsSizeOnEverySide) {
  element->AnchorLeft = element->AnchorTop = element->AnchorRight = element->AnchorBottom = true;
  element->Init();
  EXPECT_EQ(element->Box->Anchors(), akLeft | akTop | akRight | akBottom);
  // Taken before the first resize; both later comparisons start from these values.
  int clientW = host->ClientWidth(), clientH = host->ClientHeight();
  host->SetBounds(50, 50, 520, 380);
  int dw = host->ClientWidth() - clientW, dh = host->ClientHeight() - clientH;
  // The frame keeps its width, so 520 - 400 adds 120 to the client area as well. The control
  // should then be 100 + 120 = 220 wide.
  ASSERT_EQ(dw, 120);
  RECT rect;
  GetWindowRect(Window(), &rect);
  MapWindowPoints(nullptr, host->Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right - rect.left, 100 + dw);
  EXPECT_EQ(rect.bottom - rect.top, 60 + dh);

  // Still measured from the first client size, not the enlarged one: 350 is 50 less than 400, so
  // the width becomes 50. A drift from the earlier growth would show here.
  host->SetBounds(50, 50, 350, 260);
  GetWindowRect(Window(), &rect);
  EXPECT_EQ(rect.right - rect.left, 100 + host->ClientWidth() - clientW);
  EXPECT_EQ(rect.bottom - rect.top, 60 + host->ClientHeight() - clientH);
}

TEST_F(Element, NoAnchorFlagGivesTheControlAnEmptyAnchorSet) {
  element->Init();
  // Nothing is filled in by default, not even left and top.
  EXPECT_EQ(element->Box->Anchors(), 0);
}

TEST_F(Element, AlignCodesMapToTheAlignAndOthersLeaveItUnchanged) {
  const std::vector<std::pair<int, TAlign>> cases = {
      {0, TAlign::alNone},   {1, TAlign::alLeft},   {2, TAlign::alTop},  {3, TAlign::alRight},
      {4, TAlign::alBottom}, {5, TAlign::alClient}, {6, TAlign::alNone}, {255, TAlign::alNone},
  };
  for (auto [code, align] : cases) {
    // Codes 6 and 255 are expected to change nothing, which reads as alNone only on a fresh
    // control.
    Renew();
    element->AlignCode = static_cast<uint8_t>(code);
    element->Init();
    EXPECT_EQ(element->Box->Align(), align) << code;
  }
}

TEST_F(Element, InitRegistersTheControlByNameAndFindsItsParentByName) {
  element->Init();
  int index = ControlList->IndexOf(element->ControlName);
  // Stops the test on a missing name, so Objects is not asked for a negative index.
  ASSERT_GE(index, 0);
  EXPECT_EQ(ControlList->Objects(index), element->Box.get());

  // A second element that names the first as its parent.
  TTestElement child(nullptr);
  child.ControlName = element->ControlName + "Child";
  child.ParentName = element->ControlName;
  child.AlignInParent = 5;
  child.Visible = child.Enabled = true;
  // Starts the child on the host, so finding it on the first element's control afterwards shows
  // that the lookup by name moved it.
  child.ParentControl = host.get();
  child.Init();
  EXPECT_EQ(child.Box->Parent(), element->Box.get());
  // AlignInParent takes effect as the align code once the parent is found, and 5 is alClient.
  EXPECT_EQ(child.Box->Align(), TAlign::alClient);
  EXPECT_EQ(GetParent(child.Box->Handle()), Window());

  // An unknown parent name is ignored.
  TTestElement orphan(nullptr);
  orphan.ParentName = "NoSuchControl";
  orphan.AlignInParent = 5;
  orphan.ParentControl = host.get();
  orphan.Init();
  EXPECT_EQ(orphan.Box->Parent(), host.get());
  // Without a parent found, AlignInParent is not taken over and the 5 set above has no effect.
  EXPECT_EQ(orphan.AlignCode, 0);
  EXPECT_EQ(orphan.Box->Align(), TAlign::alNone);
}

TEST_F(Element, AControlThatOutlivesItsElementGoesStraightToItsOwnHandler) {
  element->Init();
  ConnectPoints();
  EnableDispatch();
  // The control outlives its element, as the form does.
  std::unique_ptr<TRecordingControl> box = std::move(element->Box);
  // Dispatch is still on, so the lone control entry shows that the element took its hook away when
  // it was destroyed. The control is now held by a local and goes before TearDown frees the host.
  element.reset();
  Log.clear();
  SendMessageA(box->Handle(), WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"control WM_KEYDOWN"}));
}

}  // namespace
