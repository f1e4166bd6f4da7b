#!/usr/bin/env bash
# With no argument, or one that is not exactly "/ih", the window "Test VCL" opens at
# 534 by 412 centred on the screen, the editor taking keys with no click first; Alt+F4
# ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Under a bare X server the X window is the client area: the sizable frame adds 4 px on
# each side and the caption 19 px.
frame=4
caption=19
read -r screenW screenH <<<"$(e2e_screen_size)"
left=$(((screenW - 534) / 2))
top=$(((screenH - 412) / 2))
expected="$((left + frame)) $((top + frame + caption)) $((534 - 2 * frame)) $((412 - 2 * frame - caption))"

for arg in "" "/IH" "ih"; do
  if [ -z "$arg" ]; then e2e_start; else e2e_start "$arg"; fi
  win="$(e2e_find_window "Test VCL")" || e2e_fail "'$arg': no window 'Test VCL'"
  sleep 0.5
  e2e_expect_eq "'$arg': geometry" "$(e2e_geometry "$win")" "$expected"
  e2e_no_window "Zinvo Info" 1 || e2e_fail "'$arg': the information box opened"
  if [ -z "$arg" ]; then
    # Ctrl+A, with the window focused but never clicked, selects the whole text: most of
    # the text area changes colour (the blinking caret alone changes a few pixels).
    e2e_screenshot "$win" "$E2E_TMP/opened.png"
    e2e_keys "$win" key ctrl+a
    sleep 0.5
    e2e_screenshot "$win" "$E2E_TMP/selected.png"
    convert "$E2E_TMP/opened.png" -crop 400x300+20+10 +repage "$E2E_TMP/opened_text.png"
    changed="$(e2e_differing "$E2E_TMP/selected.png" 400x300+20+10 "$E2E_TMP/opened_text.png")"
    [ "${changed:-0}" -gt 20000 ] || e2e_fail "Ctrl+A right after opening selected nothing ($changed pixels changed)"
  fi
  e2e_close "$win"
  e2e_wait_exit 30
  e2e_expect_eq "'$arg': exit code" "$APP_RC" 0
done
e2e_pass
