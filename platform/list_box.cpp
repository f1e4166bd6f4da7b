// An owner-drawn list box over the system's LISTBOX window.
#include "platform/list_box.h"

#include <string>

#include "platform/scope_guard.h"
#include "platform/sysutils.h"
#include "platform/window_class.h"

// The window procedure of every window this platform creates (controls.cpp).
LRESULT CALLBACK PlatformWindowProc(HWND, UINT, WPARAM, LPARAM);

namespace {
// The system list box's class: its window procedure, extra bytes and class style.
const WNDCLASSA& SystemListBoxClass() {
  static const WNDCLASSA wc = [] {
    WNDCLASSA result{};
    if (!GetClassInfoA(nullptr, "LISTBOX", &result))
      throw EInvalidOperation("Cannot find the LISTBOX window class");
    return result;
  }();
  return wc;
}

// Registers a class that is the system list box with our window procedure in front.
void RegisterListBoxClass(const std::string& name, UINT style) {
  // Starting from the system's class keeps its extra window bytes, which the system procedure uses
  // for its own state.
  WNDCLASSA wc = SystemListBoxClass();
  wc.style = style;
  wc.lpfnWndProc = PlatformWindowProc;
  wc.hInstance = nullptr;  // this program's module
  wc.lpszClassName = name.c_str();
  RegisterWindowClass(wc);
}

// Child window identifiers, so that a row measurement (which names only the identifier)
// finds its list box.
int NextListBoxId() {
  static int next = 0x4C00;
  return ++next;
}
}  // namespace

TListBox::TListBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TStringList>()), FCanvas(std::make_unique<TCanvas>()) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
}

TListBox::~TListBox() {
  // The window goes first, while its own procedure still frees what it keeps.
  DestroyHandle();
}

void TListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // An owner-drawn list box without LBS_HASSTRINGS keeps just the pointer from LB_ADDSTRING; with
  // it the window copies the text, so LoadItems can pass a string that dies at the end of its loop
  // step.
  params.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  params.Style |= FStyle == TListBoxStyle::lbOwnerDrawVariable ? LBS_OWNERDRAWVARIABLE : LBS_OWNERDRAWFIXED;
  if (FCtl3D) params.ExStyle |= WS_EX_CLIENTEDGE;
  params.WindowClassStyle = SystemListBoxClass().style;
}

void TListBox::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  RegisterListBoxClass(params.WinClassName, params.WindowClassStyle);
  // Set before CreateWindowExA, since creation already sends messages to the window procedure.
  FDefWndProc = SystemListBoxClass().lpfnWndProc;
  HMENU id =
      (params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextListBoxId())) : nullptr;
  HWND window = CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(),
                                params.Style, params.X, params.Y, params.Width, params.Height,
                                params.WndParent, id, GetModuleHandleA(nullptr), this);
  if (!window) throw EInvalidOperation("Cannot create the window of '" + Name() + "'");
  FHandle = window;
  // Fixed rows share one height, set here before the rows are added; rows of the variable style
  // are measured one at a time through CN_MEASUREITEM as LoadItems adds them.
  if (FStyle != TListBoxStyle::lbOwnerDrawVariable) SendMessageA(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
  LoadItems();
}

void TListBox::DestroyWnd() {
  // The selection lives in the window, so it is read out while the handle still exists; LoadItems
  // selects it again in the next window.
  if (FHandle) FSavedIndex = ItemIndex();
  TWinControl::DestroyWnd();
}

