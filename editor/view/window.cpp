// The editor's window: its styles, creation, and the table of window messages.
#include <windowsx.h>

#include <algorithm>

#include "editor/completion/completion.h"
#include "editor/edit/commands.h"
#include "editor/memo_ex.h"
#include "editor/view/scroll_bar.h"
#include "platform/forms.h"
#include "platform/scope_guard.h"

void TCustomMemoEx::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (FBorderStyle == TBorderStyle::bsSingle) params.Style |= WS_BORDER;
  if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth)
    params.Style |= WS_HSCROLL;
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth)
    params.Style |= WS_VSCROLL;
  // New-style controls: a sunken client edge in place of the flat border.
  if (Ctl3D() && FBorderStyle == TBorderStyle::bsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
  // Typed characters arrive whole, whatever the system's code page, and go on as bytes of
  // the document's code page.
  params.WideCharacters = true;
}

void TCustomMemoEx::CreateWnd() {
  // The text is measured and drawn in a font made for the display the window is on.
  FFont->SetPixelsPerInch(CurrentDpi());
  TCustomControl::CreateWnd();
  const bool horz = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
  const bool vert = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
  HorzScrollBar->Handle = horz ? FHandle : nullptr;
  VertScrollBar->Handle = vert ? FHandle : nullptr;
  // The new window's bars start from the values the objects already hold.
  if (horz) HorzScrollBar->SetValue(-1, 0);
  if (vert) VertScrollBar->SetValue(-1, 0);
  SetFullRepaint(true);
}

void TCustomMemoEx::Loaded() {
  TCustomControl::Loaded();
  NextClipboardViewer = SetClipboardViewer(Handle());
  UpdateMetrics(true, true);
  TextChanged();
  SelectionChanged();
  ClipboardChanged();
  // The pairs follow the Separator that was loaded with the lines.
  FCompletion->ParseAutoChange();
}

void TCustomMemoEx::Resize() {
  if (IsLoading()) return;
  UpdateMetrics(true, false);
  Invalidate();
  NotifyAccess(TAccessEvent::StateChanged);
}

void TCustomMemoEx::ChangeScale(int FromDpi, int ToDpi) {
  TCustomControl::ChangeScale(FromDpi, ToDpi);
  // The font, the cells and the caret of the new display; the text, the caret's place,
  // the selection and the view stay.
  FFont->SetPixelsPerInch(ToDpi);
  if (FCaretCreated) {
    DestroyCaret();
    MakeCaret();
  }
}

void TCustomMemoEx::MakeCaret() {
  CreateCaret(FHandle, nullptr, Scaled(2), std::max(CellHeight - 2, 1));
  FCaretCreated = true;
  FCaretPlaced = false;  // a new caret stands nowhere until it is put
  FCaretHideDepth = 0;
  UpdateCaret(true);
}

void TCustomMemoEx::FontChanged() {
  UpdateMetrics(true, true);
  Invalidate();
}

void TCustomMemoEx::Invalidate() {
  if (IsLoading() || UpdateCount() > 0) return;
  if (FHandle) InvalidateRect(FHandle, nullptr, FALSE);
}

void TCustomMemoEx::PostCommand(TEditCommand Command) {
  // A command posted by a running command carries a private mark, so that a macro being
  // recorded keeps only the command that posted it (which posts it again on playback).
  PostMessageA(Handle(), EM_EXECUTECOMMAND, Command, FExecuteDepth > 0 ? NestedPostMark : 0);
}

void TCustomMemoEx::DoFocus(TMessage& message) {
  if (TCustomForm* form = GetParentForm(this)) {
    if (!form->SetFocusedControl(this)) return;
  }
  MakeCaret();
  NotifyAccess(TAccessEvent::FocusChanged);
  // The platform fires OnEnter and hands the message on.
  TCustomControl::WndProc(message);
}

void TCustomMemoEx::DoKillFocus(TMessage& message) {
  // A drag does not outlive the focus: no more scrolling, the mouse is let go. The
  // selection stays as it is and stays shown.
  CancelMouseMode();
  if (FCompletion->ListShown()) FCompletion->CloseList(false);
  if (FCaretCreated) {
    DestroyCaret();
    FCaretCreated = false;
  }
  // The platform fires OnExit and hands the message on.
  TCustomControl::WndProc(message);
}

