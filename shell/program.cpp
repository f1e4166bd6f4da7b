#include "shell/program.h"

#include "platform/windows_api.h"

#include <memory>

#include "editor/memo_ex.h"
#include "platform/code_page.h"
#include "platform/kol.h"
#include "shell/schema.h"
#include "shell/runtime/share.h"

void InitializeModules() {
  ShareInitialization();
  WinVCLInitialization();
  MemoExClipboardFormat();
}

int RunProgram() {
  if (KolParamStr(1) == "/ih") {
    // "Сделано в Zinvo." in Windows-1251: through the ANSI call on a system of that code
    // page, else as its characters through the wide one.
    const char* text = "\xD1\xE4\xE5\xEB\xE0\xED\xEE \xE2 Zinvo.";
    const TCodePage resources(1251);
    if (resources.IsSystem())
      MessageBoxA(nullptr, text, "Zinvo Info", MB_OK);
    else
      MessageBoxW(nullptr, resources.ToWide(text).c_str(), L"Zinvo Info", MB_OK);
    return 0;
  }
  // The schema is left alive when the close handler ends the process from inside the
  // loop; the platform application object frees the form and its controls then.
  auto schema = std::make_unique<TClassSimpleForm_2D047A0>();
  ClassSimpleForm_2D047A0 = schema.get();
  schema->SimpleForm->Start();
  KolRun(KolApplication);
  schema.reset();
  return 0;
}
