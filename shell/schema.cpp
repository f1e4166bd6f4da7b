/*
 * Builds the form element and the editor element on it, and publishes the instance through a
 * global pointer. Each element gets its properties first and its Init call after them. The form is
 * initialised before the editor is constructed from its Carrier.
 */
#include "shell/schema.h"

TClassSimpleForm_2D047A0* ClassSimpleForm_2D047A0 = nullptr;

TClassSimpleForm_2D047A0::TClassSimpleForm_2D047A0() {
  // Set before the elements exist, so code that runs during their Init already finds the instance.
  ClassSimpleForm_2D047A0 = this;

  SimpleForm = std::make_unique<TZinvoSimpleForm>(nullptr);
  TZinvoSimpleForm& form = *SimpleForm;
  form.Left = 0;
  form.Top = 0;
  form.Width = 534;
  form.Height = 412;
  form.FormColor = clBtnFace;
  form.FontRec = MakeFontRec("MS Sans Serif", 14, 0, 0, 1);
  form.UseParentFont = false;
  form.Visible = true;
  form.Enabled = true;
  form.TabOrder = 0;
  form.Caption = "Test VCL";
  form.Icon = LoadIconA(GetModuleHandleA(nullptr), "ZNVA");
  form.Init();

  MemoExVCL = std::make_unique<TZinvoMemoExVCL>(form.Carrier.get());
  TZinvoMemoExVCL& memo = *MemoExVCL;
  memo.Left = 15;
  memo.Top = 10;
  memo.Properties.Width = 495;
  memo.Properties.Height = 345;
  memo.AnchorLeft = memo.AnchorTop = memo.AnchorRight = memo.AnchorBottom = true;
  memo.Visible = true;
  memo.Enabled = true;
  memo.TabOrder = 0;
  memo.Properties.Text = LoadLongString("Str1");
  memo.Properties.CodePage = 1251;  // the code page of "Str1"
  memo.Init();
  memo.Memo->AccessibleName = form.Caption;  // what a screen reader calls the editor
}

TClassSimpleForm_2D047A0::~TClassSimpleForm_2D047A0() {
  MemoExVCL.reset();
  SimpleForm.reset();
  // Cleared after both elements are gone, and only if no other instance has taken the pointer.
  if (ClassSimpleForm_2D047A0 == this) ClassSimpleForm_2D047A0 = nullptr;
}
