#!/usr/bin/env bash
# Editing keys in the running program, as a user types them: Tab under a line (smart tab),
# Enter under the indented line (auto-indent), Tab twice and Shift+Tab on a selected block,
# Backspace at a line start (the lines join), the upper-case chord on a block. The text is
# read back from the clipboard after Ctrl+A, Ctrl+C; then the undo key, pressed until
# nothing is left to undo, must give the original text back byte for byte. Ctrl+T at a
# line end and Ctrl+Backspace at a line start only move the caret. The redo
# command (it has no key of its own: another program sends it) shows its error in a
# message box, and the program goes on editing once the box is closed.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
send_exe="$(dirname "$E2E_EXE")/tests/e2e/send_editor_message.exe"
[ -f "$send_exe" ] || e2e_fail "no message sender at $send_exe"
# The message box's text, in Wine's trace (handed on when the program has ended).
export WINEDEBUG=trace+msgbox

e2e_start_editor

# The editor's whole text through select-all and copy, into the file $1.
copy_text() {
  e2e_keys "$win" key ctrl+a
  e2e_copy_out "$1" "Ctrl+A, Ctrl+C" e2e_keys "$win" key ctrl+c
  # Back to the start with no selection.
  e2e_keys "$win" key ctrl+Home
  sleep 0.3
}

# Fails with the message $3 and the first lines of the difference when file $1 is not
# byte for byte the expected file $2.
expect_same_text() {
  if ! cmp -s "$1" "$2"; then
    diff "$2" "$1" | head -20 >&2
    e2e_fail "$3"
  fi
}

copy_text "$E2E_TMP/original.txt"
head -n 1 "$E2E_TMP/original.txt" | grep -qx '\[About\]' || e2e_fail "the text does not start with [About]"

# Line 2 indented by Tab under "[About]" (just after its end: 7 blanks); Enter at its end
# gives a new line with the same indentation.
e2e_keys "$win" key Down key Home key Tab key End key Return
sleep 0.3
# Lines 1 to 3 selected from column 0 to column 0: indented twice, unindented once.
e2e_keys "$win" key ctrl+Home key shift+Down key shift+Down key shift+Down
sleep 0.3
e2e_keys "$win" key Tab
sleep 0.5
e2e_keys "$win" key Tab
sleep 0.5
e2e_keys "$win" key shift+Tab
sleep 0.5
# Backspace at the start of line 4 joins it to the indented empty line above.
e2e_keys "$win" key Home key BackSpace
sleep 0.3
# Lines 1 to 3 in upper case (Ctrl+K, Ctrl+O); the block stays selected, Ctrl+Home drops it.
e2e_keys "$win" key ctrl+Home key shift+Down key shift+Down key shift+Down
sleep 0.3
e2e_keys "$win" keydown ctrl key k key o keyup ctrl
sleep 0.5

copy_text "$E2E_TMP/edited.txt"
blanks7="       "
blanks8="        "
{
  printf '%s\n' "${blanks8}[ABOUT]"
  printf '%s\n' "${blanks8}${blanks7}$(sed -n 2p "$E2E_TMP/original.txt" | tr a-z A-Z)"
  printf '%s\n' "${blanks8}${blanks7}$(sed -n 3p "$E2E_TMP/original.txt" | tr a-z A-Z)"
  sed -n '4,$p' "$E2E_TMP/original.txt"
} >"$E2E_TMP/expected.txt"
expect_same_text "$E2E_TMP/edited.txt" "$E2E_TMP/expected.txt" \
  "the edited text is not what the keys should give"

# Undo everything, one key press at a time.
for _ in $(seq 1 40); do
  e2e_keys "$win" key ctrl+z
done
sleep 0.5
copy_text "$E2E_TMP/undone.txt"
expect_same_text "$E2E_TMP/undone.txt" "$E2E_TMP/original.txt" \
  "undoing every step did not give the original text back"

# Word deletion at a line's edges deletes nothing and moves the caret: Ctrl+T at the end of
# "[About]" goes to the start of the next line, where "#" is typed; Ctrl+Backspace at the
# start of the line after it goes back to the end of that line, where "!" is typed.
e2e_keys "$win" key ctrl+Home key End key ctrl+t type --delay 40 "#"
sleep 0.3
e2e_keys "$win" key Down key Home key ctrl+BackSpace type --delay 40 "!"
sleep 0.5
copy_text "$E2E_TMP/words.txt"
{
  sed -n 1p "$E2E_TMP/original.txt"
  printf '#%s!\n' "$(sed -n 2p "$E2E_TMP/original.txt")"
  sed -n '3,$p' "$E2E_TMP/original.txt"
} >"$E2E_TMP/words_expected.txt"
expect_same_text "$E2E_TMP/words.txt" "$E2E_TMP/words_expected.txt" \
  "Ctrl+T at a line end or Ctrl+Backspace at a line start changed the text"

# Redo: the sender waits while the box is open (the box, captioned with the program's
# name, shows that the command arrived); Enter closes it, and the editor then still takes
# keys.
"$E2E_ROOT/scripts/wine-run" "$send_exe" "Test VCL" command 377 >/dev/null 2>&1 &
SEND_PID=$!
box="$(e2e_find_window "TestVCL" 30)" || e2e_fail "redo showed no message box"
sleep 0.5
e2e_keys "$box" key Return
e2e_eventually 10 e2e_no_window "TestVCL" 1 || e2e_fail "the message box did not close"
wait "$SEND_PID"
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended after the redo error"
e2e_keys "$win" key ctrl+End key Return type --delay 40 "still here"
sleep 0.5
copy_text "$E2E_TMP/after_redo.txt"
tail -n 1 "$E2E_TMP/after_redo.txt" | grep -qx 'still here' ||
  e2e_fail "the editor took no keys after the redo error"

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
grep -qF 'MSGBOX_OnInit L"Redo not yet implemented"' "$(e2e_stderr)" ||
  e2e_fail "the box does not say 'Redo not yet implemented'"
e2e_pass
