#!/usr/bin/env bash
# With no display to open the program reports the failure on standard error
# and exits with -1 (255 as the shell sees it), without a core dump.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$program" 2>"$err" >/dev/null
code=$?
cat "$err"
echo "exit code: $code"
[ "$code" -eq 255 ] || exit 1
for text in "运行时出错!" "错误信息：" "载入启动窗口失败"; do
  grep -qF "$text" "$err" || { echo "missing on standard error: $text"; exit 1; }
done
