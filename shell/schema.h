#pragma once
// The schema: the form element and, placed on it, the editor element. It creates,
// configures and frees them; the entry point starts the form.
#include <memory>

#include "elements/memo_ex_element.h"
#include "elements/simple_form.h"

class TClassSimpleForm_2D047A0 : public TObject {
 public:
  // Creates the form element and then its child elements, each set and initialised.
  TClassSimpleForm_2D047A0();
  // Frees the child elements, then the form element.
  ~TClassSimpleForm_2D047A0() override;

  std::unique_ptr<TZinvoSimpleForm> SimpleForm;
  std::unique_ptr<TZinvoMemoExVCL> MemoExVCL;
};

// The single schema instance.
extern TClassSimpleForm_2D047A0* ClassSimpleForm_2D047A0;
