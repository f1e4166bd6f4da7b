#pragma once
// A popup menu over the system's menus: items with a caption and a click event, shown at a
// screen point and tracked until the user picks an item or dismisses the menu.
#include "platform/windows_api.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/classes.h"
#include "platform/controls.h"

class TMenuItem : public TObject {
 public:
  std::string Caption;  // "-" makes a separator
  bool Enabled = true;
  TNotifyEvent OnClick;  // Sender: the item
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
  // The control that holds the menu shows it on a context-menu request.
  bool AutoPopup = true;
  // The component the menu was last popped up for; set by that component.
  TComponent* PopupComponent = nullptr;

  // Adds an item at the end; the menu owns it.
  TMenuItem& Add(const std::string& caption, TNotifyEvent onClick = nullptr);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem& Items(int index) const { return *FItems.at(static_cast<size_t>(index)); }

  // Shows the menu with its top-left corner at the screen point (X, Y) and returns when it
  // has closed; the picked item's OnClick runs after that. An empty menu is not shown.
  virtual void Popup(int X, int Y);

 private:
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};
