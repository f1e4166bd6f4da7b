#!/usr/bin/env bash
# Completion with a user's keys and mouse, in the small host program (an editor whose
# completion has identifier and template lists): Ctrl+Space opens the list under the caret
# without taking the focus, Down and Enter choose, a click on a row chooses that row, and
# typing the start of a word opens the list by itself, Ctrl+J on a template's name puts the
# template in; the text is read back through the clipboard (Ctrl+A, Ctrl+C).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
host="$(dirname "$E2E_EXE")/tests/e2e/completion_host.exe"
[ -f "$host" ] || e2e_fail "no completion host at $host"
E2E_EXE="$host"

# The list: the other visible top-level window of the host, 300 pixels wide.
list_window() {
  local w
  for w in $(xdotool search --onlyvisible --class completion_host 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    read -r _ _ lw _ <<<"$(e2e_geometry "$w")"
    [ "$lw" = 300 ] && { echo "$w"; return 0; }
  done
  return 1
}
list_shown() { list_window >/dev/null; }
list_hidden() { ! list_shown; }

# The whole text through the clipboard (Ctrl+A, Ctrl+C), line breaks as LF.
read_text() {
  e2e_keys "$win" key ctrl+a
  e2e_copy_out "$E2E_TMP/text.txt" "Ctrl+A, Ctrl+C" e2e_keys "$win" key ctrl+c
  cat "$E2E_TMP/text.txt"
}

e2e_start
win="$(e2e_find_window "Completion Host")" || e2e_fail "no window 'Completion Host'"
read -r wx wy _ _ <<<"$(e2e_geometry "$win")"
# A click on the text gives the editor the focus.
xdotool mousemove $((wx + 100)) $((wy + 100)) click 1 2>/dev/null
sleep 0.5

# Ctrl+Space with no word before the caret: every identifier, none chosen yet.
e2e_keys "$win" key ctrl+space
e2e_eventually 10 list_shown || e2e_fail "Ctrl+Space opened no list"
list="$(list_window)"
read -r lx ly lw lh <<<"$(e2e_geometry "$list")"
e2e_expect_eq "list size (4 rows of 13 and the border)" "$lw $lh" "300 54"
# Under the first text line: the editor at 15, 10 in the client area.
[ "$ly" -gt $((wy + 10)) ] && [ "$ly" -lt $((wy + 10 + 40)) ] || e2e_fail "the list is not under the caret line (top $ly, window $wy)"
e2e_keys "$win" key Down Return
e2e_eventually 10 list_hidden || e2e_fail "Enter did not close the list"
e2e_expect_eq "chosen with Down and Enter" "$(read_text)" "alpha"

# A click on the third row chooses it: the list goes and the editor keeps the focus.
e2e_keys "$win" key End Return ctrl+space
e2e_eventually 10 list_shown || e2e_fail "Ctrl+Space opened no list on the second line"
list="$(list_window)"
read -r lx ly lw lh <<<"$(e2e_geometry "$list")"
xdotool mousemove $((lx + 40)) $((ly + 2 * 13 + 6)) click 1 2>/dev/null
e2e_eventually 10 list_hidden || e2e_fail "a click on a row did not close the list"
e2e_expect_eq "chosen with the mouse" "$(read_text)" "alpha
beta"

# Escape closes the list and changes nothing.
e2e_keys "$win" key ctrl+space
e2e_eventually 10 list_shown || e2e_fail "Ctrl+Space opened no list the third time"
e2e_keys "$win" key Escape
e2e_eventually 10 list_hidden || e2e_fail "Escape did not close the list"
e2e_expect_eq "after Escape" "$(read_text)" "alpha
beta"

# Typing the start of an identifier opens the list by itself a moment later, with the first
# fitting line chosen; Down and Enter take the next one in place of the typed letters.
e2e_keys "$win" key End Return
e2e_keys "$win" type --delay 40 "alp"
e2e_eventually 10 list_shown || e2e_fail "the list did not open by itself after typing"
e2e_keys "$win" key Down Return
e2e_eventually 10 list_hidden || e2e_fail "Enter did not close the list opened by the timer"
e2e_expect_eq "chosen from the list the timer opened" "$(read_text)" "alpha
beta
alphabet"

# Ctrl+J after a word that names a template puts the template in at once, without a list:
# its lines indented like the word, the caret where the template marks it.
e2e_keys "$win" key End Return
e2e_keys "$win" type --delay 40 "  begin"
e2e_keys "$win" key ctrl+j
sleep 0.3
list_hidden || e2e_fail "Ctrl+J on a template's name opened a list"
e2e_keys "$win" type --delay 40 "x"
e2e_expect_eq "the template put in" "$(read_text)" "alpha
beta
alphabet
  begin
    x
  end"

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
