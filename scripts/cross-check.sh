#!/usr/bin/env bash
# The engine and its tests built for other machines and compilers, and run:
#   - Linux on aarch64 (a long double of 113 bits), under qemu-user;
#   - Windows x86-64 with MinGW-w64, under Wine, in the main thread and in a
#     thread that CreateThread starts (the x87 unit at 53 bits there);
#   - x86-64 with a long double of 64 bits, as MSVC has it (-mlong-double-64).
# Expects what scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
engine_only=(-DCMAKE_BUILD_TYPE=Release -DSUANPAN_WINDOW=OFF -DSUANPAN_BENCH=OFF -DSUANPAN_WERROR=ON)

run_tests() {  # BUILD_DIR
  (cd "$1" && ctest --output-on-failure -j "$jobs" -LE exhaustive)
}

echo "== aarch64 Linux, under qemu-user"
cmake -S . -B build/aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake "${engine_only[@]}" >/dev/null
cmake --build build/aarch64 -j "$jobs"
run_tests build/aarch64

echo "== Windows x86-64 (MinGW-w64), under Wine"
# A prefix of our own; Wine sets it up on first use (some seconds).
export WINEPREFIX="$PWD/build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B build/mingw --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake "${engine_only[@]}" >/dev/null
cmake --build build/mingw -j "$jobs"
wine cmd /c exit >/dev/null 2>&1 || true  # the prefix, before the tests time anything
run_tests build/mingw
wineserver -k || true

echo "== x86-64 with a 64-bit long double, as MSVC has it"
cmake -S . -B build/long-double-64 "${engine_only[@]}" -DSUANPAN_GTEST_FROM_SOURCE=ON \
  -DCMAKE_CXX_FLAGS=-mlong-double-64 >/dev/null
cmake --build build/long-double-64 -j "$jobs"
run_tests build/long-double-64
