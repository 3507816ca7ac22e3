#!/usr/bin/env bash
# Times raze on a 256 MiB file against GNU shred with one pass and removal
# (shred -n 1 -u), on the same file system in one run. raze is timed with
# the full read-back (/C100, what the windows ask for) and without it (/C0,
# the same work as shred's single pass).
#
# Usage: bench/wipe_vs_shred.sh [RAZE] [FOLDER]
#   RAZE    the raze program (default: build/wipe/raze)
#   FOLDER  where the test files go (default: a new folder under the build
#           folder, so that the file system is a disk and not tmpfs)
set -euo pipefail
cd "$(dirname "$0")/.."

raze=$(realpath "${1:-build/wipe/raze}")
[ -x "$raze" ] || { echo "wipe_vs_shred: no raze program at $raze (build the raze target first)" >&2; exit 1; }
command -v shred >/dev/null || { echo "wipe_vs_shred: shred (coreutils) is missing" >&2; exit 1; }

folder=${2:-}
if [ -z "$folder" ]; then
  folder=$(mktemp -d "$(dirname "$(dirname "$raze")")/wipe-bench.XXXXXX")
  trap 'rm -rf "$folder"' EXIT
fi
victim="$folder/victim file"
size=$((256 * 1024 * 1024))
prepare="head -c $size /dev/urandom > '$victim' && sync"
runs=${RUNS:-5}

echo "File system of $folder: $(df -T "$folder" | awk 'NR==2 {print $2}'), $size bytes per file, $runs runs each"
if command -v hyperfine >/dev/null; then
  hyperfine --runs "$runs" --prepare "$prepare" \
    --command-name "raze /C100 (overwrite, read back all)" "'$raze' '$victim/C100'" \
    --command-name "raze /C0 (overwrite only)" "'$raze' '$victim/C0'" \
    --command-name "shred -n 1 -u" "shred -n 1 -u '$victim'"
else
  # Plain timing when hyperfine is not installed: the best of the runs.
  best() {
    local min=""
    for _ in $(seq "$runs"); do
      bash -c "$prepare"
      local t0 t1
      t0=$(date +%s.%N); bash -c "$1"; t1=$(date +%s.%N)
      min=$(echo "$t0 $t1 ${min:-}" | awk '{d=$2-$1; if ($3=="" || d<$3) print d; else print $3}')
    done
    echo "$min"
  }
  c100=$(best "'$raze' '$victim/C100'")
  c0=$(best "'$raze' '$victim/C0'")
  sh=$(best "shred -n 1 -u '$victim'")
  echo "raze /C100: ${c100}s  raze /C0: ${c0}s  shred -n 1 -u: ${sh}s"
  awk -v a="$c100" -v b="$c0" -v s="$sh" 'BEGIN {printf "raze /C100 / shred = %.2f, raze /C0 / shred = %.2f\n", a/s, b/s}'
fi
