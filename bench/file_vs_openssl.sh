#!/usr/bin/env bash
# Times morvane-cli against `openssl enc` on the same 64 MiB file, in one
# run, and prints the ratio (above 1: morvane-cli is faster).
#   bench/file_vs_openssl.sh [build-dir]
set -euo pipefail
build=${1:-build}
cli=$build/cli/morvane-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((64 << 20)) /dev/urandom > "$work/src"
printf 'benchmark password\n' > "$work/pw"
key=$(printf 'benchmark password' | od -An -tx1 | tr -d ' \n')
legacy=(-provider legacy -provider default)

best() {  # best wall time in seconds of three runs of the command
  local best=999999999999 t0 t1 t
  for _ in 1 2 3; do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000 ))
    (( t < best )) && best=$t
  done
  printf '%d.%06d' $((best / 1000000)) $((best % 1000000))
}

compare() {  # NAME CLI-CIPHER OPENSSL-CIPHER KEY-HEX
  local ours theirs
  ours=$(best "$cli" encrypt --cipher "$2" --password-file "$work/pw" "$work/src" "$work/ours")
  theirs=$(best openssl enc "${legacy[@]}" "-$3" -nopad -K "$4" -in "$work/src" -out "$work/theirs")
  awk -v n="$1" -v a="$ours" -v b="$theirs" 'BEGIN {
    printf "%-9s morvane-cli %6.3f s %7.1f MiB/s   openssl enc %6.3f s %7.1f MiB/s   ratio %.2f\n",
           n, a, 64 / a, b, 64 / b, b / a }'
}

built() { "$cli" encrypt --cipher "$1" --password-file "$work/pw" /dev/null "$work/probe" 2>/dev/null; }

compare DES des des-ecb "${key:0:16}"
if built blowfish; then compare Blowfish blowfish bf-ecb "${key:0:32}"; fi
if built rc4; then compare RC4 rc4 rc4 "${key:0:32}"; fi
