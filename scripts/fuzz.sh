#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined-
# behaviour sanitizers) and runs each for a while from its seed corpus in
# tests/fuzz/corpus, as many at once as there are cores. A crash fails the
# run and leaves the input that caused it in build-fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS]     (default 30 a target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p build-fuzz/crashes
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

fuzz() {  # TARGET: runs it on a copy of its seeds; the log goes to build-fuzz/TARGET.log
  local target=$1 corpus
  corpus=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$target/." "$corpus"
  build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 \
    -artifact_prefix=build-fuzz/crashes/"$target"- "$corpus" >build-fuzz/"$target".log 2>&1
  local status=$?
  rm -rf "$corpus"
  return $status
}

targets=()
for seeds in tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
failed=0
for ((i = 0; i < ${#targets[@]}; i += $(nproc))); do
  pids=()
  for target in "${targets[@]:i:$(nproc)}"; do
    echo "fuzz: $target for ${seconds}s"
    fuzz "$target" &
    pids+=("$!:$target")
  done
  for entry in "${pids[@]}"; do
    if ! wait "${entry%%:*}"; then
      target=${entry#*:}
      echo "fuzz: $target FAILED; see build-fuzz/$target.log"
      tail -n 30 build-fuzz/"$target".log
      failed=1
    fi
  done
done
exit "$failed"
