#!/usr/bin/env bash
# The clipboard window messages in the running program, sent by a second program as any
# application would (WM_COPY, WM_PASTE, WM_CUT to the editor; select-all and the move to
# the top as posted editor commands), with the mouse as a user's:
# a double click on a word of the description text, then WM_COPY, puts exactly that word on
# the X11 clipboard (also a Cyrillic one, read back as UTF-8); a drag over four lines copied
# gives those lines; a text put on the X11 clipboard (Cyrillic, a tab) and pasted with
# WM_PASTE shows in the window and stands in the text; WM_CUT of a word removes it. All of
# it holds on a system of code page 1252 as well (WINE_CODEPAGE=1252).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
# The tools of this test in a UTF-8 locale. (The Wine processes get the locale of the
# system code page from the wrapper: on 1251 imported text reaches CF_TEXT as 1251; on a
# 1252 system Cyrillic reaches CF_TEXT as question marks, and the editor, whose code page
# is not the system's then, takes CF_UNICODETEXT.)
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
send_exe="$(dirname "$E2E_EXE")/tests/e2e/send_editor_message.exe"
[ -f "$send_exe" ] || e2e_fail "no message sender at $send_exe"
reference_exe="$(dirname "$E2E_EXE")/tests/editor/view/editor_text_reference.exe"
[ -f "$reference_exe" ] || e2e_fail "no reference renderer at $reference_exe"

# Cells of the editor's font, and where the text starts in the window's client area: the
# editor at 15, 10 with a 2-pixel sunken edge, the text one pixel right of the 2-pixel
# column left of it.
read -r cell_w cell_h <<<"$("$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$E2E_TMP/about.ppm")" "[About]" | tr -d '\r')"
[ -n "$cell_w" ] && [ -n "$cell_h" ] || e2e_fail "the reference renderer gave no cell size"
text_x=$((15 + 2 + 3))
text_y=$((10 + 2))

e2e_start
win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"
sleep 1
read -r wx wy _ _ <<<"$(e2e_geometry "$win")"

# The screen point of column COL, line LINE: just right of the column's left edge (a
# click there lands before the character), half a cell down.
cell_x() { echo $((wx + text_x + $1 * cell_w + 1)); }
cell_y() { echo $((wy + text_y + $1 * cell_h + cell_h / 2)); }
# A click on the text gives the editor the focus.
xdotool mousemove "$(cell_x 0)" "$(cell_y 0)" click 1 2>/dev/null
sleep 0.5

send() { "$E2E_ROOT/scripts/wine-run" "$send_exe" "Test VCL" "$@" || e2e_fail "could not send $*"; }

# WM_COPY, then what reached the X11 clipboard, into the file $1.
copy_to() { e2e_copy_out "$1" "WM_COPY ($2)" send copy; }

# The whole text: select-all, WM_COPY, then back to the top of the text (select-all took
# the caret and the view to the end), all by messages.
mcEditorTop=282
mcSelectAll=288
copy_all_to() {
  send command $mcSelectAll
  copy_to "$1" "the whole text"
  send command $mcEditorTop
  sleep 0.3
}
copy_all_to "$E2E_TMP/original.txt"
head -n 1 "$E2E_TMP/original.txt" | grep -qx '\[About\]' || e2e_fail "the text does not start with [About]"
sed -n 6p "$E2E_TMP/original.txt" | grep -qx 'Class=WinElement' || e2e_fail "line 6 is not Class=WinElement"

# Double clicks on words: "WinElement" in "Class=WinElement", "Расширенный" in
# "Info=Расширенный редактор текста VCL".
double_click_copy() {
  local col="$1" line="$2" expected="$3"
  xdotool mousemove "$(cell_x "$col")" "$(cell_y "$line")" click --repeat 2 --delay 80 1 2>/dev/null
  sleep 0.4
  copy_to "$E2E_TMP/word.txt" "double click on '$expected'"
  e2e_expect_eq "the word double-clicked at column $col of line $line" "$(cat "$E2E_TMP/word.txt")" "$expected"
}
double_click_copy 9 5 "WinElement"
double_click_copy 8 6 "Расширенный"