// Refills the window from FItems with redrawing off, then selects FSavedIndex, where -1 clears the
// selection. CreateParams adds no LBS_SORT, so rows keep the order of FItems and DrawItem can use
// the row number as the string's index. Turning redrawing on again paints nothing by itself, hence
// the final InvalidateRect.
void TListBox::LoadItems() {
  SendMessageA(FHandle, WM_SETREDRAW, FALSE, 0);
  SendMessageA(FHandle, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < FItems->Count(); ++i) {
    const std::string item = FItems->Strings(i);
    SendMessageA(FHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  SendMessageA(FHandle, LB_SETCURSEL, static_cast<WPARAM>(FSavedIndex), 0);
  SendMessageA(FHandle, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TListBox::SetItems(const TStrings& value) {
  // Given the list's own Items(), Clear would empty the source before the copy; in that case the
  // strings are just loaded again.
  if (&value != FItems.get()) {
    FItems->Clear();
    for (int i = 0; i < value.Count(); ++i) FItems->Add(value.Strings(i));
  }
  FSavedIndex = -1;
  if (FHandle) LoadItems();
}

int TListBox::ItemIndex() const {
  if (!FHandle) return FSavedIndex;
  return static_cast<int>(SendMessageA(FHandle, LB_GETCURSEL, 0, 0));
}

void TListBox::SetItemIndex(int value) {
  // With three items, 3 or -2 becomes -1, which LB_SETCURSEL takes as no selection.
  if (value < -1 || value >= FItems->Count()) value = -1;
  FSavedIndex = value;
  if (FHandle) SendMessageA(FHandle, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void TListBox::SetItemHeight(int value) {
  if (value <= 0 || value == FItemHeight) return;
  FItemHeight = value;
  // In the variable style the new height is the starting value for later measurements; rows
  // already in the window keep theirs.
  if (FHandle && FStyle != TListBoxStyle::lbOwnerDrawVariable) {
    SendMessageA(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
    InvalidateRect(FHandle, nullptr, TRUE);
  }
}

void TListBox::SetStyle(TListBoxStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  // The owner-draw style bits take effect when a window is made, so a change needs a new window.
  RecreateWnd();
}

int TListBox::TopIndex() const {
  if (!FHandle) return 0;
  return static_cast<int>(SendMessageA(FHandle, LB_GETTOPINDEX, 0, 0));
}

int TListBox::ItemAtPos(POINT pos) const {
  if (!FHandle) return -1;
  RECT client;
  GetClientRect(FHandle, &client);
  // LB_ITEMFROMPOINT names the nearest row even for a point outside the client area, so such
  // points are turned away first.
  if (!PtInRect(&client, pos)) return -1;
  const LRESULT found = SendMessageA(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(pos.x, pos.y));
  if (HIWORD(found) != 0) return -1;  // below the last row
  return LOWORD(found);
}

RECT TListBox::ItemRect(int index) const {
  RECT rect{0, 0, 0, 0};
  if (FHandle)
    SendMessageA(FHandle, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void TListBox::DrawItem(int Index, const RECT& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count())
    FCanvas->TextOut(Rect.left + 2, Rect.top, FItems->Strings(Index));
}

void TListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TListBox::DrawItemMessage(const DRAWITEMSTRUCT& item) {
  TOwnerDrawState state = 0;
  if (item.itemState & ODS_SELECTED) state |= odSelected;
  if (item.itemState & ODS_GRAYED) state |= odGrayed;
  if (item.itemState & ODS_DISABLED) state |= odDisabled;
  if (item.itemState & ODS_CHECKED) state |= odChecked;
  if (item.itemState & ODS_FOCUS) state |= odFocused;
  FCanvas->SetHandle(item.hDC);
  // Copying the control's font for each row also resets the text colour, which an earlier selected
  // row changed to clHighlightText.
  FCanvas->Font().Assign(Font());
  if (state & odSelected) {
    FCanvas->Brush().SetColor(clHighlight);
    FCanvas->Font().SetColor(clHighlightText);
  } else {
    FCanvas->Brush().SetColor(FColor);
  }
  // The DC is borrowed for this one row; the guard lets go of it even when an OnDrawItem handler
  // throws.
  auto release = Finally([&] { FCanvas->SetHandle(nullptr); });
  // An empty list box with the focus sends itemID 0xFFFFFFFF, which becomes -1 here and gets the
  // background but no DrawItem call.
  const int index = static_cast<int>(item.itemID);
  if (index >= 0 && index < FItems->Count())
    DrawItem(index, item.rcItem, state);
  else
    FCanvas->FillRect(item.rcItem);
  if ((state & odFocused) && (item.itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)))
    DrawFocusRect(item.hDC, &item.rcItem);
}

void TListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_DRAWITEM:
      DrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam));
      message.Result = TRUE;
      return;
    case CN_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      // The height starts at FItemHeight and the handler may change it: from 16, a handler setting
      // 30 gives 30, and one setting 0 falls back to 16.
      int height = FItemHeight;
      if (FStyle == TListBoxStyle::lbOwnerDrawVariable && item.itemID != static_cast<UINT>(-1))
        MeasureItem(static_cast<int>(item.itemID), height);
      item.itemHeight = static_cast<UINT>(height > 0 ? height : FItemHeight);
      message.Result = TRUE;
      return;
    }
    default: break;
  }
  TWinControl::WndProc(message);
}
