// The built program's editor read from a second process, as a screen reader reads it: the
// program is started, its editor window found, and its UI Automation node asked for the
// properties a reader announces (Wine's client side stops at properties: the patterns are
// read in-process, in editor_provider_test.cpp); and its Active Accessibility objects read
// as an older reader reads them.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>

#include "editor/access/uia_api.h"

namespace {

struct FoundWindow {
  HWND window = nullptr;
  LONG area = 0;
};

BOOL CALLBACK KeepLargest(HWND child, LPARAM data) {
  auto* best = reinterpret_cast<FoundWindow*>(data);
  RECT r;
  GetWindowRect(child, &r);
  const LONG area = (r.right - r.left) * (r.bottom - r.top);
  if (area > best->area) *best = {child, area};
  return TRUE;
}

// The program under test, ended when the test ends.
class RunningProgram {
 public:
  RunningProgram() {
    std::string command = std::string("\"Z:") + TESTVCL_EXE + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
      return;
    CloseHandle(process.hThread);
    // The window appears before its editor is made: wait for both. The editor is the
    // form's largest child window.
    for (int i = 0; i < 200 && editor == nullptr; ++i) {
      main = FindWindowA(nullptr, "Test VCL");
      if (main != nullptr) {
        FoundWindow found;
        EnumChildWindows(main, KeepLargest, reinterpret_cast<LPARAM>(&found));
        editor = found.window;
      }
      if (editor == nullptr) Sleep(50);
    }
  }
  ~RunningProgram() {
    if (process.hProcess == nullptr) return;
    if (main != nullptr) PostMessageA(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
  }
  PROCESS_INFORMATION process{};
  HWND main = nullptr;
  HWND editor = nullptr;
};

class Node {
 public:
  explicit Node(HWND window) { result = UiaNodeFromHandle(window, &node); }
  ~Node() {
    if (node != nullptr) UiaNodeRelease(node);
  }
  VARIANT Get(PROPERTYID id) const {
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(UiaGetPropertyValue(node, id, &value), S_OK) << "property " << id;
    return value;
  }
  std::wstring String(PROPERTYID id) const {
    VARIANT value = Get(id);
    std::wstring text = value.vt == VT_BSTR ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : L"?";
    VariantClear(&value);
    return text;
  }
  HRESULT result = E_FAIL;
  HUIANODE node = nullptr;
};

TEST(ReaderProcess, FindsTheProgramsEditorAsAFocusedDocument) {
  CoInitialize(nullptr);
  {
    RunningProgram program;
    ASSERT_NE(program.main, nullptr) << "the program's window did not appear";
    ASSERT_NE(program.editor, nullptr);
    Node node(program.editor);
    ASSERT_EQ(node.result, S_OK);
    ASSERT_NE(node.node, nullptr);
    const VARIANT type = node.Get(UIA_ControlTypePropertyId);
    EXPECT_EQ(type.vt, VT_I4);
    EXPECT_EQ(type.lVal, UIA_DocumentControlTypeId);
    // Named for the person using it (the window's caption); the id stays the component's.
    EXPECT_EQ(node.String(UIA_NamePropertyId), L"Test VCL");
    EXPECT_EQ(node.String(UIA_AutomationIdPropertyId), L"MemoEx1");
    // Read-only shows in the item status (Wine does not pass the Value pattern's flag on).
    EXPECT_EQ(node.String(UIA_ItemStatusPropertyId), L"");
    const VARIANT focusable = node.Get(UIA_IsKeyboardFocusablePropertyId);
    EXPECT_EQ(focusable.vt, VT_BOOL);
    EXPECT_EQ(focusable.boolVal, VARIANT_TRUE);
    const VARIANT focused = node.Get(UIA_HasKeyboardFocusPropertyId);
    EXPECT_EQ(focused.vt, VT_BOOL);
    EXPECT_EQ(focused.boolVal, VARIANT_TRUE);
  }
  CoUninitialize();
}

std::wstring Take(BSTR text) {
  std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return result;
}

TEST(ReaderProcess, OlderReadersGetTheEditorsOwnClientAndCaretObjects) {
  CoInitialize(nullptr);
  {
    RunningProgram program;
    ASSERT_NE(program.editor, nullptr) << "the program's window did not appear";
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    IAccessible* client = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(program.editor, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&client)),
              S_OK);
    ASSERT_NE(client, nullptr);
    VARIANT role;
    ASSERT_EQ(client->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    BSTR text = nullptr;
    EXPECT_EQ(client->get_accName(self, &text), S_OK);
    EXPECT_EQ(Take(text), L"Test VCL");
    // The value is the caret's line: the first one, as the program starts.
    EXPECT_EQ(client->get_accValue(self, &text), S_OK);
    EXPECT_EQ(Take(text), L"[About]");
    VARIANT state;
    ASSERT_EQ(client->get_accState(self, &state), S_OK);
    EXPECT_EQ(state.lVal & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY),
              STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE);
    LONG x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(client->accLocation(&x, &y, &w, &h, self), S_OK);
    RECT window;
    GetWindowRect(program.editor, &window);
    EXPECT_EQ(x, window.left);
    EXPECT_EQ(y, window.top);
    EXPECT_EQ(w, window.right - window.left);
    EXPECT_EQ(h, window.bottom - window.top);
    client->Release();

    // The caret: where the program's system caret is.
    IAccessible* caret = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(program.editor, static_cast<DWORD>(OBJID_CARET), IID_IAccessible,
                                         reinterpret_cast<void**>(&caret)),
              S_OK);
    ASSERT_NE(caret, nullptr);
    ASSERT_EQ(caret->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_CARET);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(program.editor, nullptr), &info));
    ASSERT_EQ(info.hwndCaret, program.editor);
    MapWindowPoints(program.editor, nullptr, reinterpret_cast<POINT*>(&info.rcCaret), 2);
    ASSERT_EQ(caret->accLocation(&x, &y, &w, &h, self), S_OK);
    EXPECT_EQ(x, info.rcCaret.left);
    EXPECT_EQ(y, info.rcCaret.top);
    EXPECT_EQ(w, info.rcCaret.right - info.rcCaret.left);
    EXPECT_EQ(h, info.rcCaret.bottom - info.rcCaret.top);
    EXPECT_GT(h, 0);
    caret->Release();

    // Every other object is the system's: the window object of the editor (Wine 8's does
    // not tell its role).
    IAccessible* windowObject = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(program.editor, static_cast<DWORD>(OBJID_WINDOW), IID_IAccessible,
                                         reinterpret_cast<void**>(&windowObject)),
              S_OK);
    ASSERT_NE(windowObject, nullptr);
    if (SUCCEEDED(windowObject->get_accRole(self, &role))) {
      EXPECT_EQ(role.lVal, ROLE_SYSTEM_WINDOW);
    }
    windowObject->Release();
  }
  CoUninitialize();
}

}  // namespace
