// The completion drop-down list.
#include "editor/completion/completion_list.h"

#include <windowsx.h>

#include "editor/completion/completion.h"
#include "editor/memo_ex.h"
#include "platform/dpi.h"
#include "platform/forms.h"

// The high bit of GetKeyState is the held state; the low bit, a toggle such as Caps Lock, is
// masked out.
bool IsKeyDown(int VirtualKey) { return (GetKeyState(VirtualKey) & 0x8000) != 0; }

TMemoExCompletionList::TMemoExCompletionList(TCustomMemoEx* editor) : TListBox(editor), Editor(editor) {
  FLeft = -1000;
  SetVisible(false);
  FTabStop = false;
  SetParentFont(false);
  SetParent(editor);
  SetCtl3D(false);
  TrackTimer = std::make_unique<TTimer>(nullptr);
  TrackTimer->SetEnabled(false);
  TrackTimer->SetInterval(200);
  TrackTimer->OnTimer = [this](TObject*) { TrackTimerTick(); };
  SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  SetItemHeight(13);
}

// The timer goes first, since its callback holds this object. The window is destroyed here rather
// than in the base destructor, where virtual calls would no longer reach this class's overrides.
TMemoExCompletionList::~TMemoExCompletionList() {
  TrackTimer.reset();
  DestroyHandle();
}

void TMemoExCompletionList::CreateParams(TCreateParams& params) {
  TListBox::CreateParams(params);
  params.Style |= WS_BORDER;
  params.ExStyle |= WS_EX_TOOLWINDOW;
  params.WindowClassStyle |= CS_SAVEBITS;
}

void TMemoExCompletionList::CreateWnd() {
  // The base must create the window first: FHandle is what gets reparented, again each time the
  // window is made anew.
  TListBox::CreateWnd();
  // A top-level window, so that the list may reach outside the editor and the form.
  ::SetParent(FHandle, nullptr);
}

void TMemoExCompletionList::ShowAtCaret(int ItemCount) {
  TCompletion& completion = Editor->Completion();
  // The + 1 takes the row below the caret's: with TopLine 10 and CaretY 12 the row asked for is 3,
  // not 2. The cell is relative to the editor's client area, so the origin in screen coordinates
  // goes along with it.
  const RECT cell = Editor->CellRect(Editor->CaretX - Editor->LeftCol, Editor->CaretY - Editor->TopLine + 1);
  POINT origin{0, 0};
  ClientToScreen(Editor->Handle(), &origin);
  TListPlacementInput in;
  in.CellLeft = cell.left;
  in.CellTop = cell.top;
  in.OriginX = origin.x;
  in.OriginY = origin.y;
  // The lengths a host gives are for 96 DPI; the borders are the display's.
  const int dpi = Editor->CurrentDpi();
  in.BorderX = SystemMetricForDpi(SM_CXBORDER, dpi);
  in.BorderY = SystemMetricForDpi(SM_CYBORDER, dpi);
  in.ItemCount = ItemCount;
  in.DropDownCount = completion.DropDownCount;
  in.DropDownWidth = Editor->Scaled(completion.DropDownWidth);
  in.ItemHeight = Editor->Scaled(completion.ItemHeight);
  in.CellHeight = Editor->CellHeight;
  in.EditorWidth = Editor->Width();
  in.ScreenHeight = Screen().Height();
  const TListPlacement place = PlaceCompletionList(in);
  SetBounds(place.Left, place.Top, place.Width, place.Height);
  // SWP_NOSIZE makes the two zeros ignored, and SWP_NOACTIVATE leaves the focus in the editor
  // while the list comes to the top.
  SetWindowPos(Handle(), HWND_TOP, place.Left, place.Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
}

// A host's OnDrawItem replaces the drawing below entirely. Otherwise field 1 of the line stands at
// the left and, for templates, field 0 in bold at the right.
void TMemoExCompletionList::DrawItem(int Index, const RECT& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    TListBox::DrawItem(Index, Rect, State);
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.FillRect(Rect);
  const TCompletion& completion = Editor->Completion();
  const std::string line = Items().Strings(Index);
  constexpr int margin = 3;
  // The lines are bytes of the editor's text, shown as characters of its code page.
  const TCodePage& codePage = Editor->DocumentCodePage();
  canvas.TextOut(Rect.left + margin, Rect.top, GetField(line, 1, completion.Separator), codePage);
  if (completion.Mode() == cmTemplates) {
    const std::string name = GetField(line, 0, completion.Separator);
    // Bold is set before TextExtent measures the name, so that the width fits what is drawn. With
    // Rect.right 200 and a name 40 wide, the text starts at 154 and ends 6 pixels before the edge.
    canvas.Font().SetStyle(canvas.Font().Style() | fsBold);
    canvas.TextOut(Rect.right - 2 * margin - canvas.TextExtent(name, codePage).cx, Rect.top, name, codePage);
  }
}

void TMemoExCompletionList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The capture keeps moves and the release coming here when the pointer leaves the list; drag
  // scrolling depends on it.
  SetCapture(Handle());
  const int index = ItemAtPos(POINT{X, Y});
  // A press where there is no item keeps the current selection.
  if (index >= 0) SetItemIndex(index);
  TListBox::MouseDown(Button, Shift, X, Y);
}

