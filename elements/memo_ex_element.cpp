#include "elements/memo_ex_element.h"

namespace {
// Counter behind the generated control names "MemoEx1", "MemoEx2", ...
int MemoExCount = 0;
}  // namespace

TZinvoMemoExVCL::TZinvoMemoExVCL(TKolControl* Parent)
    : TWinVCL(std::make_unique<TKolControl>(Parent, ""), Parent),
      ParentControl(Parent ? dynamic_cast<TWinControl*>(Parent->Control) : nullptr) {}

TZinvoMemoExVCL::~TZinvoMemoExVCL() {
  // Needs Control still set, because the list entries are found by comparing with it.
  ForgetControl();
  Memo.reset();
  Control = nullptr;
  if (Carrier) Carrier->Control = nullptr;
}

void TZinvoMemoExVCL::Init() {
  ++MemoExCount;
  Memo = std::make_unique<TMemoEx>(ParentControl);
  Memo->SetParent(ParentControl);
  Memo->SetName(!Name.empty() ? Name : "MemoEx" + KolInt2Str(MemoExCount));
  Control = Memo.get();
  Carrier->Control = Memo.get();
  WindowHandle = Memo->Handle();

  TWinVCL::Init();

  const TBounds bounds = ScaledBounds(Left, Top, Properties.Width, Properties.Height);
  Memo->SetLeft(bounds.Left);
  Memo->SetTop(bounds.Top);
  Memo->SetWidth(bounds.Width);
  Memo->SetHeight(bounds.Height);
  Memo->SetEnabled(Enabled);
  Memo->SetVisible(Visible);

  // The property block in its order; Height and Width are in place already.
  const TMemoExProperties& p = Properties;
  TMemoEx& m = *Memo;
  m.AutoIndent = p.AutoIndent;
  m.SetAutoSize(p.AutoSize);
  m.BackSpaceUnindents = p.BackSpaceUnindents;
  m.SetCodePage(p.CodePage);
  m.SetColor(p.Color);
  m.SetCtl3D(p.Ctl3D);
  m.CursorBeyondEOF = p.CursorBeyondEOF;
  m.CursorBeyondEOL = p.CursorBeyondEOL;
  m.SetDockSite(p.DockSite);
  m.DoubleClickLine = p.DoubleClickLine;
  m.SetGutterColor(p.GutterColor);
  m.SetGutterWidth(p.GutterWidth);
  m.SetHelpKeyword(p.HelpKeyword);
  m.SetInsertMode(p.InsertMode);
  m.KeepTrailingBlanks = p.KeepTrailingBlanks;
  m.SetParentBiDiMode(p.ParentBiDiMode);
  m.SetParentColor(p.ParentColor);
  m.SetParentFont(p.ParentFont);
  m.SetParentShowHint(p.ParentShowHint);
  m.SetReadOnly(p.ReadOnly);
  m.SetRightMargin(p.RightMargin);
  m.SetRightMarginColor(p.RightMarginColor);
  m.SetRightMarginVisible(p.RightMarginVisible);
  m.SelBackColor = p.SelBackColor;
  m.SelForeColor = p.SelForeColor;
  m.SetShowHint(p.ShowHint);
  m.SmartTab = p.SmartTab;
  m.SetStripInvisible(p.StripInvisible);
  m.SetTabStop(p.TabStop);
  m.SetText(p.Text);
  m.SetUseDockManager(p.UseDockManager);
  m.WantTabs = p.WantTabs;
  m.SetWordWrap(p.WordWrap);
}
