#!/usr/bin/env bash
# At the memory limit, as a user meets it: the host program takes all of its address space
# but about 200 MB before its editor starts. A line of 15.7 MB on the X11 clipboard is
# pasted with Ctrl+V until a paste is refused, then blocks of 1 MB, 100 KB and 10 KB, each
# until refused. Every refusal shows one box that reads "Out of memory" (not a type name)
# and changes nothing. Then, at the limit: the caret moves, a copy reaches the clipboard,
# Ctrl+Z undoes the pastes back to the original text, a typed letter shows and is undone,
# and the window closes. Text is read back through the clipboard (a selection, or Ctrl+A,
# then Ctrl+C); the host's caption counts the editor's change notifications, which tells a
# paste that went in from one that was refused.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
host="$(dirname "$E2E_EXE")/tests/e2e/memory_limit_host.exe"
[ -f "$host" ] || e2e_fail "no memory-limit host at $host"
E2E_EXE="$host"
original=$'first line of the original\nsecond line'
first_line="first line of the original"

# The box's text comes from Wine's message-box trace in the program's stderr, which the
# Wine wrapper hands on when the program has ended.
export WINEDEBUG=-all,trace+msgbox
e2e_start 200
win="$(e2e_find_window "Memory Limit Host")" || e2e_fail "no window 'Memory Limit Host'"
read -r wx wy _ _ <<<"$(e2e_geometry "$win")"
xdotool mousemove $((wx + 100)) $((wy + 100)) click 1 2>/dev/null
sleep 0.5

# What a copy of the keys' selection gives, line breaks as LF.
copy_of() {
  e2e_keys "$win" key "$@"
  e2e_copy_out "$E2E_TMP/copy.txt" "Ctrl+C after $*" e2e_keys "$win" key ctrl+c
  cat "$E2E_TMP/copy.txt"
}
read_text() { copy_of ctrl+a; }
e2e_expect_eq "the text at the start" "$(read_text)" "$original"
e2e_keys "$win" key ctrl+End

# The blocks: one line of 15.7 MB (words, so that it wraps), and lines of 1 MB, 100 KB and
# 10 KB in all, each block ending in a line break.
awk 'BEGIN { for (i = 0; i < 1308333; ++i) printf "word%07d ", i; printf "\n" }' >"$E2E_TMP/paste_15.7MB"
for size in 1048576 102400 10240; do
  awk -v n=$((size / 64)) 'BEGIN { for (i = 0; i < n; ++i) printf "block line %08d of the smaller pastes, filler text ...\n", i }' \
    >"$E2E_TMP/paste_$size"
done

# xclip serves FILE on the X11 clipboard; Wine is given a moment to take the new owner in.
serve_file() {
  e2e_clip_stop
  xclip -quiet -i -selection clipboard <"$1" >/dev/null 2>&1 &
  E2E_XCLIP_PID=$!
  local head
  head="$(head -c 40 "$1")"
  serves() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null | head -c 40)" = "$head" ]; }
  e2e_eventually 10 serves || e2e_fail "xclip does not serve $1"
  sleep 0.5
}

# The box has the program's name for its caption.
box_shown() { [ -n "$(xdotool search --name '^memory_limit_host$' 2>/dev/null)" ]; }
box_gone() { ! box_shown; }
# Whether a box shows within TENTHS tenths of a second.
box_within() {
  local i
  for ((i = 0; i < $1; ++i)); do
    box_shown && return 0
    sleep 0.1
  done
  return 1
}
boxes_seen=0
# Closes the box that is shown, and checks that no second box follows it.
dismiss_box() {
  local box
  box="$(e2e_find_window "memory_limit_host" 10)" || e2e_fail "no message box window"
  boxes_seen=$((boxes_seen + 1))
  sleep 0.3
  e2e_keys "$box" key Return
  e2e_eventually 5 box_gone || e2e_fail "the box is still shown after Enter"
  if e2e_eventually 2 box_shown; then e2e_fail "a second box after $1"; fi
  kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended after the box"
}

# Whether the paste just asked for was refused (a box) rather than taken (the caption, which
# counts the editor's change notifications, moved on from BEFORE); waits for one of the two.
caption_of() { xdotool getwindowname "$win" 2>/dev/null; }
paste_refused() {
  local before="$1" i
  for ((i = 0; i < 900; ++i)); do
    box_shown && return 0
    [ "$(caption_of)" = "$before" ] || return 1
    sleep 0.1
  done
  e2e_fail "neither a change nor a box 90 s after a paste"
}

