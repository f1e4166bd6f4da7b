// Key-down handling: the key map, two-key chords, handled keys, Tab and the focus.
#include "editor/edit/commands.h"
#include "editor/memo_ex.h"
#include "platform/forms.h"

// Key events carry Shift, Alt and Ctrl with the key map's one-byte values.
static_assert(ssShift == ksShift && ssAlt == ksAlt && ssCtrl == ksCtrl);

void TCustomMemoEx::KeyDown(uint16_t& Key, TShiftState Shift) {
  const auto shift = static_cast<TKeyShift>(Shift);

  // An open completion list takes its keys first.
  if (CompletionKeyDown(Key)) return;

  // Tab moves the focus when the editor does not take tabs.
  if (Key == vkTab && (shift == ksNone || shift == ksShift) && (ReadOnly() || !WantTabs)) {
    TCustomForm* form = GetParentForm(this);
    if (!form) return;
    Key = 0;
    // The Tab's character message still comes to this window: drop it like a bound key's.
    FKeyState.TakeKey();
    form->Perform(WM_NEXTDLGCTL, shift == ksShift ? 1 : 0, 0);
    return;
  }

  TEditCommand command = 0;
  if (ChordPending) {
    // The second key of a chord; OnKeyDown does not see it. A key that completes no chord
    // drops it, and its character is dropped too.
    command = FKeyState.SecondKey(*Keyboard, Key, shift);
  } else {
    TCustomControl::KeyDown(Key, Shift);  // OnKeyDown, which may change Key
    command = FKeyState.FirstKey(*Keyboard, Key, shift);
  }

  if (command != 0 && command != mcChordPrefix) {
    Key = 0;
    ExecuteCommand(command);  // errors go on to the window procedure
  }
  // A shown list follows the word the deletion shortened.
  if (command == mcBackspace) CompletionKeyPressed('\b');
}