# A drag from the start of "WinElement" to column 4 of line 8, through the lines between.
xdotool mousemove "$(cell_x 6)" "$(cell_y 5)" mousedown 1 2>/dev/null
for step in 6 7 8; do
  sleep 0.1
  xdotool mousemove "$(cell_x 2)" "$(cell_y "$step")" 2>/dev/null
done
sleep 0.1
xdotool mousemove "$(cell_x 4)" "$(cell_y 8)" 2>/dev/null
sleep 0.1
xdotool mouseup 1 2>/dev/null
sleep 0.3
copy_to "$E2E_TMP/drag.txt" "the drag selection"
printf '%s\n%s\n%s\n%s' "WinElement" "$(sed -n 7p "$E2E_TMP/original.txt")" "$(sed -n 8p "$E2E_TMP/original.txt")" \
  "Inte" >"$E2E_TMP/drag_expected.txt"
if ! cmp -s "$E2E_TMP/drag.txt" "$E2E_TMP/drag_expected.txt"; then
  diff "$E2E_TMP/drag_expected.txt" "$E2E_TMP/drag.txt" >&2
  e2e_fail "the dragged selection copied other text"
fi

# A paste at the start of the empty fourth line: two lines from the X11 clipboard, with
# Cyrillic letters and a tab (pasted as a blank).
xdotool mousemove "$(cell_x 0)" "$(cell_y 3)" click 1 2>/dev/null
sleep 0.3
e2e_clip_serve "$(printf 'Вставка из e2e\nвторая\tстрока')"
send paste
first_pasted="Вставка из e2e"
"$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$E2E_TMP/pasted.ppm")" "$first_pasted" >/dev/null
[ -s "$E2E_TMP/pasted.ppm" ] || e2e_fail "the reference renderer drew nothing"
pasted_shows() {
  e2e_screenshot "$win" "$E2E_TMP/shot.png"
  [ "$(e2e_differing "$E2E_TMP/shot.png" "$((14 * cell_w))x${cell_h}+${text_x}+$((text_y + 3 * cell_h))" \
    "$E2E_TMP/pasted.ppm")" = 0 ]
}
e2e_eventually 10 pasted_shows || e2e_fail "the pasted line does not show on the fourth row"
copy_all_to "$E2E_TMP/pasted.txt"
{
  sed -n 1,3p "$E2E_TMP/original.txt"
  printf '%s\n%s\n' "$first_pasted" "вторая строка"
  sed -n '5,$p' "$E2E_TMP/original.txt"
} >"$E2E_TMP/pasted_expected.txt"
if ! cmp -s "$E2E_TMP/pasted.txt" "$E2E_TMP/pasted_expected.txt"; then
  diff "$E2E_TMP/pasted_expected.txt" "$E2E_TMP/pasted.txt" | head -20 >&2
  e2e_fail "the text after WM_PASTE is not the original with the two lines"
fi

# WM_CUT of the double-clicked "WinElement" (now on line 7): the line keeps "Class=" and
# the clipboard holds the word. (The word is copied first: a cut cannot be repeated when it
# finds the clipboard held, so the copy proves the selection and frees the clipboard.)
xdotool mousemove "$(cell_x 9)" "$(cell_y 6)" click --repeat 2 --delay 80 1 2>/dev/null
sleep 0.4
copy_to "$E2E_TMP/word.txt" "double click before the cut"
e2e_expect_eq "the word to cut" "$(cat "$E2E_TMP/word.txt")" "WinElement"
send cut
# The cut is a posted command, and the messages sent next would run before it: it is given
# the moment it takes.
sleep 1
e2e_expect_eq "the clipboard after the cut" "$(e2e_clip)" "WinElement"
copy_all_to "$E2E_TMP/cut.txt"
e2e_expect_eq "line 7 after the cut" "$(sed -n 7p "$E2E_TMP/cut.txt")" "Class="

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
