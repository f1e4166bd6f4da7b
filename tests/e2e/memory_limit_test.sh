#!/usr/bin/env bash
# At the memory limit, as a user meets it: the host program takes all of its address space
# but about 200 MB before its editor starts, and a text of 16 MB on the X11 clipboard is
# pasted with Ctrl+V again and again. A paste that finds no memory shows a box that reads
# "Out of memory" (not a type name) and changes nothing; after Enter the program runs on,
# Ctrl+Z undoes every paste back to the original text byte for byte, and typing still
# works. The text is read back through the clipboard (Ctrl+A, Ctrl+C).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
host="$(dirname "$E2E_EXE")/tests/e2e/memory_limit_host.exe"
[ -f "$host" ] || e2e_fail "no memory-limit host at $host"
E2E_EXE="$host"
original=$'first line of the original\nsecond line'
max_pastes=30

# The whole text through the clipboard, line breaks as LF.
read_text() {
  e2e_keys "$win" key ctrl+a
  e2e_copy_out "$E2E_TMP/text.txt" "Ctrl+A, Ctrl+C" e2e_keys "$win" key ctrl+c
  cat "$E2E_TMP/text.txt"
}

# The box's text comes from Wine's message-box trace in the program's stderr, which the
# Wine wrapper hands on when the program has ended.
export WINEDEBUG=-all,trace+msgbox
e2e_start 200
win="$(e2e_find_window "Memory Limit Host")" || e2e_fail "no window 'Memory Limit Host'"
read -r wx wy _ _ <<<"$(e2e_geometry "$win")"
xdotool mousemove $((wx + 100)) $((wy + 100)) click 1 2>/dev/null
sleep 0.5
e2e_expect_eq "the text at the start" "$(read_text)" "$original"

# 16 MB of numbered lines, served by xclip until the program copies again.
awk 'BEGIN { for (i = 0; i < 400000; ++i) printf "pasted line %08d of the sixteen megabytes\n", i }' \
  >"$E2E_TMP/paste.txt"
xclip -quiet -i -selection clipboard <"$E2E_TMP/paste.txt" >/dev/null 2>&1 &
E2E_XCLIP_PID=$!
first_line="$(head -n 1 "$E2E_TMP/paste.txt")"
serves_paste() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | head -n 1)" = "$first_line" ]; }
e2e_eventually 10 serves_paste || e2e_fail "xclip does not serve the paste"
sleep 0.5

# The box has the program's name for its caption.
box_shown() { [ -n "$(xdotool search --name '^memory_limit_host$' 2>/dev/null)" ]; }
pastes=0
while [ "$pastes" -lt "$max_pastes" ]; do
  e2e_keys "$win" key ctrl+v
  pastes=$((pastes + 1))
  e2e_eventually 3 box_shown && break
done
box_shown || e2e_fail "no box after $pastes pastes of 16 MB"
echo "the box came at paste $pastes"
box="$(e2e_find_window "memory_limit_host" 10)" || e2e_fail "no message box window"
sleep 0.5
e2e_keys "$box" key Return
box_gone() { ! box_shown; }
e2e_eventually 5 box_gone || e2e_fail "the box is still shown after Enter"
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended after the box"

# Every paste that went in is one undo step; the one that failed left none. The history
# holds nothing before the pastes, so one Ctrl+Z more than needed changes nothing.
for _ in $(seq 1 "$pastes"); do e2e_keys "$win" key ctrl+z; done
e2e_expect_eq "the text after undoing every paste" "$(read_text)" "$original"

e2e_keys "$win" key ctrl+End type --delay 40 " typed"
e2e_expect_eq "the text after typing" "$(read_text)" "$original typed"

e2e_screenshot "$win" "$E2E_TMP/shot.png"
colours="$(convert "$E2E_TMP/shot.png" -format %k info:)"
[ "${colours:-0}" -gt 2 ] || e2e_fail "the window shows $colours colours: blank"
[ -n "${E2E_KEEP_SHOT:-}" ] && cp "$E2E_TMP/shot.png" "$E2E_KEEP_SHOT"

e2e_close "$win"
e2e_wait_exit 30
boxes="$(grep -c 'trace:msgbox' "$(e2e_stderr)")"
e2e_expect_eq "the message boxes shown" "$boxes" 1
grep 'trace:msgbox' "$(e2e_stderr)" | grep -q 'Out of memory' ||
  e2e_fail "the box did not read 'Out of memory': $(grep 'trace:msgbox' "$(e2e_stderr)")"
e2e_pass
