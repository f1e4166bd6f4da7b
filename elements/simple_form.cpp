#include "elements/simple_form.h"

#include <cstdlib>

int CloseCount = 0;

namespace {
// Counter behind the generated form names "Form1", "Form2", ...
int FormNameCount = 0;

std::unique_ptr<TKolControl> NewFormCarrier(TKolControl* parent) {
  if (!KolApplication) {
    KolApplication = std::make_unique<TKolApplication>();
    KolApplication->Label = std::make_unique<TKolControl>(KolApplication.get(), "");
    KolApplication->Label->Hide();
    KolApplication->AddExStyle(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME);
  }
  return std::make_unique<TKolControl>(parent, "Form");
}
}  // namespace

TZinvoSimpleForm::TZinvoSimpleForm(TKolControl* Parent) : TWinVCL(NewFormCarrier(Parent), Parent) {}

void TZinvoSimpleForm::Init() {
  Form = Application->CreateForm<TForm>();
  Control = Form;
  Carrier->Control = Form;
  Form->SetName(!Name.empty() ? Name : "Form" + KolInt2Str(++FormNameCount));
  Form->OnClose = [this, alive = Lifetime()](TObject* sender, TCloseAction& action) {
    if (!alive.expired()) CloseHandler(sender, action);
  };
  WindowHandle = Form->Handle();
  UseParentFont = false;
  Form->SetConstraints(ScaledConstraints());

  TWinVCL::Init();

  Form->Hide();
  const TBounds bounds = ScaledBounds(Left, Top, Width, Height);
  Form->SetWidth(bounds.Width);
  Form->SetHeight(bounds.Height);
  Form->SetTop(bounds.Top);
  Form->SetLeft(bounds.Left);
  Form->SetTabStop(true);
  Form->SetTabOrder(TabOrder);
  Application->SetIcon(Icon);
  Form->SetCaption(Caption);
  Form->SetColor(FormColor);
  Form->SetTop((Screen().Height() - Form->Height()) / 2);
  Form->SetLeft((Screen().Width() - Form->Width()) / 2);
}

void TZinvoSimpleForm::Start() {
  EnableDispatch();
  RunInitProcs();
  FireNull(onStart);
  Application->Initialize();
  Application->Run();
}

void TZinvoSimpleForm::CloseHandler(TObject*, TCloseAction&) {
  // The platform closes the main form a second time from step 7 below.
  if (CloseCount == 1) std::exit(0);
  // Raised before the WM_CLOSE messages below, so that the close they cause finds 1 and exits.
  ++CloseCount;
  if (ReadInteger(closeVeto) != 0) return;
  FireNull(onClose);
  DisableDispatch();
  Application->Terminate();
  SendMessageA(Application->Handle(), WM_CLOSE, 0, 0);
  if (KolApplication) SendMessageA(KolApplication->Handle(), WM_CLOSE, 0, 0);
}
