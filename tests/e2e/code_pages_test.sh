#!/usr/bin/env bash
# The program on a system whose code page is 1252 shows its Windows-1251 text as it does on
# a 1251 system: the editor's lines (all but the first, where the caret blinks) are the
# same pixels in both runs.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# The text area's rows below the first: the editor at 15, 10 with a 2-pixel sunken edge,
# the text one pixel right of the 2-pixel column left of it; its right edge short of the
# scroll bar.
reference_exe="$(dirname "$E2E_EXE")/tests/editor/view/editor_text_reference.exe"
[ -f "$reference_exe" ] || e2e_fail "no reference renderer at $reference_exe"
read -r _ cell_h <<<"$("$E2E_ROOT/scripts/wine-run" "$reference_exe" "$(e2e_winepath "$E2E_TMP/about.ppm")" "[About]" | tr -d '\r')"
[ -n "$cell_h" ] || e2e_fail "the reference renderer gave no cell size"
rows=$(((345 - 4 - 17) / cell_h - 1))
lines="$((495 - 4 - 17 - 3))x$((rows * cell_h))+$((15 + 2 + 1))+$((10 + 2 + cell_h))"

shot_under() {
  export WINE_CODEPAGE="$1"
  e2e_start
  win="$(e2e_find_window "Test VCL")" || e2e_fail "$1: no window 'Test VCL'"
  sleep 1.5
  e2e_screenshot "$win" "$E2E_TMP/shot_$1.png"
  convert "$E2E_TMP/shot_$1.png" -crop "$lines" +repage "$E2E_TMP/lines_$1.png"
  e2e_close "$win"
  e2e_wait_exit 30
  e2e_expect_eq "$1: exit code" "$APP_RC" 0
}
shot_under 1251
shot_under 1252
differing="$(e2e_differing "$E2E_TMP/shot_1252.png" "$lines" "$E2E_TMP/lines_1251.png")"
e2e_expect_eq "pixels of the editor's lines that differ from the 1251 run" "$differing" 0
e2e_pass
