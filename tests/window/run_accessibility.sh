#!/usr/bin/env bash
# Starts the program with its own X server and its own session and
# accessibility buses, reads the window with pyatspi, then closes it with
# Escape and expects exit code 0.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/xvfb.sh"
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

start_xvfb "$work"
pids+=("$xvfb_pid")
start_accessibility_bus "$work"
pids+=("$atspi_pid")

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