void TMemoExCompletionList::MouseMove(TShiftState Shift, int X, int Y) {
  // Kept for the timer, because a pointer held still outside the list sends no further moves.
  LastMouseY = Y;
  if (IsKeyDown(VK_LBUTTON)) {
    const int index = ItemAtPos(POINT{X, Y});
    if (index >= 0) SetItemIndex(index);
  }
  // Dragged above or below the list (the mouse is captured): scroll, faster far outside.
  const int height = ClientHeight();
  TrackTimer->SetEnabled(Y < 0 || Y > height);
  // With items 13 high and a client height of 130, Y from -13 to -1 or 131 to 143 scrolls every
  // 200 ms, and Y of -14 or 144 every 50 ms.
  const bool farOutside = Y < -ItemHeight() || Y > height + ItemHeight();
  TrackTimer->SetInterval(farOutside ? 50 : 200);
  TListBox::MouseMove(Shift, X, Y);
}

// Each tick scrolls one line towards the side where the pointer was last seen, and does nothing
// when that was inside the list.
void TMemoExCompletionList::TrackTimerTick() {
  if (LastMouseY < 0)
    SendMessageA(Handle(), WM_VSCROLL, SB_LINEUP, 0);
  else if (LastMouseY > ClientHeight())
    SendMessageA(Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
}

void TMemoExCompletionList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  ReleaseCapture();
  TrackTimer->SetEnabled(false);
  const RECT client = ClientRect();
  // A key may have closed the list while the button was held (the capture outlives it):
  // that release has nothing left to accept.
  const bool accept =
      Button == TMouseButton::mbLeft && PtInRect(&client, POINT{X, Y}) && Editor->Completion().ListShown();
  TListBox::MouseUp(Button, Shift, X, Y);
  // Every release closes the list, but only a left one inside the client area accepts the item.
  Editor->Completion().CloseList(accept);
}

void TMemoExCompletionList::WndProc(TMessage& message) {
  // The mouse is handled here and never reaches the system list, which would take the
  // focus from the editor.
  const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
  // The coordinates above are sign-extended, so Y is negative above the list, as MouseMove
  // expects.
  const TShiftState shift = KeysToShiftState(message.WParam);
  switch (message.Msg) {
    // The click does not activate the window, yet its button message still arrives.
    case WM_MOUSEACTIVATE: message.Result = MA_NOACTIVATE; return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: MouseDown(TMouseButton::mbLeft, shift, x, y); return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDown(TMouseButton::mbRight, shift, x, y); return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDown(TMouseButton::mbMiddle, shift, x, y); return;
    case WM_LBUTTONUP: MouseUp(TMouseButton::mbLeft, shift, x, y); return;
    case WM_RBUTTONUP: MouseUp(TMouseButton::mbRight, shift, x, y); return;
    case WM_MBUTTONUP: MouseUp(TMouseButton::mbMiddle, shift, x, y); return;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); return;
    // Closes without accepting, then goes on to the base handler as well.
    case WM_CANCELMODE: Editor->Completion().CloseList(false); break;
    case CM_HINTSHOW: message.Result = 1; return;
    default: break;
  }
  // The WM_VSCROLL messages sent by TrackTimerTick also pass through here to the system list.
  TListBox::WndProc(message);
}
