#include "shell/program.h"

#include <windows.h>

#include <memory>

#include "editor/memo_ex.h"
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
    // "Сделано в Zinvo." in Windows-1251.
    MessageBoxA(nullptr, "\xD1\xE4\xE5\xEB\xE0\xED\xEE \xE2 Zinvo.", "Zinvo Info", MB_OK);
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
