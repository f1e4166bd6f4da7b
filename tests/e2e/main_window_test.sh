#!/usr/bin/env bash
# With no argument, or one that is not exactly "/ih", the window "Test VCL" opens at
# 534 by 412 centred on the screen; Alt+F4 ends the program with exit code 0.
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
  e2e_close "$win"
  e2e_wait_exit 30
  e2e_expect_eq "'$arg': exit code" "$APP_RC" 0
done
e2e_pass
