#!/usr/bin/env bash
# The Windows program, checked here under Wine: builds it, its window tests
# and its installer (scripts/windows-build.sh --tests; the first run
# cross-builds Qt base), runs those tests on Qt's offscreen platform, starts
# the zip's program on a virtual X server and plays it with xdotool
# (tests/window/wine_smoke.py), then installs it with its installer, plays
# the installed program under openbox and uninstalls it
# (tests/package/windows_installer.py). Screenshots of each step are left in
# build/windows/smoke and build/windows/installer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
zip=$(scripts/windows-build.sh --tests)

# A prefix of our own; Wine sets it up on first use (some seconds).
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine cmd /c exit >/dev/null 2>&1 || true
(cd build/windows/program && ctest --output-on-failure -j "$(nproc)" -R '^window')
wineserver -k || true

rm -rf build/windows/smoke
python3 tests/window/wine_smoke.py "$zip" build/windows/smoke

# The installer, in a new prefix each time: nothing is installed there yet.
export WINEPREFIX="$PWD/build/wine-installer-prefix"
rm -rf "$WINEPREFIX" build/windows/installer
python3 tests/package/windows_installer.py "${zip%.zip}-setup.exe" build/windows/installer
