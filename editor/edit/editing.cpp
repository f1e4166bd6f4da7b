// Editing commands: Enter, Backspace, Delete, word and line deletion, block case, clipboard.
