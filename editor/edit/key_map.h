#pragma once
// The key map: bindings of one key, or of a chord of two keys pressed one after the other,
// each with its shift state, to an editor command. Portable (no windows.h): the key codes
// and shift bits it needs are defined here with the platform's values.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes.h"

// A shift state in its one-byte form, as key events carry it; compared for exact equality.
using TKeyShift = uint8_t;
inline constexpr TKeyShift ksNone = 0, ksShift = 1, ksAlt = 2, ksCtrl = 4;

// Virtual-key codes used by the default bindings (letters and digits are their own codes).
inline constexpr uint16_t vkBack = 8, vkTab = 9, vkReturn = 13, vkEscape = 27, vkSpace = 32;
inline constexpr uint16_t vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36;
inline constexpr uint16_t vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40;
inline constexpr uint16_t vkInsert = 45, vkDelete = 46;

// One binding: a single key (SecondKey 0, SecondShift empty) or a two-key chord.
class TEditKey : public TObject {
 public:
  TEditKey(uint16_t Command, uint16_t Key, TKeyShift Shift);
  TEditKey(uint16_t Command, uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2);

  uint16_t FirstKey = 0;
  uint16_t SecondKey = 0;
  TKeyShift FirstShift = ksNone;
  TKeyShift SecondShift = ksNone;
  uint16_t Command = 0;
};

// The bindings in the order they were added; single keys and chords share one list.
class TKeyboard : public TObject {
 public:
  TKeyboard() = default;
  ~TKeyboard() override;

  // Appends a single-key binding.
  void AddKey(uint16_t Command, uint16_t Key, TKeyShift Shift);
  // Appends a chord binding: Key1 with Shift1, then Key2 with Shift2.
  void AddChord(uint16_t Command, uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2);
  // Destroys every binding.
  void ClearKeys();
  // The first binding whose first key and shift state equal Key and Shift decides: its
  // command for a single key, mcChordPrefix for a chord; mcNone (0) when none matches.
  uint16_t FindCommand(uint16_t Key, TKeyShift Shift) const;
  // The command of the first chord whose four key fields equal the arguments; mcNone when none.
  uint16_t FindChordCommand(uint16_t Key1, TKeyShift Shift1, uint16_t Key2, TKeyShift Shift2) const;
  // Replaces the bindings by the editor's 127 default ones (73 single keys, 54 chords).
  void LoadDefaultKeys();

  const std::vector<std::unique_ptr<TEditKey>>& Bindings() const { return FBindings; }

 private:
  std::vector<std::unique_ptr<TEditKey>> FBindings;
};

// What key-down handling keeps from one key to the next, as one value written only by its
// operations: a chord's first key waiting for the second, and whether the character message
// of the last key-down is to be dropped (the key map, or the handler, took that key).
struct TKeyState {
  bool KeyHandled = false;    // the next character message is dropped
  bool ChordPending = false;  // the first key of a chord was pressed
  uint16_t ChordKey = 0;      // the last key-down that went through the single-key lookup
  TKeyShift ChordShift = ksNone;

  // A key while no chord waits: its command from Keys (mcChordPrefix: the chord now waits
  // for its second key; mcNone: unbound, its character goes through).
  uint16_t FirstKey(const TKeyboard& Keys, uint16_t Key, TKeyShift Shift);
  // The key after a chord's first: the chord's command, or mcNone; either way the chord
  // ends and the key's character is dropped.
  uint16_t SecondKey(const TKeyboard& Keys, uint16_t Key, TKeyShift Shift);
  // The handler took the key itself (Tab moving the focus): its character is dropped.
  void TakeKey() { KeyHandled = true; }
  // The character message of the last key-down came and was dropped.
  void CharacterDropped() { KeyHandled = false; }
  bool operator==(const TKeyState&) const = default;
};
