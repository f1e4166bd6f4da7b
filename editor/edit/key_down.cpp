// Key-down handling: the key map, two-key chords, handled keys, Tab and the focus.
