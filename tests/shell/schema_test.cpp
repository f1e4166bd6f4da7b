#include <memory>
#include <string>

#include "platform/forms.h"
#include "shell/program.h"
#include "shell/schema.h"
#include "tests/elements/own_process.h"
#include "tests/support/key_input.h"

namespace {

bool FormElementAlive = false;

// The size and colour depth of the image of the icon group Name that best fits Size.
std::string IconImage(const char* name, int size) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC group = FindResourceA(module, name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (!group) return "no group";
  auto* dir = static_cast<PBYTE>(LockResource(LoadResource(module, group)));
  int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, LR_DEFAULTCOLOR);
  HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3));  // RT_ICON
  if (!image) return "no image";
  auto* header = static_cast<BITMAPINFOHEADER*>(LockResource(LoadResource(module, image)));
  return std::to_string(header->biWidth) + "x" + std::to_string(header->biHeight / 2) + "x" +
         std::to_string(header->biBitCount);
}

TEST(Resources, IconZnvaHas48_32And16PixelImagesAt32BitsPerPixel) {
  EXPECT_EQ(IconImage("ZNVA", 48), "48x48x32");
  EXPECT_EQ(IconImage("ZNVA", 32), "32x32x32");
  EXPECT_EQ(IconImage("ZNVA", 16), "16x16x32");
}

TEST(Schema, BuildsTheHiddenCentredTestVclFormWithTheEditorOfStr1AndFreesTheEditorFirst) {
  IN_OWN_PROCESS([] {
    InitializeModules();
    auto schema = std::make_unique<TClassSimpleForm_2D047A0>();
    Check(ClassSimpleForm_2D047A0 == schema.get(), "the global holds the schema");
    TForm* form = schema->SimpleForm->Form;
    HWND window = form->Handle();
    Check(Application->MainForm() == form, "main form");
    Check(!IsWindowVisible(window), "hidden until the loop runs");
    CheckCentredWindow(window, 534, 412, "Test VCL");
    int index = ControlList->IndexOf("Form1");
    Check(index >= 0 && ControlList->Objects(index) == form, "registered as Form1");
    CheckEq(form->Color(), clBtnFace, "colour");
    CheckEq(form->Font().Name(), std::string("MS Sans Serif"), "font name");
    CheckEq(form->Font().Size(), 14, "font size");
    Check(Application->Icon() != nullptr, "the icon ZNVA was loaded");
    Check(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0)) == Application->Icon(),
          "the form shows the application's icon");

    TMemoEx* memo = schema->MemoExVCL->Memo.get();
    index = ControlList->IndexOf("MemoEx1");
    Check(index >= 0 && ControlList->Objects(index) == memo, "the editor is registered as MemoEx1");
    Check(memo->Parent() == form, "the editor is on the form");
    CheckEq(memo->Lines().Strings(0), std::string("[About]"), "first line");
    CheckEq(memo->Lines().Count(), 153, "paragraphs of Str1");
    CheckEq(memo->Text(), LoadLongString("Str1") + "\r\n", "the editor holds the text of Str1");
    RECT editorRect;
    GetWindowRect(memo->Handle(), &editorRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&editorRect), 2);
    CheckEq(editorRect.left, 15, "editor left");
    CheckEq(editorRect.top, 10, "editor top");
    CheckEq(editorRect.right - editorRect.left, 495, "editor width");
    CheckEq(editorRect.bottom - editorRect.top, 345, "editor height");

    // Resizing the window resizes the editor with it.
    form->SetBounds(form->Left(), form->Top(), 634, 452);
    CheckEq(memo->Width(), 595, "editor width after resizing");
    CheckEq(memo->Height(), 385, "editor height after resizing");

    // Freed by its owner the editor, this notes whether the form element was still there.
    struct TWitness : TComponent {
      using TComponent::TComponent;
      ~TWitness() override { FormElementAlive = ClassSimpleForm_2D047A0->SimpleForm != nullptr; }
    };
    memo->Adopt(std::make_unique<TWitness>(memo));  // freed by the editor from here on
    HWND editor = memo->Handle();
    schema.reset();
    Check(FormElementAlive, "the editor is freed before the form element");
    Check(!IsWindow(editor), "the editor window is gone");
    Check(ClassSimpleForm_2D047A0 == nullptr, "the global is cleared");
    // The form belongs to the platform application object and outlives the schema.
    Check(IsWindow(window) != 0, "the form window stays");
    SendMessageA(window, WM_KEYDOWN, 'A', 0);
  });
}

// Closes the program's window once the message loop shows it, as the user would. (Found
// through the schema, not by its title: other programs on the desktop may show one too.)
void CALLBACK CloseTestVcl(HWND, UINT, UINT_PTR id, DWORD) {
  if (!ClassSimpleForm_2D047A0) return;
  HWND window = ClassSimpleForm_2D047A0->SimpleForm->Form->Handle();
  if (!IsWindowVisible(window)) return;
  KillTimer(nullptr, id);
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Once the window shows, the editor has the focus and a key typed goes into its text,
// with no click first; then the window is closed.
void CALLBACK TypeIntoTheOpenedWindow(HWND, UINT, UINT_PTR id, DWORD) {
  static int step = 0;
  if (!ClassSimpleForm_2D047A0) return;
  HWND window = ClassSimpleForm_2D047A0->SimpleForm->Form->Handle();
  TMemoEx* memo = ClassSimpleForm_2D047A0->MemoExVCL->Memo.get();
  if (!IsWindowVisible(window)) return;
  if (step++ == 0) {
    Check(GetFocus() == memo->Handle(), "the editor has the focus when the window opens");
    KeyInput().Tap('Q').Send();
    return;
  }
  KillTimer(nullptr, id);
  CheckEq(memo->Lines().Strings(0), std::string("q[About]"), "the first line after typing q");
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

TEST(Program, WhenTheWindowOpensKeysGoToTheEditor) {
  IN_OWN_PROCESS([] {
    InitializeModules();
    SetTimer(nullptr, 0, 50, TypeIntoTheOpenedWindow);
    RunProgram();
  });
}

TEST(Program, ClosingTheWindowEndsTheProgramWithExitCode0) {
  IN_OWN_PROCESS_PRINTING("^$", [] {
    InitializeModules();
    SetTimer(nullptr, 0, 20, CloseTestVcl);
    RunProgram();
    std::fputs("RunProgram returned", stderr);
  });
}

}  // namespace
