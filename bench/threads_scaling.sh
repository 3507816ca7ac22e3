#!/usr/bin/env bash
# How the parallel modes scale: morvane-cli from a file in memory (/dev/shm)
# to /dev/null, on one thread and on every core, for DES ECB encryption and
# Blowfish CBC decryption; then the peak resident size of a run on a 16 MiB
# and a 1 GiB file (needs /usr/bin/time).
#   bench/threads_scaling.sh [build-dir]     (default: build)
set -euo pipefail
build=${1:-build}
cli=$(realpath "$build/cli/morvane-cli")
work=$(mktemp -d /dev/shm/morvane-threads-XXXXXX)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
head -c $((512 << 20)) /dev/urandom > "$work/src"
printf 'benchmark password\n' > "$work/pw"

best() {  # best wall time in seconds of three runs
  local best=999999999999 t0 t1 t
  for _ in 1 2 3; do
    t0=$(date +%s%N); "$@" 2>/dev/null || { echo "failed: $*" >&2; exit 1; }; t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000 ))
    (( t < best )) && best=$t
  done
  printf '%d.%06d' $((best / 1000000)) $((best % 1000000))
}

scale() {  # NAME ARGS...
  local name=$1; shift
  local one all
  one=$(best "$cli" "$@" -q --threads 1 --password-file "$work/pw" "$work/src" /dev/null)
  all=$(best "$cli" "$@" -q --threads "$cores" --password-file "$work/pw" "$work/src" /dev/null)
  awk -v n="$name" -v a="$one" -v b="$all" -v c="$cores" 'BEGIN {
    goal = 0.8 * (c < 8 ? c : 8)
    printf "%-22s 1 thread %7.1f MiB/s   %2d threads %7.1f MiB/s   speed-up %.2f (goal %.1f)\n",
           n, 512 / a, c, 512 / b, a / b, goal }'
}

echo "$(lscpu | sed -n 's/^Model name: *//p'), $cores cores; 512 MiB in /dev/shm to /dev/null"
scale "DES ECB encrypt" encrypt -c des
scale "Blowfish CBC decrypt" decrypt -c blowfish -m cbc --iv 'vector!!'

if [ -x /usr/bin/time ]; then
  for mib in 16 1024; do
    head -c $((mib << 20)) /dev/zero > "$work/rss"
    kib=$( { /usr/bin/time -f '%M' "$cli" encrypt -q -f -c des --password-file "$work/pw" "$work/rss" /dev/null; } 2>&1 )
    echo "peak resident size, DES ECB on all cores, ${mib} MiB file: $((kib / 1024)) MiB"
  done
else
  echo "peak resident size: /usr/bin/time is not installed (Debian package time)"
fi
