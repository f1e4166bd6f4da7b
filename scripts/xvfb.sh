# Sourced: xvfb_start starts a private virtual display (XVFB_SCREEN, 1280x1024 unless
# set) and exports DISPLAY; xvfb_stop ends it.
xvfb_start() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$fdfile" ]; then echo "xvfb: could not start a virtual display" >&2; rm -f "$fdfile"; return 1; fi
  export DISPLAY=":$(head -n 1 "$fdfile")"
  rm -f "$fdfile"
}
xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}
