#pragma once
// Bindings as people read them ("Ctrl+K, Ctrl+T", "mcSelectWord"), and the Markdown table
// of the default bindings that README.md carries.
#include <cstdint>
#include <string>

#include "editor/edit/key_map.h"

// "Ctrl+Shift+Home", "Alt+Backspace", "Page Up", "K".
std::string KeyText(uint16_t Key, TKeyShift Shift);
// "Ctrl+Left" for a single key, "Ctrl+K, T" for a chord.
std::string BindingKeys(const TEditKey& Binding);
// "mcSelectWord", "mcSetBookmark3"; the number for a command with no name.
std::string CommandText(uint16_t Command);
// The Markdown table (header and one row per binding, in list order) of the default keys.
std::string DefaultKeysTable();
