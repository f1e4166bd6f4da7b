#pragma once
// Real key input through SendInput: key state (GetKeyState), the message queue and the
// character messages that TranslateMessage makes behave as they do for a user's keys.
#include "platform/windows_api.h"

#include <vector>

class KeyInput {
 public:
  KeyInput& Down(WORD key) { return Add(key, 0); }
  KeyInput& Up(WORD key) { return Add(key, KEYEVENTF_KEYUP); }
  KeyInput& Tap(WORD key) { return Down(key).Up(key); }
  // The key with Ctrl, Alt and Shift (any of them) held around it.
  KeyInput& Press(WORD key, bool ctrl = false, bool alt = false, bool shift = false) {
    if (ctrl) Down(VK_CONTROL);
    if (alt) Down(VK_MENU);
    if (shift) Down(VK_SHIFT);
    Tap(key);
    if (shift) Up(VK_SHIFT);
    if (alt) Up(VK_MENU);
    if (ctrl) Up(VK_CONTROL);
    return *this;
  }
  // A character as such (a key press of it, as an input method or an on-screen keyboard
  // sends one): TranslateMessage makes it a character message in UTF-16.
  KeyInput& Char(wchar_t character) {
    for (DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = static_cast<WORD>(character);
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
    return *this;
  }
  // Sends what was added, in order, and starts a new sequence.
  void Send() {
    if (!inputs.empty()) SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    inputs.clear();
  }

 private:
  KeyInput& Add(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    // The navigation keys of the separate block, not of the number pad.
    if ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE)
      flags |= KEYEVENTF_EXTENDEDKEY;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
    return *this;
  }
  std::vector<INPUT> inputs;
};
