#!/usr/bin/env bash
# Cycles per byte where perf stat cannot count cycles (a virtual machine,
# say): the core clock is measured on the benchmark's core before and after
# the run by a chain of additions (bench/CoreClock.cpp), and each speed is
# turned into cycles at their mean. Two tables, in one run on one pinned
# core: the kernels alone at each level (morvane_bench's BM_*_Kernel, best
# of five), then the peer table of bench/peer_ratios.sh with a c/B column.
# A clock that moved much between the two readings makes the cycles
# doubtful; the ratios stay good.
#   bench/cycles_per_byte.sh [build-dir] [regex of ciphers]   (IDEA|RC5; Blowfish and DES too)
set -euo pipefail
build=${1:-build}
ciphers=${2:-IDEA|RC5}
cpu=${MORVANE_BENCH_CPU:-$(( $(nproc) - 1 ))}
clock() { taskset -c "$cpu" "$build/bench/morvane_core_clock"; }

before=$(clock)
kernels=$(taskset -c "$cpu" "$build/bench/morvane_bench" --benchmark_filter="BM_($ciphers)_Kernel" \
  --benchmark_min_time=0.1 --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null)
peers=$(MORVANE_BENCH_CPU=$cpu "$(dirname "$0")/peer_ratios.sh" "$build" --benchmark_filter="^($ciphers)")
after=$(clock)
ghz=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", (a + b) / 2 }')

echo "Core clock: $before GHz before, $after GHz after (chain of additions on core $cpu)"
echo
echo "Kernels alone over 128 KiB, best of five:"
printf '%-44s %10s %8s\n' kernel MB/s c/B
awk -F, -v ghz="$ghz" '
  $1 ~ /^"BM_/ && $0 !~ /_(mean|median|stddev|cv)"/ {
    name = $1; gsub(/"/, "", name)
    if ($6 + 0 > best[name]) best[name] = $6 + 0
    if (!(name in seen)) { seen[name] = 1; order[n++] = name }
  }
  END { for (i = 0; i < n; i++) printf "%-44s %10.0f %8.3f\n", order[i], best[order[i]] / 1e6, ghz * 1e9 / best[order[i]] }
' <<< "$kernels"
echo
awk -v ghz="$ghz" '
  /^cipher / { print $0 "     c/B"; table = 1; next }
  table && NF >= 4 && $4 ~ /^[0-9.]+$/ { printf "%s %7.3f\n", $0, ghz * 1000 / $4; next }
  { print }' <<< "$peers"
