#!/usr/bin/env bash
# Starts the program on a virtual X server of its own, waits for its window,
# checks that the title shows the date and time and that the window has its
# size, then ends it through the X server and expects exit code 0: with
# Escape, or (second argument "exit-item") with a right-click on the table
# and the pop-up menu's last item, 退出.
set -euo pipefail
program=$1
ending=${2:-escape}
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"

"$program" >"$work/out.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --class suanpan 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; cat "$work/out.log"; exit 1; }

title=$(xdotool getwindowname "$window")
echo "title: $title"
[[ "$title" =~ ^[0-9]{1,4}年[0-9]{1,2}月[0-9]{1,2}日 ]] || { echo "title is not the clock text"; exit 1; }

geometry=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
echo "size: $geometry"
[ "$geometry" = "773x478" ] || { echo "client area is not 773x478"; exit 1; }

xdotool windowfocus --sync "$window"
if [ "$ending" = exit-item ]; then
  # A right-click in the rows area; Up from no item picks the last one.
  xdotool mousemove --window "$window" 200 250 click 3
  for _ in $(seq 50); do
    [ "$(xdotool search --onlyvisible --class suanpan 2>/dev/null | wc -l)" -gt 1 ] && break
    sleep 0.1
  done
  xdotool key Up Return
else
  xdotool key Escape
fi

code=""
for _ in $(seq 100); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    set +e; wait "$app_pid"; code=$?; set -e
    app_pid=""
    break
  fi
  sleep 0.1
done
[ -n "$code" ] || { echo "$ending did not end the program"; exit 1; }
echo "exit code: $code"
cat "$work/out.log"
[ "$code" -eq 0 ]
