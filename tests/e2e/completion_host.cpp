// A small program for the completion's end-to-end tests: one editor on a form, its
// completion configured with identifier and template lists and the automatic list on.
// The shipped program configures no completion lists, so the tests use this one.
#include "platform/windows_api.h"

#include <memory>

#include "editor/completion/completion.h"
#include "editor/memo_ex.h"
#include "platform/forms.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitApplication();
  Application->Initialize();
  TForm* form = Application->CreateForm<TForm>();
  form->SetCaption("Completion Host");
  form->SetBounds(100, 100, 534, 412);
  auto memo = std::make_unique<TMemoEx>(form);
  memo->SetParent(form);
  memo->SetBounds(15, 10, 495, 345);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);

  TCompletion& completion = memo->Completion();
  TStringList identifiers;
  identifiers.Add("alpha=Alpha, the first");
  identifiers.Add("alphabet=Alphabet, the second");
  identifiers.Add("beta=Beta");
  identifiers.Add("gamma=Gamma");
  completion.SetIdentifers(identifiers);
  TStringList templates;
  templates.Add("begin=block=begin/n  |/nend");
  templates.Add("while=loop=while | do");
  completion.SetTemplates(templates);
  completion.Enabled = true;

  memo->HandleNeeded();
  Application->Run();
  memo.reset();
  return 0;
}
