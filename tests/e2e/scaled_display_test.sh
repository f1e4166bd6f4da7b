#!/usr/bin/env bash
# The program on a scaled display (WINE_DPI, 144 unless set: 150 %), as a user sees it:
# the window's client area is the one of 96 DPI scaled and centred; the editor's text
# stands where the layout of 96 DPI, scaled, puts it, in the editor's font made for the
# display; the columns and lines that show whole at 96 DPI show whole here (a typed line
# across them and the last whole line read as drawn in that font); the margin line at
# column 80 is as wide as one pixel scaled; the text typed and the text copied are as
# they are at any scale.
export WINE_DPI="${WINE_DPI:-144}"
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export LC_ALL=C.UTF-8
reference_exe="$(dirname "$E2E_EXE")/tests/editor/view/editor_text_reference.exe"
[ -f "$reference_exe" ] || e2e_fail "no reference renderer at $reference_exe"
dpi="$WINE_DPI"
# A length of 96 DPI on this display, rounded as MulDiv rounds.
scaled() { echo $((($1 * dpi * 2 + 96) / 192)); }

# At 96 DPI the client area is 534 by 412 less the frame (4 px a side, a 19 px caption)
# and the editor stands at 15, 10 with a 2-pixel sunken edge (Wine draws it 2 pixels
# wide at any scale), its text one pixel right of the 2-pixel column left of the text.
client_w=$(scaled $((534 - 8)))
client_h=$(scaled $((412 - 8 - 19)))
edge=2
text_x=$(($(scaled 15) + edge + 3))
text_y=$(($(scaled 10) + edge))

# The text in the editor's font, drawn by a separate program on this display: cell size.
reference() {
  "$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$1")" "$2" | tr -d '\r'
}
read -r cell_w cell_h <<<"$(reference "$E2E_TMP/about.ppm" "[About]")"
[ -s "$E2E_TMP/about.ppm" ] || e2e_fail "the reference renderer drew nothing"
# The columns and lines shown whole at 96 DPI: the 495 by 345 editor less its edges, its
# 17-pixel scroll bars and the 3 pixels left of the first cell, in cells of the font at
# 96 DPI.
read -r cell_w96 cell_h96 <<<"$(WINE_DPI=96 WINE_DRIVER=null reference "$E2E_TMP/about96.ppm" "[About]")"
columns=$(((495 - 2 * edge - 17 - 2) / cell_w96))
lines=$(((345 - 2 * edge - 17) / cell_h96))

e2e_start
win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"
sleep 0.5
read -r x y w h <<<"$(e2e_geometry "$win")"
read -r screen_w screen_h <<<"$(e2e_screen_size)"
near() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }
near "$w" "$client_w" || e2e_fail "client width $w, expected $client_w (526 at 96 DPI, scaled)"
near "$h" "$client_h" || e2e_fail "client height $h, expected $client_h (385 at 96 DPI, scaled)"
# Centred: as much screen left of the client area as right of it (within the halving's
# rounding), and more above it than below, by the caption.
left_gap=$x
right_gap=$((screen_w - x - w))
near "$left_gap" "$right_gap" || e2e_fail "not centred: $left_gap pixels left, $right_gap right"
[ "$y" -gt $((screen_h - y - h)) ] || e2e_fail "the caption is not above the client area"

# The first line, and the last whole line of the window, as the reference draws them.
last_row=$((lines - 1))
last_text="$(sed -n "$((last_row + 1))p" "$E2E_ROOT/resources/str1.txt")"
reference "$E2E_TMP/last.ppm" "$last_text" >/dev/null
rows_show_the_text() {
  e2e_screenshot "$win" "$E2E_TMP/start.png"
  [ "$(e2e_differing "$E2E_TMP/start.png" "$((7 * cell_w))x${cell_h}+${text_x}+${text_y}" "$E2E_TMP/about.ppm")" = 0 ] &&
    [ "$(e2e_differing "$E2E_TMP/start.png" "$((${#last_text} * cell_w))x${cell_h}+${text_x}+$((text_y + last_row * cell_h))" \
      "$E2E_TMP/last.ppm")" = 0 ]
}
e2e_eventually 15 rows_show_the_text || e2e_fail "the first line and line $last_row do not show the text at the scaled place"

# A line typed across all the whole columns but the last (so that the view does not
# scroll): the columns read as the reference draws them, and the last whole column still
# shows the first character after them.
digits=""
while [ ${#digits} -lt $((columns - 1)) ]; do digits+="0123456789"; done
digits="${digits:0:$((columns - 1))}"
xdotool mousemove $((x + text_x + 2)) $((y + text_y + cell_h / 2)) click 1 2>/dev/null
sleep 0.3
e2e_keys "$win" key Home
xdotool type --delay 40 "$digits" 2>/dev/null
sleep 0.3
reference "$E2E_TMP/columns.ppm" "$digits[" >/dev/null
columns_show_the_line() {
  e2e_screenshot "$win" "$E2E_TMP/typed.png"
  [ "$(e2e_differing "$E2E_TMP/typed.png" "$((columns * cell_w))x${cell_h}+${text_x}+${text_y}" "$E2E_TMP/columns.ppm")" = 0 ]
}
# (The caret blinks at the last column: the picture is taken until it is off.)
e2e_eventually 10 columns_show_the_line || e2e_fail "the $columns whole columns do not show the typed line"
e2e_copy_out "$E2E_TMP/copied.txt" "Ctrl+A, Ctrl+C" e2e_keys "$win" key ctrl+a ctrl+c
e2e_expect_eq "the first line, typed and copied" "$(head -n 1 "$E2E_TMP/copied.txt")" "$digits[About]"
e2e_expect_eq "the text after it" "$(tail -n +2 "$E2E_TMP/copied.txt" | head -n 20)" \
  "$(tail -n +2 "$E2E_ROOT/resources/str1.txt" | head -n 20)"

# Wide enough for column 80: the silver margin line is one pixel scaled wide, from top to
# bottom of the text area.
xdotool windowmove "$win" 0 0 2>/dev/null
xdotool windowsize "$win" $(scaled 1092) $(scaled 673) 2>/dev/null
margin_x=$((text_x + 80 * cell_w))
line_w=$(scaled 1)
margin_line() {
  e2e_screenshot "$win" "$E2E_TMP/wide.png"
  local row silver
  row="$(convert "$E2E_TMP/wide.png" -crop "$((4 * line_w + 1))x1+$((margin_x - 2 * line_w))+$((text_y + 5 * cell_h))" +repage txt:-)"
  silver="$(grep -c -i '#C0C0C0' <<<"$row")"
  [ "$silver" = "$line_w" ]
}
e2e_eventually 15 margin_line || e2e_fail "no silver margin line $line_w pixels wide at column 80"

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
