#!/usr/bin/env bash
# Prints at which CPU levels the level-forced kernel tests ran and at which
# they were skipped (the processor lacks the level), from the last ctest run
# in a build folder. Those tests end their names in the level: .../avx2 or
# ..._avx2.
#   scripts/kernel_levels.sh [build-dir]
set -euo pipefail
log=${1:-build}/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "kernel levels: no test log at $log" >&2; exit 1; }
echo "== kernel levels the tests forced"
for level in portable avx2 avx512 avx512vbmi; do
  ran=$(grep -cE "^\[       OK \] .*[/_]$level \(" "$log" || true)
  skipped=$(grep -cE "^\[  SKIPPED \] .*[/_]$level \(" "$log" || true)
  if [ "$skipped" -eq 0 ]; then
    echo "  $level: ran ($ran tests)"
  else
    echo "  $level: SKIPPED ($skipped tests skipped, $ran ran): this processor lacks it"
  fi
done
