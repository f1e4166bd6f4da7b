// The program on a scaled display. CTest runs this program in Wine prefixes whose display
// reports 96, 144 (150 %) and 192 (200 %) DPI: whatever the scale, the window and the
// editor are laid out as at 96 DPI, scaled, with the text's cells measured in a font made
// for the display, so the editor shows the columns and lines it shows at 96 DPI; the mouse
// and the keys hit the characters under them; and a move to a display of another scale
// (WM_DPICHANGED) lays everything out for that one, keeping the text, caret, selection
// and view.
#include <memory>
#include <string>

#include "editor/completion/completion.h"
#include "editor/completion/completion_list.h"
#include "editor/view/editor_client.h"
#include "platform/dpi.h"
#include "platform/forms.h"
#include "shell/program.h"
#include "shell/schema.h"
#include "tests/elements/own_process.h"
#include "tests/support/key_input.h"

namespace {

// The display's own frame and metrics at any DPI, as the system tells them.
RECT FrameForDpi(HWND window, int dpi) {
  using TAdjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = reinterpret_cast<TAdjust>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
  RECT frame{0, 0, 0, 0};
  adjust(&frame, GetWindowLongA(window, GWL_STYLE), FALSE, GetWindowLongA(window, GWL_EXSTYLE),
         static_cast<UINT>(dpi));
  return frame;
}

// What the program shows at 96 DPI, from the rule: the window's client area is its 534
// by 412 less the frame at 96 DPI; the editor's text area is its 495 by 345 less its
// sunken edges, its scroll bars, the gutter and the 2 pixels left of the text; its cells
// are a bold italic W of its font made for 96 DPI.
struct TLayout96 {
  int ClientWidth, ClientHeight, Columns, Lines, CellWidth, CellHeight;
};

SIZE CellOf(const TFont& font, int dpi) {
  TFont made;
  made.Assign(font);
  made.SetPixelsPerInch(dpi);
  made.SetStyle(fsBold | fsItalic);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, made.Handle());
  SIZE size{};
  GetTextExtentPoint32A(dc, "W", 1, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

TLayout96 LayoutAt96(HWND form, TMemoEx& memo, int gutter = 0) {
  const RECT frame = FrameForDpi(form, 96);
  const SIZE cell = CellOf(memo.Font(), 96);
  const int edge = SystemMetricForDpi(SM_CXEDGE, 96);
  const int textWidth = 495 - 2 * edge - SystemMetricForDpi(SM_CXVSCROLL, 96) - gutter - 2;
  const int textHeight = 345 - 2 * edge - SystemMetricForDpi(SM_CYHSCROLL, 96);
  return TLayout96{534 - (frame.right - frame.left),
                   412 - (frame.bottom - frame.top),
                   static_cast<int>(textWidth / cell.cx),
                   static_cast<int>(textHeight / cell.cy),
                   static_cast<int>(cell.cx),
                   static_cast<int>(cell.cy)};
}

int Scale(int value, int dpi) { return MulDiv(value, dpi, 96); }

void CheckNear(int actual, int expected, const char* what, int within = 1) {
  if (actual < expected - within || actual > expected + within)
    std::fprintf(stderr, "%s: got %d, expected %d within %d\n", what, actual, expected, within);
}

RECT EditorBounds(TMemoEx& memo, HWND form) {
  RECT rect;
  GetWindowRect(memo.Handle(), &rect);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The checks of a layout for dpi: the editor at 15, 10, its sides as far from the client
// area's as at 96 DPI, scaled (anchored on all four sides, it follows the client area);
// its text in cells of the font made for dpi; the columns and lines of 96 DPI (within
// one: the cells and bars are whole pixels).
void CheckEditorLaidOutFor(int dpi, TMemoEx& memo, HWND form, const TLayout96& at96) {
  const RECT editor = EditorBounds(memo, form);
  RECT client;
  GetClientRect(form, &client);
  CheckNear(editor.left, Scale(15, dpi), "editor left");
  CheckNear(editor.top, Scale(10, dpi), "editor top");
  CheckNear(client.right - editor.right, Scale(at96.ClientWidth - 15 - 495, dpi), "editor's right margin");
  CheckNear(client.bottom - editor.bottom, Scale(at96.ClientHeight - 10 - 345, dpi),
            "editor's bottom margin");
  CheckEq(memo.Font().PixelsPerInch(), dpi, "the editor's font is made for the display");
  const SIZE cell = CellOf(memo.Font(), dpi);
  CheckEq(memo.CellWidth, static_cast<int>(cell.cx), "cell width");
  CheckEq(memo.CellHeight, static_cast<int>(cell.cy), "cell height");
  CheckNear(memo.VisibleColCount, at96.Columns, "whole columns shown, as at 96 DPI");
  CheckNear(memo.VisibleLineCount, at96.Lines, "whole lines shown, as at 96 DPI");
  CheckEq(memo.VisibleColCount, memo.Client->TextWidth() / memo.CellWidth, "columns of the text area");
  CheckEq(memo.VisibleLineCount, memo.Client->TextHeight() / memo.CellHeight, "lines of the text area");
}

struct TProgram {
  std::unique_ptr<TClassSimpleForm_2D047A0> schema;
  TForm* form = nullptr;
  TMemoEx* memo = nullptr;
};

TProgram StartProgram() {
  InitializeModules();
  TProgram program;
  program.schema = std::make_unique<TClassSimpleForm_2D047A0>();
  program.form = program.schema->SimpleForm->Form;
  program.memo = program.schema->MemoExVCL->Memo.get();
  return program;
}

void Pump() { Application->ProcessMessages(); }

TEST(ScaledDisplay, TheWindowAndTheEditorAreLaidOutAsAt96DpiScaledAndShowItsColumnsAndLines) {
  IN_OWN_PROCESS([] {
    TProgram program = StartProgram();
    HWND form = program.form->Handle();
    TMemoEx& memo = *program.memo;
    const int dpi = SystemDpi();
    CheckEq(WindowDpi(form), dpi, "the window's DPI is the display's");
    CheckEq(program.form->CurrentDpi(), dpi, "the form is laid out for its display");
    const TLayout96 at96 = LayoutAt96(form, memo);

    RECT client;
    GetClientRect(form, &client);
    CheckNear(client.right, Scale(at96.ClientWidth, dpi), "client width");
    CheckNear(client.bottom, Scale(at96.ClientHeight, dpi), "client height");
    RECT window;
    GetWindowRect(form, &window);
    CheckEq(window.left, (GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2, "centred: left");
    CheckEq(window.top, (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2, "centred: top");
    if (dpi == 96) CheckCentredWindow(form, 534, 412, "Test VCL");

    CheckEditorLaidOutFor(dpi, memo, form, at96);
    const RECT editor = EditorBounds(memo, form);
    CheckNear(editor.right - editor.left, Scale(495, dpi), "editor width");
    CheckNear(editor.bottom - editor.top, Scale(345, dpi), "editor height");
    CheckEq(memo.Text(), LoadLongString("Str1") + "\r\n", "the text reads back as it is");
    if (dpi == 96) {
      CheckEq(memo.CellWidth, at96.CellWidth, "cell width at 96 DPI");
      CheckEq(memo.VisibleColCount, at96.Columns, "columns at 96 DPI");
      CheckEq(memo.VisibleLineCount, at96.Lines, "lines at 96 DPI");
    }

    // A host's pixel values are 96-DPI values: read back as given, scaled on the display.
    memo.SetGutterWidth(30);
    CheckEq(memo.GutterWidth(), 30, "gutter width read back");
    CheckEq(memo.Client->TextLeft(), Scale(30, dpi) + 2, "the text starts right of the scaled gutter");
    TCompletion& completion = memo.Completion();
    CheckEq(completion.ItemHeight, 13, "item height read back");
    CheckEq(completion.DropDownWidth, 300, "drop-down width read back");
  });
}

// A click at a cell, a drag over cells and typing, through real input, on the display's
// scale: each lands on the characters drawn there.
TEST(ScaledDisplay, ClicksDragsAndTypingHitTheCharactersUnderThem) {
  IN_OWN_PROCESS([] {
    TProgram program = StartProgram();
    TMemoEx& memo = *program.memo;
    program.form->Show();
    SetForegroundWindow(program.form->Handle());
    memo.SetFocus();
    Pump();
    // A point in the left part of the cell of (col, line): the boundary before it is the
    // nearest, so the caret goes to col.
    auto cellPoint = [&](int col, int line) {
      const RECT cell = memo.CellRect(col - memo.LeftCol, line - memo.TopLine);
      POINT p{cell.left + memo.CellWidth / 4, cell.top + memo.CellHeight / 2};
      ClientToScreen(memo.Handle(), &p);
      return p;
    };
    auto button = [](DWORD flags) {
      INPUT input{};
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = flags;
      SendInput(1, &input, sizeof input);
      Pump();
    };
    auto moveTo = [&](int col, int line) {
      const POINT p = cellPoint(col, line);
      SetCursorPos(p.x, p.y);
      Pump();
    };
    // "Class=WinElement" is line 5; a click before its "s", then a typed "x".
    CheckEq(memo.Lines().Strings(5), std::string("Class=WinElement"), "line 5");
    moveTo(3, 5);
    button(MOUSEEVENTF_LEFTDOWN);
    button(MOUSEEVENTF_LEFTUP);
    CheckEq(memo.CaretX, 3, "click: caret column");
    CheckEq(memo.CaretY, 5, "click: caret line");
    KeyInput().Tap('X').Send();
    Pump();
    CheckEq(memo.Lines().Strings(5), std::string("Claxss=WinElement"), "typed at the clicked cell");
    // A drag from before "WinEl" to before "ement" selects "WinEl"; far down the window
    // a click lands on its cell too (no error grows with the distance).
    moveTo(7, 5);
    button(MOUSEEVENTF_LEFTDOWN);
    moveTo(12, 5);
    button(MOUSEEVENTF_LEFTUP);
    CheckEq(memo.SelectedText(), std::string("WinEl"), "dragged selection");
    const int line = memo.TopLine + memo.VisibleLineCount - 2;
    moveTo(40, line);
    button(MOUSEEVENTF_LEFTDOWN);
    button(MOUSEEVENTF_LEFTUP);
    CheckEq(memo.CaretX, 40, "click far down: caret column");
    CheckEq(memo.CaretY, line, "click far down: caret line");
  });
}

// The completion list's size and rows are the 96-DPI ones scaled.
TEST(ScaledDisplay, TheCompletionListIsSizedForTheDisplay) {
  IN_OWN_PROCESS([] {
    TProgram program = StartProgram();
    TMemoEx& memo = *program.memo;
    const int dpi = SystemDpi();
    program.form->Show();
    memo.SetFocus();
    Pump();
    TStringList identifiers;
    for (int i = 0; i < 20; ++i) identifiers.Add("id" + std::to_string(i) + "=Item " + std::to_string(i));
    TCompletion& completion = memo.Completion();
    completion.SetIdentifers(identifiers);
    memo.SetText("id");
    memo.PlaceCaret(2, 0);
    completion.DoCompletion(cmIdentifiers);
    Pump();
    Check(completion.ListShown(), "the list is shown");
    HWND list = completion.List().Handle();
    RECT rect;
    GetWindowRect(list, &rect);
    CheckEq(completion.List().ItemHeight(), Scale(13, dpi), "row height");
    CheckEq(rect.right - rect.left, Scale(300, dpi), "list width");
    CheckEq(rect.bottom - rect.top, 6 * Scale(13, dpi) + 2, "list height: six rows and the border");
    CheckEq(completion.ItemHeight, 13, "the host's row height stays");
  });
}

// WM_DPICHANGED, as the system sends it when the window moves to a display of another
// scale: the window takes the rectangle given; the editor is laid out for the new scale
// with the text, caret, selection and view as they were; back on the first display,
// everything is as it was. (The message is only sent here: the system's frame and scroll
// bars stay those of the display the window is on, so the client area differs a little
// from the new scale's, and the anchored editor follows it.)
TEST(ScaledDisplay, AMoveToADisplayOfAnotherScaleLaysTheWindowOutForItAndKeepsTheText) {
  IN_OWN_PROCESS([] {
    TProgram program = StartProgram();
    HWND form = program.form->Handle();
    TMemoEx& memo = *program.memo;
    program.form->Show();
    memo.SetFocus();
    Pump();
    const int dpi = SystemDpi();
    const TLayout96 at96 = LayoutAt96(form, memo, 20);
    memo.SetGutterWidth(20);
    memo.ScrollTo(0, 4);
    memo.SelectTo(6, 9);
    memo.SelectTo(9, 11);
    memo.PlaceCaret(9, 11);
    Pump();
    const std::string text = memo.Text(), selected = memo.SelectedText();
    const RECT editorBefore = EditorBounds(memo, form);
    RECT windowBefore;
    GetWindowRect(form, &windowBefore);
    const int cellW = memo.CellWidth, cellH = memo.CellHeight;
    auto checkKept = [&](const char* when) {
      if (memo.Text() != text) std::fprintf(stderr, "%s: the text changed\n", when);
      if (memo.SelectedText() != selected) std::fprintf(stderr, "%s: the selection changed\n", when);
      if (memo.CaretX != 9 || memo.CaretY != 11 || memo.TopLine != 4 || memo.LeftCol != 0)
        std::fprintf(stderr, "%s: caret %d,%d view %d,%d\n", when, memo.CaretX, memo.CaretY, memo.LeftCol,
                     memo.TopLine);
      CheckEq(memo.GutterWidth(), 20, "the host's gutter width stays");
    };
    // The rectangle the system would suggest: the same corner, the client area scaled.
    auto move = [&](int to) {
      const RECT frame = FrameForDpi(form, to);
      RECT suggested{windowBefore.left, windowBefore.top, 0, 0};
      suggested.right = suggested.left + Scale(at96.ClientWidth, to) + frame.right - frame.left;
      suggested.bottom = suggested.top + Scale(at96.ClientHeight, to) + frame.bottom - frame.top;
      SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
      Pump();
      RECT window;
      GetWindowRect(form, &window);
      Check(EqualRect(&window, &suggested) != 0, "the window takes the suggested rectangle");
    };
    const int other = dpi == 192 ? 144 : dpi + 48;
    move(other);
    CheckEq(program.form->CurrentDpi(), other, "laid out for the new display");
    CheckEditorLaidOutFor(other, memo, form, at96);
    CheckEq(memo.Client->TextLeft(), Scale(20, other) + 2, "the gutter follows the scale");
    checkKept("after the move");

    // Back: each length was rounded twice, to the other scale and back.
    move(dpi);
    const RECT editorAfter = EditorBounds(memo, form);
    CheckNear(editorAfter.left, editorBefore.left, "back: editor left", 2);
    CheckNear(editorAfter.top, editorBefore.top, "back: editor top", 2);
    CheckNear(editorAfter.right, editorBefore.right, "back: editor right", 2);
    CheckNear(editorAfter.bottom, editorBefore.bottom, "back: editor bottom", 2);
    CheckEq(memo.CellWidth, cellW, "back: cell width");
    CheckEq(memo.CellHeight, cellH, "back: cell height");
    CheckEq(memo.Client->TextLeft(), Scale(20, dpi) + 2, "back: the gutter");
    checkKept("back on the first display");
  });
}

}  // namespace
