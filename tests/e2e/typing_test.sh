#!/usr/bin/env bash
# Typing as a user does it: a line of Latin and Cyrillic text typed into the description
# text at the end of its third line, selected with Shift+Left, copied with Ctrl+C and read
# from the X clipboard; two undo steps (the selection, then the typing) give back the
# original text, read back with Ctrl+A, Ctrl+C; the chords Ctrl+Q R (text top) and
# Ctrl+K Ctrl+T (select the word) reach their commands.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

sentinel="nothing copied yet"
# Puts the sentinel on the clipboard, waits until it is served, then runs the keys and
# prints what the clipboard holds afterwards.
xclip_pid=""
set_sentinel() {
  [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null
  printf '%s' "$sentinel" | xclip -i -selection clipboard &
  xclip_pid=$!
  for _ in $(seq 1 50); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$sentinel" ] && return 0
    sleep 0.1
  done
  e2e_fail "xclip does not serve the sentinel"
}
# Keys (xdotool key arguments) that end in a copy; prints the copied text.
copy_with() {
  set_sentinel
  xdotool key --delay 60 "$@" 2>/dev/null
  local got=""
  for _ in $(seq 1 50); do
    got="$(xclip -o -selection clipboard 2>/dev/null)"
    [ "$got" != "$sentinel" ] && break
    sleep 0.1
  done
  printf '%s' "$got"
}

e2e_start
win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"
sleep 1
read -r win_x win_y _ _ <<<"$(e2e_geometry "$win")"
# The pointer inside the editor, the window focused: keys go through XTEST from here on.
xdotool mousemove $((win_x + 200)) $((win_y + 100)) 2>/dev/null
xdotool windowfocus "$win" 2>/dev/null
sleep 0.5

original="$(copy_with ctrl+a ctrl+c)"
[ "$original" != "$sentinel" ] || e2e_fail "Ctrl+A, Ctrl+C copied nothing"
expected="$(tr -d '\r' <"$E2E_ROOT/resources/str1.txt")"
e2e_expect_eq "the description text as copied" "$original" "$expected"

# The end of the third line ("Author=Author"), then the typed text.
typed="Hello, Мир 42"
xdotool key --delay 60 ctrl+Home Down Down End 2>/dev/null
xdotool type --delay 40 "$typed" 2>/dev/null
sleep 0.3
copied="$(copy_with $(printf 'shift+Left %.0s' $(seq 1 ${#typed})) ctrl+c)"
e2e_expect_eq "the typed text, selected and copied" "$copied" "$typed"

# Undo: the selection first, then the typed run as one step.
xdotool key --delay 100 ctrl+z ctrl+z 2>/dev/null
sleep 0.3
restored="$(copy_with ctrl+a ctrl+c)"
e2e_expect_eq "the text after two undo steps" "$restored" "$original"

# Chords: Ctrl+Q R to the text top, then Ctrl+K Ctrl+T on the third line's first word
# (Ctrl held between the keys of the second chord).
xdotool key --delay 60 Right ctrl+q r Down Down Right 2>/dev/null
xdotool keydown ctrl key k key t keyup ctrl 2>/dev/null
word="$(copy_with ctrl+c)"
e2e_expect_eq "the word the chords selected" "$word" "Author"

[ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null
e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
