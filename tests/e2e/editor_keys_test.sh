#!/usr/bin/env bash
# The key map in the running program, with a user's keys: Ctrl+Q, C (C without Ctrl) goes
# to the end of the text, so "[About]" leaves the first row; Ctrl+Q, R brings it back;
# with Ctrl held for the second key (Ctrl+Q, Ctrl+C) the chord matches nothing and the
# view stays; Ctrl+End and Ctrl+Home, single keys, go to the end and back.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
reference_exe="$(dirname "$E2E_EXE")/tests/editor/view/editor_text_reference.exe"
[ -f "$reference_exe" ] || e2e_fail "no reference renderer at $reference_exe"

# The first row of text in the window's client area: the editor at 15, 10 with a
# 2-pixel sunken edge, the text one pixel right of the 2-pixel column left of it.
text_x=$((15 + 2 + 3))
text_y=$((10 + 2))
read -r cell_w cell_h <<<"$("$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$E2E_TMP/about.ppm")" "[About]" | tr -d '\r')"
[ -s "$E2E_TMP/about.ppm" ] || e2e_fail "the reference renderer drew nothing"
first_row="$((7 * cell_w))x${cell_h}+${text_x}+${text_y}"

e2e_start
win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"
about_on_top() {
  e2e_screenshot "$win" "$E2E_TMP/shot.png"
  [ "$(e2e_differing "$E2E_TMP/shot.png" "$first_row" "$E2E_TMP/about.ppm")" = 0 ]
}
about_gone() {
  e2e_screenshot "$win" "$E2E_TMP/shot.png"
  [ "$(e2e_differing "$E2E_TMP/shot.png" "$first_row" "$E2E_TMP/about.ppm")" != 0 ]
}
e2e_eventually 15 about_on_top || e2e_fail "the first row does not show [About] at the start"
# A click on the text gives the editor the focus.
read -r wx wy _ _ <<<"$(e2e_geometry "$win")"
xdotool mousemove $((wx + text_x + 40)) $((wy + text_y + 3 * cell_h)) click 1 2>/dev/null

e2e_keys "$win" key ctrl+q c
e2e_eventually 10 about_gone || e2e_fail "Ctrl+Q, C did not go to the end of the text"
e2e_keys "$win" key ctrl+q r
e2e_eventually 10 about_on_top || e2e_fail "Ctrl+Q, R did not come back to the start"

e2e_keys "$win" keydown ctrl key q key c keyup ctrl
sleep 1.5
e2e_eventually 5 about_on_top || e2e_fail "Ctrl+Q, Ctrl+C moved the view (it has no binding)"

e2e_keys "$win" key ctrl+End
e2e_eventually 10 about_gone || e2e_fail "Ctrl+End did not go to the end of the text"
e2e_keys "$win" key ctrl+Home
e2e_eventually 10 about_on_top || e2e_fail "Ctrl+Home did not come back to the start"

e2e_close "$win"
e2e_wait_exit 30
e2e_expect_eq "exit code" "$APP_RC" 0
e2e_pass
