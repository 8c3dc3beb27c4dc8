#!/usr/bin/env bash
# Installs what building and running the program need when it is missing,
# builds the program and starts it. A new build folder is set up without
# the tests and benchmarks (scripts/test.sh turns them on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
options=()
[ -f "$build/CMakeCache.txt" ] || options=(-DSUANPAN_TESTS=OFF -DSUANPAN_BENCH=OFF)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target suanpan
exec "$build/window/suanpan" "$@"
