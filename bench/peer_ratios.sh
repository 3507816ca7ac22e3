#!/usr/bin/env bash
# Runs the peer benchmark on one core and prints the processor, its SIMD
# flags and the table of ratios (peer time / Morvane time).
#   bench/peer_ratios.sh [build-dir] [benchmark options...]
set -euo pipefail
build=${1:-build}
shift || true
bench=$build/bench/morvane_peer_bench
cpu=${MORVANE_BENCH_CPU:-$(( $(nproc) - 1 ))}  # the core to pin to

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p')"
echo "SIMD: $(grep -m1 -o -w -E 'sse2|ssse3|sse4_2|avx|avx2|bmi1|bmi2|avx512[a-z]*' /proc/cpuinfo | sort -u | tr '\n' ' ')"
echo "Level: ${MORVANE_CPU_LEVEL:-detected}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
taskset -c "$cpu" "$bench" --benchmark_min_time=0.1 --benchmark_repetitions=5 --benchmark_color=false "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
sed -n '/^Ratios:/,$p' "$log"
