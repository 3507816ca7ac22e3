#!/usr/bin/env bash
# Times raze on a 256 MiB file against GNU shred with one pass and removal
# (shred -n 1 -u) and against the ceiling of an overwrite with read-back
# (morvane_wipe_ceiling: the same writes, fdatasync and reads, and nothing
# else; the same followed by freeing the file's blocks and unlinking it;
# and the same with the reads past the page cache, as raze reads), on the
# same file system, pinned to one core. raze is timed with the
# full read-back (/C100, what the windows ask for) and without it (/C0, the
# same work as shred's single pass).
#
# The disk is shared with whatever else runs, so the commands take turns:
# each round times every one of them once (hyperfine, a fresh file before
# each), and the ratios are taken within a round, then averaged over the
# rounds, with their standard deviation and median.
#
# Usage: bench/wipe_vs_shred.sh [BUILD_DIR] [FOLDER]
#   BUILD_DIR  the build folder (default: build)
#   FOLDER     where the test files go, in a new folder of their own (default:
#              the build folder, so that the file system is a disk and not tmpfs)
# ROUNDS (default 10) sets the rounds; MORVANE_BENCH_CPU the core; BASELINE,
# another raze program (an earlier build), joins the rounds with /C100.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
raze=$build/wipe/raze
ceiling=$build/bench/morvane_wipe_ceiling
for program in "$raze" "$ceiling"; do
  [ -x "$program" ] || { echo "wipe_vs_shred: no $program (build it first)" >&2; exit 1; }
done
command -v shred >/dev/null || { echo "wipe_vs_shred: shred (coreutils) is missing" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "wipe_vs_shred: hyperfine is not installed" >&2; exit 1; }

# The file to destroy goes into a folder of its own, inside the one given.
work=$(mktemp -d "${2:-$build}/wipe-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
victim="$work/victim file"
size=$((256 * 1024 * 1024))
rounds=${ROUNDS:-10}
cpu=${MORVANE_BENCH_CPU:-$(( $(nproc) - 1 ))}
q() { printf '%q' "$1"; }
pin="taskset -c $cpu"

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), pinned to core $cpu"
echo "File system of $work: $(df -T "$work" | awk 'NR==2 {print $2}'), $size bytes per file, $rounds rounds"
# Name and command of each, in pairs; each round starts one further down
# the list, so that none always follows the same one.
commands=(
  "raze /C100" "$pin $(q "$raze") $(q "$victim/C100")"
  "raze /C0" "$pin $(q "$raze") $(q "$victim/C0")"
  "shred -n 1 -u" "$pin shred -n 1 -u $(q "$victim")"
  "ceiling" "$pin $(q "$ceiling") $(q "$victim")"
  "ceiling + removal" "$pin $(q "$ceiling") --remove $(q "$victim")"
  "ceiling (direct reads)" "$pin $(q "$ceiling") --direct $(q "$victim")"
)
[ -n "${BASELINE:-}" ] && commands+=("baseline /C100" "$pin $(q "$BASELINE") $(q "$victim/C100")")
count=$(( ${#commands[@]} / 2 ))
for round in $(seq "$rounds"); do
  arguments=()
  for k in $(seq 0 $((count - 1))); do
    j=$(( (k + round) % count ))
    arguments+=(--command-name "${commands[2 * j]}" "${commands[2 * j + 1]}")
  done
  hyperfine --runs 1 --style none --export-csv "$work/round-$round.csv" \
    --prepare "head -c $size /dev/urandom > $(q "$victim") && sync" "${arguments[@]}" > /dev/null
done

# Per command its times; per pair the ratio of times within each round
# (above 1: the first is faster).
awk -F, 'FNR > 1 { t[$1, ++n[$1]] = $2 }
  function stats(name, values, count,   i, j, x, sum, sq, mean, sorted, median) {
    for (i = 1; i <= count; ++i) sum += values[i]
    mean = sum / count
    for (i = 1; i <= count; ++i) sq += (values[i] - mean) ^ 2
    for (i = 1; i <= count; ++i) {
      x = values[i]
      for (j = i - 1; j >= 1 && sorted[j] > x; --j) sorted[j + 1] = sorted[j]
      sorted[j + 1] = x
    }
    median = count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    printf "%-38s %.3f ± %.3f, median %.3f\n", name, mean, (count > 1 ? sqrt(sq / (count - 1)) : 0), median
  }
  function ratio(name, a, b,   i, r) {
    for (i = 1; i <= n[a]; ++i) r[i] = t[b, i] / t[a, i]
    stats(name, r, n[a])
  }
  END {
    count = split("raze /C100,baseline /C100,raze /C0,shred -n 1 -u,ceiling,ceiling + removal,ceiling (direct reads)", names, ",")
    for (k = 1; k <= count; ++k) {
      if (!(names[k] in n)) continue
      delete v
      for (i = 1; i <= n[names[k]]; ++i) v[i] = t[names[k], i]
      stats(names[k] " (s):", v, n[names[k]])
    }
    ratio("raze /C100 against shred -n 1 -u:", "raze /C100", "shred -n 1 -u")
    ratio("raze /C0 against shred -n 1 -u:", "raze /C0", "shred -n 1 -u")
    ratio("raze /C100, share of the ceiling:", "raze /C100", "ceiling")
    ratio("... of the ceiling + removal:", "raze /C100", "ceiling + removal")
    ratio("... of the ceiling with direct reads:", "raze /C100", "ceiling (direct reads)")
    if ("baseline /C100" in n) ratio("raze /C100 against the baseline:", "raze /C100", "baseline /C100")
  }' "$work"/round-*.csv
