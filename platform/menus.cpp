#include "platform/menus.h"

#include <type_traits>

#include "platform/forms.h"

TMenuItem& TPopupMenu::Add(const std::string& caption, TNotifyEvent onClick) {
  auto item = std::make_unique<TMenuItem>();
  item->Caption = caption;
  item->OnClick = std::move(onClick);
  FItems.push_back(std::move(item));
  return *FItems.back();
}

void TPopupMenu::Popup(int X, int Y) {
  if (FItems.empty()) return;
  using TMenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)>;
  TMenuHandle menu(CreatePopupMenu(), &DestroyMenu);
  if (!menu) return;
  // Command ids are the item's index + 1: 0 is what tracking returns when nothing is picked.
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TMenuItem& item = *FItems[i];
    if (item.Caption == "-")
      AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(menu.get(), MF_STRING | (item.Enabled ? 0 : MF_GRAYED), i + 1, item.Caption.c_str());
  }
  // The menu belongs to the window of the component it pops up for, else to the application.
  auto* control = dynamic_cast<TWinControl*>(PopupComponent);
  HWND owner = control && control->HandleAllocated() ? control->Handle() : Application->Handle();
  const UINT_PTR picked = static_cast<UINT_PTR>(TrackPopupMenu(
      menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, X, Y, 0,
      owner, nullptr));
  menu.reset();
  if (picked == 0 || picked > FItems.size()) return;
  TMenuItem& item = *FItems[picked - 1];
  if (item.OnClick) item.OnClick(&item);
}
