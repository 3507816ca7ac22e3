#!/usr/bin/env bash
# Whole files on the same disk, in one run: morvane-cli (which flushes its
# output before naming it) beside `openssl enc` for DES, Blowfish and RC4,
# and the fast ciphers (IDEA and RC5 in ECB, the XOR cipher) beside `cp`
# followed by `sync` of the copy. Prints the ratios (above 1: morvane-cli
# is faster).
#   bench/file_vs_openssl.sh [build-dir] [MiB]     (default: build, 256)
# The files go to $TMPDIR, or /var/tmp (on disk, not in memory).
set -euo pipefail
build=${1:-build}
mib=${2:-256}
cli=$(realpath "$build/cli/morvane-cli")
work=$(mktemp -d "${TMPDIR:-/var/tmp}/morvane-file-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((mib << 20)) /dev/urandom > "$work/src"
printf 'benchmark password\n' > "$work/pw"
key=$(printf 'benchmark password' | od -An -tx1 | tr -d ' \n')
legacy=(-provider legacy -provider default)

best() {  # best wall time in seconds of three runs of the command
  local best=999999999999 t0 t1 t
  for _ in 1 2 3; do
    rm -f "$work/out"
    t0=$(date +%s%N); "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000 ))
    (( t < best )) && best=$t
  done
  printf '%d.%06d' $((best / 1000000)) $((best % 1000000))
}

ours() { best "$cli" encrypt -q -f --cipher "$@" --password-file "$work/pw" "$work/src" "$work/out"; }

report() {  # NAME OURS PEER-NAME PEER
  awk -v n="$1" -v a="$2" -v p="$3" -v b="$4" -v m="$mib" 'BEGIN {
    printf "%-10s morvane-cli %7.3f s %7.1f MiB/s   %-11s %7.3f s %7.1f MiB/s   ratio %.2f\n",
           n, a, m / a, p, b, m / b, b / a }'
}

openssl_enc() { best openssl enc "${legacy[@]}" "-$1" -nopad -K "$2" -in "$work/src" -out "$work/out"; }
copy_sync() { best sh -c "cp '$work/src' '$work/out' && sync '$work/out'"; }

echo "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores, ${mib} MiB files in ${TMPDIR:-/var/tmp}"
report DES "$(ours des)" "openssl enc" "$(openssl_enc des-ecb "${key:0:16}")"
report Blowfish "$(ours blowfish)" "openssl enc" "$(openssl_enc bf-ecb "${key:0:32}")"
report RC4 "$(ours rc4)" "openssl enc" "$(openssl_enc rc4 "${key:0:32}")"
copy=$(copy_sync)
report IDEA "$(ours idea)" "cp + sync" "$copy"
report RC5 "$(ours rc5)" "cp + sync" "$copy"
report "XOR high" "$(ours xor --level high)" "cp + sync" "$copy"