void TCustomMemoEx::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_DESTROY:
      // Also when the editor is the chain's last viewer (no next window): it still has
      // to leave.
      ChangeClipboardChain(FHandle, NextClipboardViewer);
      NextClipboardViewer = nullptr;
      // Clients of the accessibility provider learn that the element is gone.
      ReleaseAccessProvider();
      break;
    case WM_GETOBJECT:
      // Assistive technology asks for the editor's UI Automation provider (access/).
      if (AnswerAccessRequest(message)) return;
      break;
    case WM_SETFOCUS: DoFocus(message); return;
    case WM_KILLFOCUS: DoKillFocus(message); return;
    case WM_CANCELMODE:
      // The system takes the mouse away (a menu or a dialog opens): the drag ends.
      CancelMouseMode();
      break;
    case WM_CAPTURECHANGED:
      // Another window took the mouse during a drag: without its moves the drag can only end.
      if (reinterpret_cast<HWND>(message.LParam) != FHandle) MouseCaptureLost();
      break;
    case WM_CONTEXTMENU: {
      // (-1, -1) is a request from the keyboard; a mouse request names the word under it.
      POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      if (at.x != -1 || at.y != -1) {
        ScreenToClient(FHandle, &at);
        const RECT client = ClientRect();
        if (PtInRect(&client, at)) UpdateWordUnderCursor(at.x, at.y, 0);
      }
      break;
    }
    case WM_ERASEBKGND:
      // The painter covers every pixel; erasing first would only flicker.
      message.Result = 0;
      return;
    case WM_GETDLGCODE:
      TCustomControl::WndProc(message);
      message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (WantTabs) message.Result |= DLGC_WANTTAB;
      return;
    case WM_SYSCHAR:
      if (message.WParam == VK_BACK) {
        message.Result = 0;
        return;
      }
      break;
    case WM_HSCROLL:
      HorzScrollBar->ScrollMessage(message);
      message.Result = 0;
      return;
    case WM_VSCROLL:
      VertScrollBar->ScrollMessage(message);
      message.Result = 0;
      return;
    case WM_MOUSEWHEEL: {
      POINT pos{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
      DoMouseWheel(KeysToShiftState(LOWORD(message.WParam)), static_cast<short>(HIWORD(message.WParam)), pos);
      message.Result = 0;
      return;
    }
    case WM_CUT:
      if (!FReadOnly) PostCommand(mcCut);
      message.Result = 1;
      return;
    case WM_COPY:
      PostCommand(mcCopy);
      message.Result = 1;
      return;
    case WM_PASTE:
      if (!FReadOnly) PostCommand(mcPaste);
      message.Result = 1;
      return;
    // A large copy hands its text over when the clipboard asks (edit/clipboard.cpp).
    case WM_RENDERFORMAT: RenderClipboardText(static_cast<UINT>(message.WParam)); return;
    case WM_RENDERALLFORMATS: RenderAllClipboardText(); return;
    case WM_DESTROYCLIPBOARD: ReleaseClipboardText(); return;
    case WM_DRAWCLIPBOARD:
      ClipboardChanged();
      if (NextClipboardViewer) SendMessageA(NextClipboardViewer, message.Msg, message.WParam, message.LParam);
      return;
    case WM_CHANGECBCHAIN:
      message.Result = 0;
      if (reinterpret_cast<HWND>(message.WParam) == NextClipboardViewer)
        NextClipboardViewer = reinterpret_cast<HWND>(message.LParam);
      else if (NextClipboardViewer)
        SendMessageA(NextClipboardViewer, message.Msg, message.WParam, message.LParam);
      return;
    case EM_EXECUTECOMMAND: {
      // Runs from the message loop, after the command that posted it has ended.
      const bool nested = FRunningNestedPost;
      FRunningNestedPost = message.LParam == NestedPostMark;
      auto restore = Finally([this, nested] { FRunningNestedPost = nested; });
      ExecuteCommand(static_cast<TEditCommand>(message.WParam & 0xFFFF));
      message.Result = 1;
      return;
    }
    case CM_SYSCOLORCHANGE:
      // The system's colours changed: everything is painted again; the base passes the
      // notification on to any child control.
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(message);
}
