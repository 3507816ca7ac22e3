#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-
# behaviour sanitizers) and runs each for a while from its seed corpus in
# tests/fuzz/corpus. A crash fails the run and leaves the input that caused
# it in build-fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS]     (default 30 a target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p build-fuzz/crashes
failed=0
for seeds in tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  corpus=$(mktemp -d)
  cp -r "$seeds". "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if ! build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
      -artifact_prefix=build-fuzz/crashes/"$target"- "$corpus" >build-fuzz/"$target".log 2>&1; then
    echo "fuzz: $target FAILED; see build-fuzz/$target.log"
    tail -n 30 build-fuzz/"$target".log
    failed=1
  fi
  rm -rf "$corpus"
done
exit "$failed"
