#!/usr/bin/env bash
# Start-up of the program beside a bare Qt Widgets window of the same size,
# beside that window with one line of text in it, beside the one-line
# window with the program's fixed faces added, and beside the program's
# window made of plain Qt widgets: the time from starting
# the process to the end of its window's first paint, each program started
# RUNS times in turn (A B C A B C ...) on a virtual X server of the script's
# own. Then the program once more, offered a kept evening of 10,000 rows and
# answering 是 at once: the time until the restored window has painted,
# beside the program's start with an empty table. Then the program's
# resident memory after start-up and after 10,000 hands.
#   bench/startup/run.sh [RUNS]        (default 40; builds build/release first)
set -euo pipefail
here=$(dirname "$0")
# The X session, with a session bus as a desktop has: without one Qt would
# start a bus of its own (dbus-launch) in every run, which no user's start
# pays.
[ -n "${SUANPAN_X_SESSION:-}" ] ||
  exec python3 "$here/../../tests/support/xsession.py" --bus -- "$0" "$@"
cd "$here/../.."
runs=${1:-40}
build=${SUANPAN_BUILD_DIR:-build/release}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target suanpan_probed bare_window text_window fonts_window \
  widgets_window hands_memory stored_evening >/dev/null

export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$SUANPAN_X_SESSION
export XDG_RUNTIME_DIR=$work
# The program keeps its evening under XDG_DATA_HOME: an empty table for the
# plain starts, and a folder with 10,000 kept rows for the restoring ones.
export XDG_DATA_HOME=$work/empty
restore_home=$work/restore
"$build/bench/startup/stored_evening" "$restore_home/suanpan" 10000

python3 - "$runs" "$build/bench/startup/suanpan_probed" "$build/bench/startup/bare_window" \
  "$build/bench/startup/text_window" "$restore_home" "$build/bench/startup/fonts_window" \
  "$build/bench/startup/widgets_window" <<'PY'
import os, statistics, subprocess, sys, time

runs, program, bare, text, restore_home, fonts, widgets = (
    int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7])
restoring = "restoring"  # the program, answering 是 to 10,000 kept rows
commands = (program, bare, text, restoring, fonts, widgets)
env = dict(os.environ, SUANPAN_EXIT_AFTER_FIRST_PAINT="1")
restore_env = dict(os.environ, SUANPAN_EXIT_AFTER_FIRST_PAINT="restore",
                   XDG_DATA_HOME=restore_home)

def first_paint_ms(command):
    start = time.time_ns() // 1000
    if command == restoring:
        p = subprocess.run([program], env=restore_env, capture_output=True, text=True, timeout=30)
    else:
        p = subprocess.run([command], env=env, capture_output=True, text=True, timeout=30)
    words = p.stdout.split()
    if p.returncode != 0 or len(words) != 2 or words[0] != "first-paint-us":
        sys.exit(f"{command}: exit {p.returncode}, printed {p.stdout!r} {p.stderr!r}")
    return (int(words[1]) - start) / 1000.0

for command in commands:  # warm the caches
    first_paint_ms(command)
times = {command: [] for command in commands}
for _ in range(runs):
    for command in commands:
        times[command].append(first_paint_ms(command))

def row(name, xs):
    q = statistics.quantiles(xs, n=4)
    print(f"{name:12} median {statistics.median(xs):7.1f} ms   "
          f"quartiles {q[0]:7.1f} {q[2]:7.1f}   min {min(xs):7.1f}   max {max(xs):7.1f}")

print(f"start to first paint, {runs} runs each, in turn:")
row("suanpan", times[program])
row("bare window", times[bare])
row("one line", times[text])
row("10,000 kept", times[restoring])
row("fixed fonts", times[fonts])
row("same widgets", times[widgets])

def ratio(name, command, goal=""):
    pairs = [a / b for a, b in zip(times[command], times[bare])]
    of_medians = statistics.median(times[command]) / statistics.median(times[bare])
    print(f"{name} / bare window: ratio of medians {of_medians:.3f};"
          f" median of pairwise ratios {statistics.median(pairs):.3f}{goal}")

ratio("suanpan", program, " (goal: at most 1.25)")
ratio("one line", text)
pairs = [a / b for a, b in zip(times[restoring], times[program])]
print(f"10,000 kept rows restored / suanpan with an empty table: ratio of medians "
      f"{statistics.median(times[restoring]) / statistics.median(times[program]):.3f};"
      f" median of pairwise ratios {statistics.median(pairs):.3f} (goal: at most 1.5)")

def ratios(name, command, against, goal=""):
    pairs = [a / b for a, b in zip(times[command], times[against])]
    of_medians = statistics.median(times[command]) / statistics.median(times[against])
    print(f"  {name:24} {of_medians:9.3f} {statistics.median(pairs):10.3f}{goal}")

print("ratios                      medians   pairwise")
ratios("suanpan / one line", program, text, "   (goal: at most 1.15)")
ratios("suanpan / bare window", program, bare)
ratios("10,000 kept / suanpan", restoring, program, "   (goal: at most 1.3)")
# What the program's fixed faces cost a window; what Qt takes to show the
# program's window, its faces and widgets; and what the program adds itself.
ratios("fixed fonts / one line", fonts, text)
ratios("same widgets / one line", widgets, text)
ratios("suanpan / same widgets", program, widgets)
PY

# Resident memory of the running program once its window is up, and of the
# bare window for comparison.
for command in "$build/bench/startup/suanpan_probed" "$build/bench/startup/bare_window"; do
  "$command" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1
  echo "$(basename "$command") resident after start-up: $(awk '/^VmRSS:/ {print $2, $3}' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
"$build/bench/startup/hands_memory"
