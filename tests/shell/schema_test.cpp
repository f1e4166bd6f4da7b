#include <memory>
#include <string>

#include "platform/forms.h"
#include "shell/program.h"
#include "shell/schema.h"
#include "tests/elements/own_process.h"

namespace {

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

TEST(Schema, BuildsTheHiddenCentredTestVclFormNamedForm1AndFreesItsElements) {
  IN_OWN_PROCESS([] {
    InitializeModules();
    auto schema = std::make_unique<TClassSimpleForm_2D047A0>();
    Check(ClassSimpleForm_2D047A0 == schema.get(), "the global holds the schema");
    TForm* form = schema->SimpleForm->Form;
    HWND window = form->Handle();
    Check(Application->MainForm() == form, "main form");
    Check(!IsWindowVisible(window), "hidden until the loop runs");
    RECT rect;
    GetWindowRect(window, &rect);
    CheckEq(rect.right - rect.left, 534, "width");
    CheckEq(rect.bottom - rect.top, 412, "height");
    CheckEq(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 534) / 2, "left");
    CheckEq(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 412) / 2, "top");
    char caption[32] = {};
    GetWindowTextA(window, caption, sizeof caption);
    CheckEq(std::string(caption), std::string("Test VCL"), "caption");
    int index = ControlList->IndexOf("Form1");
    Check(index >= 0 && ControlList->Objects(index) == form, "registered as Form1");
    CheckEq(form->Color(), clBtnFace, "colour");
    CheckEq(form->Font().Name(), std::string("MS Sans Serif"), "font name");
    CheckEq(form->Font().Size(), 14, "font size");
    Check(Application->Icon() != nullptr, "the icon ZNVA was loaded");
    Check(reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0)) == Application->Icon(),
          "the form shows the application's icon");

    schema.reset();
    Check(ClassSimpleForm_2D047A0 == nullptr, "the global is cleared");
    // The form belongs to the platform application object and outlives the schema.
    Check(IsWindow(window) != 0, "the form window stays");
    SendMessageA(window, WM_KEYDOWN, 'A', 0);
  });
}

// Closes the window "Test VCL" once the message loop runs, as the user would.
void CALLBACK CloseTestVcl(HWND, UINT, UINT_PTR id, DWORD) {
  HWND window = FindWindowA(nullptr, "Test VCL");
  if (!window || !IsWindowVisible(window)) return;
  KillTimer(nullptr, id);
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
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
