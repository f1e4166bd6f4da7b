// Caret movement and selection commands, and the word rules.
