// The editor's side of accessibility: the provider made on request, answered through
// WM_GETOBJECT, told of changes, and disconnected when the window goes.
#include <utility>

#include "editor/access/editor_provider.h"
#include "editor/access/legacy_object.h"
#include "editor/memo_ex.h"

void TCustomMemoEx::TProviderRelease::operator()(TEditorProvider* Provider) const {
  Provider->Disconnect();
  Provider->Release();
}

TEditorProvider& TCustomMemoEx::AccessProvider() {
  if (!FAccessProvider) {
    // The provider asks for its calls on this thread's apartment (COM threading): the
    // window's thread joins a single-threaded one unless it has one already.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FAccessProvider.reset(TEditorProvider::Create(*this));
  }
  return *FAccessProvider;
}

bool TCustomMemoEx::AnswerAccessRequest(TMessage& Message) {
  if (IsDestroying()) return false;
  const LONG id = static_cast<LONG>(Message.LParam);
  if (id == UiaRootObjectId) {
    Message.Result = UiaReturnRawElementProvider(FHandle, Message.WParam, Message.LParam, &AccessProvider());
    return true;
  }
  // Older readers: the client and the caret are ours.
  if (id == OBJID_CLIENT || id == OBJID_CARET) {
    Message.Result = AnswerLegacyRequest(AccessProvider(), id, Message.WParam);
    return true;
  }
  // Every other request goes to UI Automation once a client has the provider (it answers
  // what it serves); what it leaves (the window, its scroll bars) is the system's.
  if (!FAccessProvider) return false;
  Message.Result =
      UiaReturnRawElementProvider(FHandle, Message.WParam, Message.LParam, FAccessProvider.get());
  return Message.Result != 0;
}

void TCustomMemoEx::ReleaseAccessProvider() {
  if (!FAccessProvider) return;
  // The window's pending answers go first, then the clients.
  UiaReturnRawElementProvider(FHandle, 0, 0, nullptr);
  FAccessProvider.reset();
}

void TCustomMemoEx::NotifyAccess(TAccessEvent Event) {
  // An edit raises its text and selection events once, at its end; a text event tells of
  // spans made since the last one, and no change of the text raises none.
  if (FEditDepth > 0 && Event == TAccessEvent::SelectionChanged) {
    FSelectionEventWaits = true;
    return;
  }
  if (FEditDepth > 0 && Event == TAccessEvent::TextChanged) {
    FTextEventWaits = true;
    return;
  }
  if (Event == TAccessEvent::TextChanged && !std::exchange(FSpans.Changed, false)) return;
  if (!FAccessProvider || IsLoading() || IsDestroying()) return;
  switch (Event) {
    case TAccessEvent::TextChanged: FAccessProvider->Raise(UIA_Text_TextChangedEventId); break;
    case TAccessEvent::SelectionChanged: FAccessProvider->Raise(UIA_Text_TextSelectionChangedEventId); break;
    case TAccessEvent::FocusChanged: FAccessProvider->Raise(UIA_AutomationFocusChangedEventId); break;
    case TAccessEvent::StateChanged: FAccessProvider->CheckProperties(); break;
  }
}
