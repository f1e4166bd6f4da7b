# Shared helpers of the e2e tests; sourced, not run. A test calls e2e_begin with the
# program's path (its first argument), starts the program, finds and drives its windows,
# and ends with e2e_pass or e2e_fail. Everything runs on a private virtual display with
# the X11 Wine prefix of the system code page WINE_CODEPAGE (1251 unless set: the tests
# that show text run under 1252 too); the cleanup ends only the program this test started.
# A test that sets WINE_DPI (144: 150 %) before e2e_begin runs in the X11 prefix of that
# DPI, on a virtual display of 1280 by 1024 scaled by DPI / 96.
#
#   e2e_begin EXE                 start Xvfb; E2E_EXE, E2E_TMP, E2E_ROOT are set
#   e2e_start ARGS...             start the program with ARGS in the background (APP_PID)
#   e2e_start_cmdline LINE        start it through a .bat file, as  "EXE" LINE  (for
#                                 arguments with literal double quotes)
#   e2e_find_window TITLE [SEC]   print the id of the window titled exactly TITLE
#   e2e_start_editor              start the program with no arguments, wait for its window
#                                 (win; wx, wy: its place) and click into the text, so that
#                                 the editor has the focus and keys go to it
#   e2e_no_window TITLE [SEC]     succeed when no window is titled TITLE for SEC seconds
#   e2e_geometry WIN              print "X Y WIDTH HEIGHT" of the window (absolute; under
#                                 a bare X server this is the client area of a top-level
#                                 window: a sizable frame adds 4 px a side, a caption 19)
#   e2e_screen_size               print "WIDTH HEIGHT" of the display
#   e2e_key WIN KEYS...           send keys (xdotool names: Return, alt+F4, ctrl+a)
#   e2e_keys WIN XDOTOOL-ARGS...  focus the window, the pointer inside it, and send keys as
#                                 a user's (XTEST), so that modifiers count:
#                                 e2e_keys W keydown ctrl key k key t keyup ctrl
#   e2e_close WIN                 Alt+F4
#   e2e_screenshot WIN FILE       save a PNG of the window
#   e2e_wait_exit [SEC]           wait for the program to end; APP_RC is its exit code
#   e2e_stderr                    print the path of the file with the program's stderr
#                                 (Wine traces asked for with WINEDEBUG land there)
#   e2e_differing SHOT GEOMETRY IMAGE  print how many pixels of a crop of SHOT differ
#                                 from IMAGE (0: identical)
#   e2e_eventually SEC COMMAND... succeed as soon as COMMAND does, polling for SEC seconds
#   e2e_clip                      print the X11 clipboard's text (empty when nobody answers
#                                 within 3 s)
#   e2e_clip_serve TEXT           have xclip serve TEXT on the X11 clipboard (until another
#                                 program takes it or e2e_clip_stop)
#   e2e_copy_out FILE WHAT COMMAND...  put a sentinel on the X11 clipboard, run COMMAND (a
#                                 repeatable copy: keys or a message), and write what then
#                                 reached the clipboard into FILE; WHAT names it in a failure
#   e2e_expect_eq WHAT ACTUAL EXPECTED
#   e2e_fail MESSAGE / e2e_pass
set -u

E2E_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
APP_PID=""
APP_RC=""
E2E_FAILED=0

e2e_cleanup() {
  e2e_clip_stop
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    # The program runs in its own session (setsid), so its group id is APP_PID; what does
    # not end on TERM within 5 s is killed.
    kill -- -"$APP_PID" 2>/dev/null || kill "$APP_PID" 2>/dev/null
    for _ in $(seq 1 50); do
      kill -0 "$APP_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- -"$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
  fi
  if declare -F xvfb_stop >/dev/null; then xvfb_stop; fi
  [ -n "${E2E_TMP:-}" ] && rm -rf "$E2E_TMP"
}

e2e_begin() {
  E2E_EXE="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  [ -f "$E2E_EXE" ] || { echo "e2e: no program at $1" >&2; exit 1; }
  E2E_TMP="$(mktemp -d)"
  trap e2e_cleanup EXIT
  # shellcheck source=../../scripts/xvfb.sh
  source "$E2E_ROOT/scripts/xvfb.sh"
  export WINE_DPI="${WINE_DPI:-96}"
  XVFB_SCREEN="$((1280 * WINE_DPI / 96))x$((1024 * WINE_DPI / 96))" xvfb_start || exit 1
  export WINE_DRIVER=x11
  E2E_PREFIX="$E2E_ROOT/$("$E2E_ROOT/scripts/wine-prefix-dir" x11 "${WINE_CODEPAGE:-1251}" "$WINE_DPI")"
}

e2e_start() {
  setsid "$E2E_ROOT/scripts/wine-run" "$E2E_EXE" "$@" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" &
  APP_PID=$!
}

e2e_winepath() {
  WINEPREFIX="$E2E_PREFIX" WINEDEBUG=-all winepath -w "$1" 2>/dev/null
}

