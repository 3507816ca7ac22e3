#!/usr/bin/env bash
# The XOR cipher's key stream on one core at each kernel level, beside the
# portable kernel (the serial one the vector kernels replace) in the same
# run: at each security level, through Apply in 4096-byte pieces and in
# whole 4 MiB buffers (as a file pass hands them over). Prints the
# processor, its SIMD flags and the ratios of the mean throughputs over
# five repetitions, with their spread, and each level's cycles per byte at
# the core clock measured before and after (bench/CoreClock.cpp).
#   bench/xor_levels.sh [build-dir] [benchmark options...]
set -euo pipefail
build=${1:-build}
shift || true
bench=$build/bench/morvane_bench
cpu=${MORVANE_BENCH_CPU:-$(( $(nproc) - 1 ))}  # the core to pin to

clock() { taskset -c "$cpu" "$build/bench/morvane_core_clock"; }

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), pinned to core $cpu"
echo "SIMD: $(grep -m1 -o -w -E 'sse2|avx|avx2|bmi1|bmi2|avx512[a-z]*' /proc/cpuinfo | sort -u | tr '\n' ' ')"
before=$(clock)
results=$(taskset -c "$cpu" "$bench" --benchmark_filter='^BM_Xor_KeyStream/' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" 2>/dev/null)
after=$(clock)
echo "Core clock: $before GHz before, $after GHz after"
echo "$results" | awk -F, -v ghz="$(awk -v a="$before" -v b="$after" 'BEGIN { print (a + b) / 2 }')" '
    /_mean"/ || /_stddev"/ {
      name = $1; gsub(/"/, "", name)
      kind = name; sub(/.*_/, "", kind); sub(/_[a-z]+$/, "", name)
      split(name, part, "/")  # BM_Xor_KeyStream level:L cpu:C chunk:N
      level = part[2]; sub(/level:/, "", level)
      key = (level == 0 ? "low" : level == 1 ? "medium" : "high") ", " (part[4] == "chunk:4096" ? "4096-byte pieces" : "4 MiB buffers")
      cpu = part[3]; sub(/cpu:/, "", cpu)
      if (kind == "mean") mean[key, cpu] = $6; else sd[key, cpu] = $6
      if (!(key in seen)) { seen[key] = 1; order[++count] = key }
    }
    END {
      split("portable avx2 avx512", names, " ")
      printf "%-26s %22s %26s %26s\n", "", "portable", "avx2 / portable", "avx512 / portable"
      for (k = 1; k <= count; ++k) {
        key = order[k]
        line = sprintf("%-26s %7.2f GB/s %5.3f c/B", key, mean[key, 0] / 1e9, ghz * 1e9 / mean[key, 0])
        for (c = 1; c <= 2; ++c) {
          if (!((key, c) in mean) || mean[key, c] == 0) { line = line sprintf(" %26s", "skipped"); continue }
          r = mean[key, c] / mean[key, 0]
          e = r * sqrt((sd[key, c] / mean[key, c]) ^ 2 + (sd[key, 0] / mean[key, 0]) ^ 2)
          line = line sprintf(" %6.2f ± %4.2f, %5.3f c/B", r, e, ghz * 1e9 / mean[key, c])
        }
        print line
      }
    }'
