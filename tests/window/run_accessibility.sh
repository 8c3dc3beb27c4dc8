#!/usr/bin/env bash
# Starts the program with its own X server and its own session and
# accessibility buses, reads the window with pyatspi, then closes it with
# Escape and expects exit code 0.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

eval "$(dbus-launch --sh-syntax)"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/out.log" 2>&1 &
app_pid=$!
pids+=($app_pid)

status=0
/usr/bin/python3 "$here/read_window.py" || status=1

window=$(xdotool search --onlyvisible --class suanpan | head -n1 || true)
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window"
  xdotool key Escape
fi
code=""
for _ in $(seq 100); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    set +e; wait "$app_pid"; code=$?; set -e
    break
  fi
  sleep 0.1
done
echo "exit code: ${code:-still running}"
[ "${code:-1}" -eq 0 ] || status=1
exit $status
