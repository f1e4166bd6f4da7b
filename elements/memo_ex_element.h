#pragma once
// The editor element: one editor control placed on the parent element's control and
// given the values of the element's property block.
#include <memory>
#include <string>

#include "editor/memo_ex.h"
#include "elements/win_vcl.h"

// The editor's properties as the element's description lists them, in its order, with
// the description's defaults.
struct TMemoExProperties {
  bool AutoIndent = true;
  bool AutoSize = false;
  bool BackSpaceUnindents = true;
  UINT CodePage = CP_ACP;  // the code page of Text's bytes (the system's unless set)
  TColor Color = clWindow;
  bool Ctl3D = true;
  bool CursorBeyondEOF = false;
  bool CursorBeyondEOL = true;
  bool DockSite = false;
  bool DoubleClickLine = false;
  TColor GutterColor = clBtnFace;
  int GutterWidth = 0;
  int Height = 40;
  std::string HelpKeyword;
  bool InsertMode = true;
  bool KeepTrailingBlanks = false;
  bool ParentBiDiMode = true;
  bool ParentColor = false;
  bool ParentFont = true;
  bool ParentShowHint = true;
  bool ReadOnly = false;
  int RightMargin = 80;
  TColor RightMarginColor = clSilver;
  bool RightMarginVisible = true;
  TColor SelBackColor = clHighlight;
  TColor SelForeColor = clHighlightText;
  bool ShowHint = false;
  bool SmartTab = true;
  bool StripInvisible = false;
  bool TabStop = true;
  std::string Text;
  bool UseDockManager = false;
  bool WantTabs = true;
  int Width = 150;
  bool WordWrap = true;
};

class TZinvoMemoExVCL : public TWinVCL {
 public:
  explicit TZinvoMemoExVCL(TKolControl* Parent);
  // Frees the editor control, then releases the carrier.
  ~TZinvoMemoExVCL() override;

  // Creates the editor control on ParentControl, names it ("MemoEx" and a counter when
  // Name is empty) and applies the base block, then the property block.
  void Init() override;

  TWinControl* ParentControl = nullptr;
  std::unique_ptr<TMemoEx> Memo;
  TMemoExProperties Properties;
};
