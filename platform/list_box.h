#pragma once
// A list box over the system's LISTBOX window, in one of the owner-drawn styles: the
// window keeps the items and the selection and does the scrolling and the key handling;
// the control draws (and measures) the rows.
#include "platform/windows_api.h"

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls.h"
#include "platform/strings.h"

// lbStandard is shown as owner-drawn with fixed rows as well.
enum class TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// State of a row being drawn.
using TOwnerDrawState = uint16_t;
enum : uint16_t { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16 };

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const RECT& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* owner);
  ~TListBox() override;

  const TStrings& Items() const { return *FItems; }
  // Replaces every item; the selection is cleared.
  void SetItems(const TStrings& value);
  // The selected row, -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle value);
  // The first row shown.
  int TopIndex() const;
  // The row at a client point; -1 when there is none (below the last row, outside).
  int ItemAtPos(POINT pos) const;
  RECT ItemRect(int index) const;
  // The canvas of the row being drawn (valid inside DrawItem).
  TCanvas& Canvas() { return *FCanvas; }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  std::string ClassName() const override { return "TListBox"; }
  // Draws one row: the handler when set, otherwise the item's text on the brush.
  virtual void DrawItem(int Index, const RECT& Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);

 private:
  void LoadItems();
  void DrawItemMessage(const DRAWITEMSTRUCT& item);

  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TCanvas> FCanvas;
  int FItemHeight = 16;
  int FSavedIndex = -1;  // the selection while there is no window
  TListBoxStyle FStyle = TListBoxStyle::lbStandard;
};
