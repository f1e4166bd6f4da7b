// Sends a window message to the editor of a running program from a second program, as
// another application would:
//   send_editor_message CAPTION cut|copy|paste   WM_CUT, WM_COPY, WM_PASTE
//   send_editor_message CAPTION command N        EM_EXECUTECOMMAND with editor command N
// The editor is the window of class "TMemoEx" inside the top-level window titled CAPTION.
// Exit code 0 when the message was delivered, 2 when there is no such window or it does
// not answer, 1 for a wrong command line.
#include "platform/windows_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/memo_ex.h"

int main(int argc, char** argv) {
  UINT message = 0;
  WPARAM wParam = 0;
  if (argc == 3 && std::strcmp(argv[2], "cut") == 0) {
    message = WM_CUT;
  } else if (argc == 3 && std::strcmp(argv[2], "copy") == 0) {
    message = WM_COPY;
  } else if (argc == 3 && std::strcmp(argv[2], "paste") == 0) {
    message = WM_PASTE;
  } else if (argc == 4 && std::strcmp(argv[2], "command") == 0) {
    message = EM_EXECUTECOMMAND;
    wParam = static_cast<WPARAM>(std::strtoul(argv[3], nullptr, 10));
  } else {
    std::fprintf(stderr, "usage: send_editor_message CAPTION cut|copy|paste|command N\n");
    return 1;
  }
  HWND form = FindWindowA(nullptr, argv[1]);
  HWND editor = form ? FindWindowExA(form, nullptr, "TMemoEx", nullptr) : nullptr;
  if (!editor) {
    std::fprintf(stderr, "send_editor_message: no editor in a window titled '%s'\n", argv[1]);
    return 2;
  }
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(editor, message, wParam, 0, SMTO_ABORTIFHUNG, 10000, &result)) {
    std::fprintf(stderr, "send_editor_message: the editor did not answer\n");
    return 2;
  }
  return 0;
}
