#include "elements/win_vcl.h"

#include <commctrl.h>

#include "platform/dpi.h"
#include "platform/forms.h"

std::unique_ptr<TStringList> ControlList;
HWND LastCursorWindow = nullptr;

void WinVCLInitialization() {
  if (!ControlList) ControlList = std::make_unique<TStringList>();
  InitApplication();
  InitCommonControls();
}

TWinVCL::TWinVCL(std::unique_ptr<TKolControl> OwnCarrier, TKolControl* Parent)
    : Carrier(std::move(OwnCarrier)) {
  if (Parent) {
    // Until the subclass stores its own control, the carrier holds the parent's.
    if (Carrier) Carrier->Control = Parent->Control;
    // The procedure waits in the init list and may run after the element is gone, hence the
    // lifetime check.
    AddInitProc([this, alive = Lifetime()] {
      if (!alive.expired()) InitProc();
    });
  }
}

TWinVCL::~TWinVCL() {
  if (Carrier) {
    Carrier->Hide();
    Carrier.reset();
  }
}

// Blanked entries keep their index. A later ParentName lookup that hits one gets null from the
// cast in Init and leaves the control's parent alone.
void TWinVCL::ForgetControl() {
  if (!Control || !ControlList) return;
  for (int i = 0; i < ControlList->Count(); ++i)
    if (ControlList->Objects(i) == Control) ControlList->SetObjects(i, nullptr);
}

// Combines independent bits, so 5 (1 + 4) gives bold and underline; bits above 8 are ignored.
TFontStyles FontStyleOf(uint8_t styleBits) {
  TFontStyles style = 0;
  if (styleBits & 1) style |= fsBold;
  if (styleBits & 2) style |= fsItalic;
  if (styleBits & 4) style |= fsUnderline;
  if (styleBits & 8) style |= fsStrikeOut;
  return style;
}

void TWinVCL::Init() {
  if (!Control) return;
  if (!Control->Name().empty()) ControlList->AddObject(Control->Name(), Control);

  if (!ParentName.empty()) {
    int index = ControlList->IndexOf(ParentName);
    if (index >= 0) {
      if (auto* parent = dynamic_cast<TWinControl*>(ControlList->Objects(index))) {
        Control->SetParent(parent);
        AlignCode = AlignInParent;
      }
    }
  }

  if (!NoMessageHook) {
    SavedWindowProc = Control->WindowProc;
    Control->WindowProc = [this, alive = Lifetime(), saved = SavedWindowProc](TMessage& message) {
      if (!alive.expired())
        MessageHook(message);
      else if (saved)
        saved(message);
    };
  }

  if (UseParentFont) {
    if (Carrier && Carrier->Control) Control->Font().Assign(Carrier->Control->Font());
  } else {
    Control->Font().SetName(FontRec.FontName);
    Control->Font().SetSize(FontRec.FontSize);
    Control->Font().SetColor(FontRec.FontColor);
    Control->Font().SetStyle(FontStyleOf(FontRec.FontStyle));
  }

  const TBounds bounds = ScaledBounds(Left, Top, Width, Height);
  Control->SetWidth(bounds.Width);
  Control->SetHeight(bounds.Height);
  Control->SetLeft(bounds.Left);
  Control->SetTop(bounds.Top);

  Control->SetEnabled(Enabled);
  Control->SetVisible(Visible);

  switch (AlignCode) {
    case 0: Control->SetAlign(TAlign::alNone); break;
    case 1: Control->SetAlign(TAlign::alLeft); break;
    case 2: Control->SetAlign(TAlign::alTop); break;
    case 3: Control->SetAlign(TAlign::alRight); break;
    case 4: Control->SetAlign(TAlign::alBottom); break;
    case 5: Control->SetAlign(TAlign::alClient); break;
    default: break;
  }

  if (AnchorLeft) Anchors |= akLeft;
  if (AnchorTop) Anchors |= akTop;
  if (AnchorRight) Anchors |= akRight;
  if (AnchorBottom) Anchors |= akBottom;
  Control->SetAnchors(Anchors);

  Control->SetConstraints(ScaledConstraints());

  if (auto* winControl = dynamic_cast<TWinControl*>(Control)) winControl->SetTabStop(TabOrder != -1);
}

TWinVCL::TBounds TWinVCL::ScaledBounds(int left, int top, int width, int height) const {
  if (auto* form = dynamic_cast<TCustomForm*>(Control)) {
    const SIZE size = form->ScaledSize(width, height);
    return TBounds{form->Scaled(left), form->Scaled(top), size.cx, size.cy};
  }
  const int dpi = Control->CurrentDpi();
  ScaleSpan(left, width, DefaultDpi, dpi);
  ScaleSpan(top, height, DefaultDpi, dpi);
  return TBounds{left, top, width, height};
}

TSizeConstraints TWinVCL::ScaledConstraints() const {
  return TSizeConstraints{Control->Scaled(MaxHeight), Control->Scaled(MaxWidth), Control->Scaled(MinHeight),
                          Control->Scaled(MinWidth)};
}

void TWinVCL::MouseCursor(HWND window) {
  // Storing the window here makes the second test fail, so one call fires at most one point.
  // Repeated WM_SETCURSOR messages for the same window fire nothing more.
  if (window != LastCursorWindow && !MouseInside) {
    MouseInside = true;
    LastCursorWindow = window;
    FireNull(onMouseEnter);
  }
  if (window != LastCursorWindow && MouseInside) {
    MouseInside = false;
    LastCursorWindow = window;
    FireNull(onMouseLeave);
  }
}

void TWinVCL::MessageHook(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // The subclass adjusts itself before onSize fires, and both happen before the control's own
      // handler sees the message.
      SizeHook();
      FireNull(onSize);
      break;
    case WM_SETFOCUS: FireNull(onSetFocus); break;
    case WM_KILLFOCUS: FireNull(onKillFocus); break;
    case WM_PAINT: FireNull(onPaint); break;
    case WM_SETCURSOR: MouseCursor(reinterpret_cast<HWND>(Message.WParam)); break;
    case WM_KEYDOWN: FireInt(onKeyDown, static_cast<int32_t>(Message.WParam)); break;
    case WM_KEYUP: FireInt(onKeyUp, static_cast<int32_t>(Message.WParam)); break;
    case WM_CHAR: FireStr(onChar, std::string(1, static_cast<char>(Message.WParam & 0xFF))); break;
    // Both buttons share one point, and the value passed is the key and button flags: 1 for the
    // left button alone, 2 for the right.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: FireInt(onMouseDown, static_cast<int32_t>(Message.WParam)); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: FireInt(onMouseUp, static_cast<int32_t>(Message.WParam)); break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: FireInt(onDblClick, static_cast<int32_t>(Message.WParam)); break;
    case WM_MOUSEWHEEL:
      // The signed wheel delta is the high word. (Dividing the whole WParam by 65536
      // would give -119 for a backward notch whenever a key or button flag is set.)
      FireInt(onMouseWheel, static_cast<int16_t>(HIWORD(Message.WParam)));
      break;
    case WM_MOUSEHOVER: FireNull(onMouseEnter); break;
    case WM_MOUSELEAVE: FireNull(onMouseLeave); break;
    default: break;
  }
  if (SavedWindowProc) SavedWindowProc(Message);
}
