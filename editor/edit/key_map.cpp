// The key map and the editor's default bindings.
#include "editor/edit/key_map.h"

#include "editor/edit/commands.h"

TEditKey::TEditKey(uint16_t Command, uint16_t Key, TKeyShift Shift)
    : FirstKey(Key), FirstShift(Shift), Command(Command) {}

// Key2 must not be 0: FindCommand would then take the chord for a single key and run its command
// on Key1 alone.
TEditKey::TEditKey(uint16_t Command, uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2)
    : FirstKey(Key1), SecondKey(Key2), FirstShift(Shift1), SecondShift(Shift2), Command(Command) {}

TKeyboard::~TKeyboard() { ClearKeys(); }

// Duplicates are not checked for: a second binding of the same key and shift state is stored, but
// FindCommand goes on answering with the earlier one.
void TKeyboard::AddKey(uint16_t Command, uint16_t Key, TKeyShift Shift) {
  FBindings.push_back(std::make_unique<TEditKey>(Command, Key, Shift));
}

void TKeyboard::AddChord(uint16_t Command, uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2) {
  FBindings.push_back(std::make_unique<TEditKey>(Command, Key1, Shift1, Key2, Shift2));
}

void TKeyboard::ClearKeys() { FBindings.clear(); }

// Scans from the front, so the order of adding settles a clash. Behind a single-key binding of
// Ctrl+K, chords that start with Ctrl+K could not be begun; behind such a chord, a single-key
// Ctrl+K would not be reached.
uint16_t TKeyboard::FindCommand(uint16_t Key, TKeyShift Shift) const {
  for (const auto& binding : FBindings)
    if (binding->FirstKey == Key && binding->FirstShift == Shift)
      return binding->SecondKey == 0 ? binding->Command : mcChordPrefix;
  return 0;
}

// Single keys share the list but hold SecondKey 0, so a nonzero Key2 passes them by.
uint16_t TKeyboard::FindChordCommand(uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2) const {
  for (const auto& binding : FBindings)
    if (binding->FirstKey == Key1 && binding->FirstShift == Shift1 && binding->SecondKey == Key2 &&
        binding->SecondShift == Shift2)
      return binding->Command;
  return 0;
}

uint16_t TKeyState::FirstKey(const TKeyboard& Keys, uint16_t Key, TKeyShift Shift) {
  ChordKey = Key;
  ChordShift = Shift;
  const uint16_t command = Keys.FindCommand(Key, Shift);
  ChordPending = command == mcChordPrefix;
  // True for a chord's first key as well, so Ctrl+K leaves no character behind; an unbound key
  // sets it back to false, whatever the key before left here.
  KeyHandled = command != 0;
  return command;
}

uint16_t TKeyState::SecondKey(const TKeyboard& Keys, uint16_t Key, TKeyShift Shift) {
  const uint16_t command = Keys.FindChordCommand(ChordKey, ChordShift, Key, Shift);
  // Cleared on a miss too. After Ctrl+K, a plain Left completes no chord and is not tried as a
  // single key, so the caret stays, and the key after it goes through FirstKey again.
  ChordPending = false;
  KeyHandled = true;
  return command;
}

