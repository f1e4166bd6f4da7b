#pragma once
// The form element: the schema's top-level window. It starts the program (dispatch,
// init list, message loop) and ends it (the close handler).
#include "platform/windows_api.h"

#include "elements/win_vcl.h"
#include "platform/forms.h"

// Entries into TZinvoSimpleForm::CloseHandler.
extern int CloseCount;

class TZinvoSimpleForm : public TWinVCL {
 public:
  explicit TZinvoSimpleForm(TKolControl* Parent);

  // Creates the platform form (the application's main form when it is the first) and
  // applies the values; leaves it hidden and centred on the screen.
  void Init() override;
  // Switches dispatch on, runs the init list, fires onStart and runs the message loop;
  // returns when the loop ends.
  void Start();
  // The form's close handler. Its second entry ends the process with exit code 0.
  void CloseHandler(TObject* Sender, TCloseAction& Action);

  TForm* Form = nullptr;  // owned by the platform application object
  std::string Caption;
  TElementPoint closeVeto;  // a nonzero integer skips the close work
  TElementPoint onClose;
  HICON Icon = nullptr;
  TColor FormColor = 0;
  TElementPoint onStart;
};
