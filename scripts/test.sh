#!/usr/bin/env bash
# Installs what is missing, builds (warnings are errors) and runs every test,
# runs each fuzz target briefly, builds the engine's tests for aarch64 Linux,
# for Windows and with a 64-bit long double and runs them (under qemu-user
# and Wine), builds the Windows program and checks it under Wine, then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the tests once more.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSUANPAN_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs" -LE 'exhaustive|slow')

# A short run of each fuzz target (scripts/fuzz.sh SECONDS for a longer one).
scripts/fuzz.sh 10

# The same figures on other machines and compilers.
scripts/cross-check.sh

# The Windows program and its window tests under Wine. The first run on a
# machine cross-builds Qt base for Windows (about 28 minutes on two cores).
scripts/windows-check.sh

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUANPAN_SANITIZE=ON \
  -DSUANPAN_BENCH=OFF -DSUANPAN_WERROR=ON -DSUANPAN_PORTABLE_EXTENDED=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
(cd build/sanitize && ctest --output-on-failure -j "$jobs" -LE 'exhaustive|slow|nosanitize')
