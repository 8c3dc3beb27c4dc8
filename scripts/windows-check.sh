#!/usr/bin/env bash
# The Windows program, checked here under Wine: builds it and its window
# tests (scripts/windows-build.sh --tests; the first run cross-builds Qt
# base), runs those tests on Qt's offscreen platform, then starts the zip's
# program on a virtual X server and plays it with xdotool
# (tests/window/wine_smoke.py), leaving a screenshot of each step in
# build/windows/smoke.
set -euo pipefail
cd "$(dirname "$0")/.."
zip=$(scripts/windows-build.sh --tests)

# A prefix of our own; Wine sets it up on first use (some seconds).
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine cmd /c exit >/dev/null 2>&1 || true
(cd build/windows/program && ctest --output-on-failure -j "$(nproc)" -R '^window')
wineserver -k || true

python3 tests/window/wine_smoke.py "$zip" build/windows/smoke