void TKeyboard::LoadDefaultKeys() {
  // Without this a second call would append the whole set again behind the first.
  ClearKeys();
  // 4 | 1 = 5. Shift states are compared whole, so Ctrl+Shift+R records a macro while Ctrl+R alone
  // is unbound.
  constexpr TKeyShift ctrlShift = ksCtrl | ksShift;

  AddKey(mcLeft, vkLeft, ksNone);
  AddKey(mcRight, vkRight, ksNone);
  AddKey(mcUp, vkUp, ksNone);
  AddKey(mcDown, vkDown, ksNone);
  AddKey(mcSelLeft, vkLeft, ksShift);
  AddKey(mcSelRight, vkRight, ksShift);
  AddKey(mcSelUp, vkUp, ksShift);
  AddKey(mcSelDown, vkDown, ksShift);
  AddKey(mcLineStart, vkHome, ksNone);
  AddKey(mcSelLineStart, vkHome, ksShift);
  AddKey(mcEditorTop, vkHome, ksCtrl);
  AddKey(mcSelEditorTop, vkHome, ctrlShift);
  AddKey(mcLineEnd, vkEnd, ksNone);
  AddKey(mcSelLineEnd, vkEnd, ksShift);
  AddKey(mcEditorBottom, vkEnd, ksCtrl);
  AddKey(mcSelEditorBottom, vkEnd, ctrlShift);
  AddKey(mcWordLeft, vkLeft, ksCtrl);
  AddKey(mcWordRight, vkRight, ksCtrl);
  AddKey(mcSelWordLeft, vkLeft, ctrlShift);
  AddKey(mcSelWordRight, vkRight, ctrlShift);
  AddKey(mcSelectAll, 'A', ksCtrl);
  AddKey(mcWindowTop, vkPrior, ksCtrl);
  AddKey(mcWindowBottom, vkNext, ksCtrl);
  AddKey(mcPageUp, vkPrior, ksNone);
  AddKey(mcPageDown, vkNext, ksNone);
  AddKey(mcSelPageUp, vkPrior, ksShift);
  AddKey(mcSelPageDown, vkNext, ksShift);
  AddKey(mcScrollUp, vkUp, ksCtrl);
  AddKey(mcScrollDown, vkDown, ksCtrl);
  AddKey(mcToggleInsert, vkInsert, ksNone);
  AddKey(mcBreakLine, vkReturn, ksNone);
  AddKey(mcBackspace, vkBack, ksNone);
  AddKey(mcBackspace, vkBack, ksShift);
  AddKey(mcDeleteWordLeft, vkBack, ksCtrl);
  AddKey(mcDelete, vkDelete, ksNone);
  AddKey(mcTab, vkTab, ksNone);
  AddKey(mcBackTab, vkTab, ksShift);
  AddKey(mcDeleteSelection, vkDelete, ksCtrl);
  AddKey(mcCopy, vkInsert, ksCtrl);
  AddKey(mcCut, vkDelete, ksShift);
  AddKey(mcPaste, vkInsert, ksShift);
  AddKey(mcCopy, 'C', ksCtrl);
  AddKey(mcCut, 'X', ksCtrl);
  AddKey(mcPaste, 'V', ksCtrl);
  // Counts on the ten bookmark commands having consecutive numbers: n = 3 binds mcSetBookmark0 + 3
  // to the key code of '3'.
  for (uint16_t n = 0; n <= 9; ++n) AddKey(mcSetBookmark0 + n, '0' + n, ctrlShift);
  for (uint16_t n = 0; n <= 9; ++n) AddKey(mcGotoBookmark0 + n, '0' + n, ksCtrl);
  for (uint16_t n = 0; n <= 9; ++n) {
    // Two entries for each digit, because the second key's shift state must match exactly: Ctrl
    // may be released before the digit or still be held.
    AddChord(mcSetBookmark0 + n, 'K', ksCtrl, '0' + n, ksNone);
    AddChord(mcSetBookmark0 + n, 'K', ksCtrl, '0' + n, ksCtrl);
  }
  for (uint16_t n = 0; n <= 9; ++n) {
    AddChord(mcGotoBookmark0 + n, 'Q', ksCtrl, '0' + n, ksNone);
    AddChord(mcGotoBookmark0 + n, 'Q', ksCtrl, '0' + n, ksCtrl);
  }
  AddKey(mcUndo, 'Z', ksCtrl);
  AddKey(mcUndo, vkBack, ksAlt);
  AddKey(mcCompleteIdentifier, vkSpace, ksCtrl);
  AddKey(mcCompleteTemplate, 'J', ksCtrl);
  // The letters after Ctrl+Q are bound with Ctrl released, those after Ctrl+K and Ctrl+O below
  // with Ctrl held; the other way round completes no chord.
  AddChord(mcEditorTop, 'Q', ksCtrl, 'R', ksNone);
  AddChord(mcEditorBottom, 'Q', ksCtrl, 'C', ksNone);
  AddChord(mcLineStart, 'Q', ksCtrl, 'S', ksNone);
  AddChord(mcLineEnd, 'Q', ksCtrl, 'D', ksNone);
  AddChord(mcWindowTop, 'Q', ksCtrl, 'E', ksNone);
  AddChord(mcWindowBottom, 'Q', ksCtrl, 'X', ksNone);
  AddChord(mcWindowTop, 'Q', ksCtrl, 'T', ksNone);
  AddChord(mcWindowBottom, 'Q', ksCtrl, 'U', ksNone);
  AddKey(mcDeleteWord, 'T', ksCtrl);
  AddKey(mcBreakLine, 'N', ksCtrl);
  AddKey(mcDeleteLine, 'Y', ksCtrl);
  AddChord(mcSelectWord, 'K', ksCtrl, 'T', ksCtrl);
  AddChord(mcUpperCaseBlock, 'K', ksCtrl, 'O', ksCtrl);
  AddChord(mcLowerCaseBlock, 'K', ksCtrl, 'N', ksCtrl);
  AddChord(mcToggleCaseBlock, 'O', ksCtrl, 'U', ksCtrl);
  AddChord(mcInsertBlock, 'K', ksCtrl, 'R', ksCtrl);
  AddChord(mcSaveBlock, 'K', ksCtrl, 'W', ksCtrl);
  AddKey(mcRecordMacro, 'R', ctrlShift);
  AddKey(mcPlayMacro, 'P', ksCtrl);
}
