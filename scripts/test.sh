#!/usr/bin/env bash
# The test command: installs what is missing, then runs each stage in turn,
# going on past one that fails; at the end it reports every stage's result
# and time, and fails if any stage failed.
#   scripts/test.sh            the whole run (what CI runs)
#   scripts/test.sh --quick    the Linux release build and its tests only
# Both first check that the sources follow .clang-format. The whole run:
# a release build (warnings are errors) and its tests; a short run of each
# fuzz target; the engine's tests built for aarch64 Linux, for Windows and
# with a 64-bit long double and run (under qemu-user and Wine); the Windows
# program, its tests and its installer checked under Wine; then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer and the tests once
# more.
set -uo pipefail
cd "$(dirname "$0")/.."

quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
jobs=$(nproc)

dependencies() {
  if $quick; then scripts/install-deps.sh tests; else scripts/install-deps.sh all; fi
}
release_build() {
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSUANPAN_WERROR=ON \
    -DSUANPAN_TESTS=ON -DSUANPAN_BENCH=ON >/dev/null &&
    cmake --build build/release -j "$jobs"
}
# The sources follow .clang-format (scripts/format.sh formats them).
format() { scripts/format.sh --check; }
release_tests() {
  (cd build/release && ctest --output-on-failure -j "$jobs" -LE 'exhaustive|slow')
}
# A short run of each fuzz target (scripts/fuzz.sh SECONDS for a longer one).
fuzz() { scripts/fuzz.sh 10; }
# The same figures on other machines and compilers.
cross_check() { scripts/cross-check.sh; }
# The first run on a machine cross-builds Qt base for Windows (about 28
# minutes on two cores).
windows() { scripts/windows-check.sh; }
sanitizers() {
  cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUANPAN_SANITIZE=ON \
    -DSUANPAN_BENCH=OFF -DSUANPAN_WERROR=ON -DSUANPAN_PORTABLE_EXTENDED=ON >/dev/null &&
    cmake --build build/sanitize -j "$jobs" &&
    (cd build/sanitize && ctest --output-on-failure -j "$jobs" -LE 'exhaustive|slow|nosanitize')
}

stages=(dependencies format release_build release_tests)
$quick || stages+=(fuzz cross_check windows sanitizers)

report=()
failed=0
for stage in "${stages[@]}"; do
  echo "== $stage"
  start=$SECONDS
  if "$stage"; then result=ok; else result=FAILED; failed=1; fi
  elapsed=$((SECONDS - start))
  report+=("$(printf '%-8s %-15s %3dm%02ds' "$result" "$stage" $((elapsed / 60)) $((elapsed % 60)))")
done

echo "== results"
printf '%s\n' "${report[@]}"
printf 'total %dm%02ds\n' $((SECONDS / 60)) $((SECONDS % 60))
exit $failed
