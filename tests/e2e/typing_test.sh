#!/usr/bin/env bash
# Typing as a user does it: a line of Latin and Cyrillic text typed into the description
# text at the end of its third line, selected with Shift+Left, copied with Ctrl+C and read
# from the X clipboard; two undo steps (the selection, then the typed run) give back the
# original text, read back with Ctrl+A, Ctrl+C; the chords Ctrl+Q, R (text top) and
# Ctrl+K, Ctrl+T (select the word) reach their commands.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
# Character counts and xdotool's Cyrillic need a UTF-8 locale here.
export LC_ALL=C.UTF-8

# The keys that select (xdotool arguments), then Ctrl+C, and what the clipboard then holds,
# into the file $1.
copy_with() {
  local file="$1"
  shift
  e2e_keys "$win" "$@"
  e2e_copy_out "$file" "the keys $* and Ctrl+C" e2e_keys "$win" key ctrl+c
}

e2e_start_editor

copy_with "$E2E_TMP/original.txt" key ctrl+a
tr -d '\r' <"$E2E_ROOT/resources/str1.txt" >"$E2E_TMP/resource.txt"
if ! cmp -s <(sed -e '$a\' "$E2E_TMP/original.txt") <(sed -e '$a\' "$E2E_TMP/resource.txt"); then
  diff "$E2E_TMP/resource.txt" "$E2E_TMP/original.txt" | head -10 >&2
  e2e_fail "Ctrl+A, Ctrl+C did not copy the description text"
fi

# The end of the third line ("Author=Author"), then the typed text.
typed="Hello, Мир 42"
e2e_keys "$win" key --delay 60 ctrl+Home Down Down End
xdotool type --delay 40 "$typed" 2>/dev/null
sleep 0.3
lefts=()
for _ in $(seq 1 ${#typed}); do lefts+=(shift+Left); done
copy_with "$E2E_TMP/typed.txt" key --delay 60 "${lefts[@]}"
e2e_expect_eq "the typed text, selected and copied" "$(cat "$E2E_TMP/typed.txt")" "$typed"
copy_with "$E2E_TMP/edited.txt" key ctrl+a
e2e_expect_eq "the third line after typing" "$(sed -n 3p "$E2E_TMP/edited.txt")" "Author=Author$typed"

# Undo: the selection first, then the typed run as one step. The copy above selected
# everything (one more selection step), so three undo steps lead back.
e2e_keys "$win" key --delay 100 ctrl+z ctrl+z ctrl+z
sleep 0.5
copy_with "$E2E_TMP/restored.txt" key ctrl+a
if ! cmp -s "$E2E_TMP/restored.txt" "$E2E_TMP/original.txt"; then
  diff "$E2E_TMP/original.txt" "$E2E_TMP/restored.txt" | head -10 >&2
  e2e_fail "three undo steps did not give the original text back"
fi

# Chords: Ctrl+Q, R to the text top (R without Ctrl), then Ctrl+K, Ctrl+T on the third
# line's first word (Ctrl held between the keys).
e2e_keys "$win" key --delay 60 Right ctrl+q r Down Down Right
sleep 0.3
copy_with "$E2E_TMP/word.txt" keydown ctrl key k key t keyup ctrl
e2e_expect_eq "the word the chord selected" "$(cat "$E2E_TMP/word.txt")" "Author"

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