# Pastes FILE until a paste is refused (at most MAX times); prints how many went in.
pastes=0
paste_until_refused() {
  local file="$1" max="$2" n=0 before
  serve_file "$file"
  while :; do
    [ "$n" -lt "$max" ] || e2e_fail "no box after $n pastes of $file"
    before="$(caption_of)"
    # The window focused once; then the keys alone, as a user who keeps pressing them.
    if [ "$n" -eq 0 ]; then e2e_keys "$win" key ctrl+v; else xdotool key ctrl+v 2>/dev/null; fi
    if paste_refused "$before"; then
      dismiss_box "a refused paste of $file"
      break
    fi
    n=$((n + 1))
  done
  echo "$(basename "$file"): $n pastes, then refused"
  pastes=$((pastes + n))
  [ "$file" != "$E2E_TMP/paste_15.7MB" ] || first_pastes=$n
}
paste_until_refused "$E2E_TMP/paste_15.7MB" 20
paste_until_refused "$E2E_TMP/paste_1048576" 200
paste_until_refused "$E2E_TMP/paste_102400" 400
paste_until_refused "$E2E_TMP/paste_10240" 800
[ "$first_pastes" -gt 0 ] || e2e_fail "not even one line of 15.7 MB went in"
e2e_clip_stop

# At the limit, with the room that the last refusal gave back, a user gets out of it: a
# caret move and a copy, Ctrl+Z step by step, typing and its undo. None of these may ask for
# memory that grows with the text: each must go through without a box.
at_limit() {
  local what="$1"
  shift
  "$@"
  if box_within 10; then e2e_fail "$what was refused at the limit"; fi
}
undo_steps() {
  local i
  for ((i = 0; i < $1; ++i)); do at_limit "Ctrl+Z ($((i + 1)) of $1)" e2e_keys "$win" key ctrl+z; done
}
recover_at_limit() {
  # A caret move to the top and a copy of the first line (the pastes stand at the end of
  # the text, after the original).
  at_limit "a caret move to the top" e2e_keys "$win" key ctrl+Home
  at_limit "a selection of the line" e2e_keys "$win" key shift+End
  e2e_clip_serve "$E2E_SENTINEL"
  at_limit "a copy" e2e_keys "$win" key ctrl+c
  e2e_eventually 8 e2e_copied || e2e_fail "the copy at the limit copied nothing"
  e2e_expect_eq "the first line, copied at the limit" "$(e2e_clip)" "$first_line"
  e2e_clip_stop

  # Ctrl+Z, a step each: the selection and the caret move above, then the pastes, which
  # (consecutive edits of one kind) are one step: the original text again.
  undo_steps 3
  e2e_expect_eq "the text after undoing the pastes" "$(read_text)" "$original"

  # Typing and its undo: a letter at the top, read back, undone (the copy's selection and
  # caret move, then the letter).
  e2e_keys "$win" key ctrl+Home type --delay 40 "Q"
  e2e_expect_eq "the first line after typing" "$(copy_of Home shift+End)" "Q$first_line"
  undo_steps 3
  e2e_expect_eq "the text after undoing the letter" "$(read_text)" "$original"

  e2e_keys "$win" key ctrl+End type --delay 40 " typed"
  e2e_expect_eq "the text after typing" "$(read_text)" "$original typed"
}
recover_at_limit

e2e_screenshot "$win" "$E2E_TMP/shot.png"
colours="$(convert "$E2E_TMP/shot.png" -format %k info:)"
[ "${colours:-0}" -gt 2 ] || e2e_fail "the window shows $colours colours: blank"
[ -n "${E2E_KEEP_SHOT:-}" ] && cp "$E2E_TMP/shot.png" "$E2E_KEEP_SHOT"

e2e_close "$win"
e2e_wait_exit 30
boxes="$(grep -c 'trace:msgbox' "$(e2e_stderr)")"
e2e_expect_eq "the message boxes shown" "$boxes" "$boxes_seen"
e2e_expect_eq "the refusals" "$boxes_seen" 4
if grep 'trace:msgbox' "$(e2e_stderr)" | grep -v -q 'Out of memory'; then
  e2e_fail "a box did not read 'Out of memory': $(grep 'trace:msgbox' "$(e2e_stderr)")"
fi
e2e_pass
