#!/usr/bin/env bash
# Builds the engine's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 10), starting from the committed corpus. New inputs go to
# build/fuzz/corpus, crashes to build/fuzz/artifacts.
#   scripts/fuzz.sh 600      # ten minutes per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$(nproc)"
mkdir -p build/fuzz/artifacts
status=0
for target in parse_number format_number date_time settle_hand settle_up; do
  mkdir -p "build/fuzz/corpus/$target"
  echo "fuzzing $target for ${seconds}s"
  if ! "build/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build/fuzz/artifacts/${target}-" \
      "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1; then
    echo "FAILED: $target (see build/fuzz/$target.log)"
    tail -n 30 "build/fuzz/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" | head -2
  fi
done
exit $status
