#!/usr/bin/env bash
# "/ih" as the first argument, plain or in double quotes on the command line, shows only
# the box "Zinvo Info" with the text "Сделано в Zinvo."; OK ends the program with 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
export WINEDEBUG=trace+msgbox

# How Wine's trace writes the text once the program's Windows-1251 bytes are decoded.
expected_text='L"\0421\0434\0435\043b\0430\043d\043e \0432 Zinvo."'

for form in plain quoted; do
  if [ "$form" = plain ]; then e2e_start /ih; else e2e_start_cmdline '"/ih"'; fi
  box="$(e2e_find_window "Zinvo Info")" || e2e_fail "$form: no box titled 'Zinvo Info'"
  sleep 0.5
  visible="$(xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
    xdotool getwindowname "$w" 2>/dev/null; done | sort -u | tr '\n' '|')"
  e2e_expect_eq "$form: visible windows" "$visible" "Zinvo Info|"
  e2e_key "$box" Return
  e2e_wait_exit 30
  e2e_expect_eq "$form: exit code" "$APP_RC" 0
  # The wrapper hands on Wine's output when the program has ended.
  grep -qF "MSGBOX_OnInit $expected_text" "$(e2e_stderr)" ||
    e2e_fail "$form: the box does not say 'Сделано в Zinvo.'"
done
e2e_pass