e2e_start_cmdline() {
  local exe bat
  "$E2E_ROOT/scripts/wine-prefix" x11 "${WINE_CODEPAGE:-1251}" "$WINE_DPI" || exit 1
  exe="$(e2e_winepath "$E2E_EXE")"
  printf '@"%s" %s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$exe" "$1" >"$E2E_TMP/run.bat"
  bat="$(e2e_winepath "$E2E_TMP/run.bat")"
  setsid "$E2E_ROOT/scripts/wine-run" cmd /c "$bat" >"$E2E_TMP/stdout" 2>"$E2E_TMP/stderr" &
  APP_PID=$!
}

e2e_title_regex() {
  printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.^$*+?(){}|/]/\\&/g')"
}

e2e_find_window() {
  local regex win seconds="${2:-60}"
  regex="$(e2e_title_regex "$1")"
  for _ in $(seq 1 $((seconds * 5))); do
    win="$(xdotool search --name "$regex" 2>/dev/null | head -n 1)"
    if [ -n "$win" ]; then
      echo "$win"
      return 0
    fi
    if [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; then break; fi
    sleep 0.2
  done
  return 1
}

e2e_no_window() {
  local regex seconds="${2:-2}"
  regex="$(e2e_title_regex "$1")"
  for _ in $(seq 1 $((seconds * 5))); do
    [ -n "$(xdotool search --name "$regex" 2>/dev/null)" ] && return 1
    sleep 0.2
  done
  return 0
}

e2e_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 }
    /^ *Height:/ { h = $2 }
    END { print x, y, w, h }'
}

e2e_screen_size() {
  xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

e2e_key() {
  local win="$1"
  shift
  xdotool key --window "$win" "$@" 2>/dev/null
}

e2e_keys() {
  local win="$1"
  shift
  read -r x y w h <<<"$(e2e_geometry "$win")"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) windowfocus "$win" 2>/dev/null
  sleep 0.2
  xdotool "$@" 2>/dev/null
}

e2e_start_editor() {
  e2e_start
  win="$(e2e_find_window "Test VCL")" || e2e_fail "no window 'Test VCL'"
  sleep 1
  read -r wx wy _ _ <<<"$(e2e_geometry "$win")"
  xdotool mousemove $((wx + 60)) $((wy + 60)) click 1 2>/dev/null
  sleep 0.5
}

e2e_close() { e2e_key "$1" alt+F4; }

e2e_screenshot() { import -window "$1" "$2"; }

e2e_wait_exit() {
  local seconds="${1:-30}"
  for _ in $(seq 1 $((seconds * 10))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_RC=$?
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the program did not end within $seconds s"
}

e2e_stderr() { echo "$E2E_TMP/stderr"; }

e2e_differing() {
  convert "$1" -crop "$2" +repage "$E2E_TMP/crop.png"
  compare -metric AE "$E2E_TMP/crop.png" "$3" null: 2>&1 | cut -d' ' -f1
}

# Polls (the caret blinks; painting takes a moment).
e2e_eventually() {
  local seconds="$1"
  shift
  for _ in $(seq 1 $((seconds * 4))); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# The X11 clipboard. xclip runs in the foreground (-quiet), so that its process id is the one
# that serves the text, and its output goes nowhere: a pipe of the test's caller left open in
# it would keep the caller waiting. A read is bounded: an owner that never answers gives an
# empty text, not a hang.
E2E_XCLIP_PID=""
E2E_SENTINEL="e2e-clipboard-sentinel"
e2e_clip() { timeout 3 xclip -o -selection clipboard 2>/dev/null; }
e2e_clip_stop() {
  if [ -n "$E2E_XCLIP_PID" ]; then
    kill "$E2E_XCLIP_PID" 2>/dev/null
    wait "$E2E_XCLIP_PID" 2>/dev/null
  fi
  E2E_XCLIP_PID=""
}
e2e_clip_is() { [ "$(e2e_clip)" = "$1" ]; }
e2e_clip_serve() {
  e2e_clip_stop
  printf '%s' "$1" | xclip -quiet -i -selection clipboard >/dev/null 2>&1 &
  E2E_XCLIP_PID=$!
  e2e_eventually 5 e2e_clip_is "$1" || e2e_fail "xclip does not serve '$1'"
  # Wine brings a new owner's text in a moment after it answered a read, holding the
  # clipboard meanwhile; a program's copy must not meet that.
  sleep 0.5
}
e2e_copied() { ! e2e_clip_is "$E2E_SENTINEL"; }
# A copy that still finds the clipboard held by Wine writes nothing: it is run once more
# then (a copy can be repeated).
e2e_copy_out() {
  local file="$1" what="$2"
  shift 2
  e2e_clip_serve "$E2E_SENTINEL"
  "$@"
  if ! e2e_eventually 4 e2e_copied; then
    "$@"
    e2e_eventually 8 e2e_copied || e2e_fail "$what copied nothing"
  fi
  e2e_clip >"$file"
  e2e_clip_stop
}

e2e_expect_eq() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: got '$2', expected '$3'" >&2
    E2E_FAILED=1
  fi
}

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_TMP/stderr" ]; then
    echo "--- program stderr:" >&2
    tail -n 20 "$E2E_TMP/stderr" >&2
  fi
  exit 1
}

e2e_pass() {
  [ "$E2E_FAILED" = 0 ] || e2e_fail "see above"
  echo "PASS"
  exit 0
}
