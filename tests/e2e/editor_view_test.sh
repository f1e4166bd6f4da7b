#!/usr/bin/env bash
# The editor on the main window, as a user sees it: the first line shows "[About]" in the
# editor's font; a click on the vertical scroll bar's down arrow moves the text up by
# exactly one line; widening the window widens the editor, which then shows the silver
# right-margin line at column 80 from top to bottom; closing ends with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
reference_exe="$(dirname "$E2E_EXE")/tests/editor/view/editor_text_reference.exe"
[ -f "$reference_exe" ] || e2e_fail "no reference renderer at $reference_exe"

# Where things stand in the window's client area: the editor at 15, 10 with a 2-pixel
# sunken edge, its text starting one pixel right of the 2-pixel column left of the text.
edge=2
text_x=$((15 + edge + 3))
text_y=$((10 + edge))
scroll_bar=17

# "[About]" drawn by a separate program in the editor's font and colours.
read -r cell_w cell_h <<<"$("$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$E2E_TMP/about.ppm")" "[About]" | tr -d '\r')"
[ -s "$E2E_TMP/about.ppm" ] || e2e_fail "the reference renderer drew nothing"
about_w=$((7 * cell_w))

e2e_start
win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"

first_line_shows_about() {
  e2e_screenshot "$win" "$E2E_TMP/start.png"
  [ "$(e2e_differing "$E2E_TMP/start.png" "${about_w}x${cell_h}+${text_x}+${text_y}" "$E2E_TMP/about.ppm")" = 0 ]
}
e2e_eventually 15 first_line_shows_about || e2e_fail "the first line does not show [About] (see the crop)"

# The down arrow of the vertical scroll bar: the bottom cell of the bar, above the
# horizontal bar.
read -r _ _ client_w client_h <<<"$(e2e_geometry "$win")"
arrow_x=$((15 + 495 - edge - scroll_bar / 2))
arrow_y=$((10 + 345 - edge - scroll_bar - scroll_bar / 2))
xdotool mousemove --window "$win" "$arrow_x" "$arrow_y" click 1 2>/dev/null
# Every row but the first, as it was, now stands one line higher.
rows=$(((345 - 2 * edge - scroll_bar) / cell_h - 1))
band="$((400 - text_x))x$((rows * cell_h))"
convert "$E2E_TMP/start.png" -crop "${band}+$((text_x + 2))+$((text_y + cell_h))" +repage "$E2E_TMP/below_first.png"
scrolled_one_line() {
  e2e_screenshot "$win" "$E2E_TMP/scrolled.png"
  [ "$(e2e_differing "$E2E_TMP/scrolled.png" "${band}+$((text_x + 2))+${text_y}" "$E2E_TMP/below_first.png")" = 0 ]
}
e2e_eventually 10 scrolled_one_line || e2e_fail "the click on the down arrow did not scroll the text up by one line"
[ "$(e2e_differing "$E2E_TMP/scrolled.png" "${about_w}x${cell_h}+${text_x}+${text_y}" "$E2E_TMP/about.ppm")" != 0 ] ||
  e2e_fail "[About] still shows on the first row"

# Wider and taller: the editor follows on all four sides. The window goes to the corner
# of the screen first so that the whole client area can be captured.
xdotool windowmove "$win" 0 0 2>/dev/null
xdotool windowsize "$win" 1092 673 2>/dev/null
editor_h=$((345 + 673 - client_h))
text_h=$((editor_h - 2 * edge - scroll_bar))
margin_x=$((text_x + 80 * cell_w))
margin_line_full_height() {
  e2e_screenshot "$win" "$E2E_TMP/wide.png"
  local silver
  silver="$(convert "$E2E_TMP/wide.png" -crop "1x${text_h}+${margin_x}+${text_y}" +repage txt:- |
    grep -c -i '#C0C0C0')"
  [ "$silver" = "$text_h" ]
}
e2e_eventually 15 margin_line_full_height || e2e_fail "no silver margin line at column 80 from top to bottom"
for x in $((margin_x - 1)) $((margin_x + 1)); do
  pixel="$(convert "$E2E_TMP/wide.png" -crop "1x1+${x}+$((text_y + 5 * cell_h))" +repage -format '%[hex:p{0,0}]' info:-)"
  [ "${pixel^^}" != C0C0C0 ] || e2e_fail "the margin line is wider than one pixel (at x $x)"
done
# The editor now reaches 15 pixels short of the right edge: its background shows far
# right of where it ended before.
pixel="$(convert "$E2E_TMP/wide.png" -crop "1x1+1000+$((text_y + text_h - 5))" +repage -format '%[hex:p{0,0}]' info:-)"
e2e_expect_eq "editor background at x 1000" "${pixel^^}" FFFFFF

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
