#!/usr/bin/env bash
# Many files in one run: morvane-cli encrypt -R beside ccrypt -r and a shell
# loop over openssl enc, on 10,000 files of 4 KiB and on 100 files of
# 10 MiB, on the same file system in one run. Every timed run ends with its
# outputs on the disk: morvane-cli flushes them itself, the peers are
# followed by sync. Prints the processor, its SIMD flags, the cores, the
# best time of each and the ratios (peer time / morvane-cli time).
#
# Usage: bench/many_files.sh [MORVANE-CLI] [FOLDER]
#   MORVANE-CLI  the program (default: build/cli/morvane-cli)
#   FOLDER       where the files go, in a new folder of their own (default:
#                the build folder, so that the file system is a disk and not tmpfs)
#   RUNS=N       runs of each, the best one counts (default 3)
# ccrypt comes from Debian: scripts/setup.sh --bench installs it.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/cli/morvane-cli}")
[ -x "$cli" ] || { echo "many_files: no morvane-cli at $cli (build it first)" >&2; exit 1; }
for tool in ccrypt openssl; do
  command -v "$tool" >/dev/null || { echo "many_files: $tool is missing; run scripts/setup.sh --bench" >&2; exit 1; }
done
# A folder of its own, inside the one given: the runs delete what they
# made, and nothing else may be in their way.
folder=$(mktemp -d "${2:-$(dirname "$(dirname "$cli")")}/many-files-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
runs=${RUNS:-3}
printf 'a benchmark password\n' > "$folder/password"

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores for this process"
echo "SIMD: $(grep -m1 -o -w -E 'sse2|ssse3|sse4_2|avx|avx2|bmi1|bmi2|avx512[a-z]*' /proc/cpuinfo | sort -u | tr '\n' ' ')"
echo "File system of $folder: $(df -T "$folder" | awk 'NR==2 {print $2}'); best of $runs runs"
echo "Peers: $(ccrypt --version | head -n 1 | cut -d. -f1-2), $(openssl version | cut -d' ' -f1-2)"

# The data sets, made once; each run works on a fresh copy of one.
make_set() {  # NAME COUNT SIZE
  mkdir -p "$folder/$1"
  head -c $(($2 * $3)) /dev/urandom | (cd "$folder/$1" && split -a 5 -b "$3" - f)
}
make_set small 10000 4096
make_set large 100 $((10 << 20))

# best SET COMMAND: the best wall time of COMMAND run in a fresh copy of SET
# (as ./set), in seconds.
best() {
  local set=$1 command=$2 min="" t0 t1
  for _ in $(seq "$runs"); do
    rm -rf "$folder/work" && mkdir "$folder/work" && cp -r "$folder/$set" "$folder/work/set" && sync
    t0=$(date +%s.%N)
    (cd "$folder/work" && eval "$command") >/dev/null 2>&1 || { echo "many_files: failed: $command" >&2; exit 1; }
    t1=$(date +%s.%N)
    min=$(awk -v a="$t0" -v b="$t1" -v m="$min" 'BEGIN { d = b - a; print (m == "" || d < m) ? d : m }')
  done
  rm -rf "$folder/work"
  echo "$min"
}

pw=$folder/password
declare -A run
run[morvane]="'$cli' encrypt -R -q -c blowfish --password-file '$pw' set"
run[morvane_cbc]="'$cli' encrypt -R -q -c blowfish -m cbc --iv benchmrk --password-file '$pw' set"
run[ccrypt]="ccrypt -e -r -q -k '$pw' set && sync"
run[openssl]="for f in set/*; do openssl enc -aes-256-cbc -pbkdf2 -pass 'file:$pw' -in \"\$f\" -out \"\$f.enc\"; done && sync"

printf '\n%-58s %12s %12s\n' "" "10,000 x 4 KiB" "100 x 10 MiB"
declare -A time
for name in morvane morvane_cbc ccrypt openssl; do
  for set in small large; do time[$name.$set]=$(best $set "${run[$name]}"); done
done
label() {
  case $1 in
    morvane) echo "morvane-cli encrypt -R -c blowfish (ECB)" ;;
    morvane_cbc) echo "morvane-cli encrypt -R -c blowfish -m cbc" ;;
    ccrypt) echo "ccrypt -e -r (in place), sync" ;;
    openssl) echo "for f; do openssl enc -aes-256-cbc -pbkdf2; done, sync" ;;
  esac
}
for name in morvane morvane_cbc ccrypt openssl; do
  printf '%-58s %11.2fs %11.2fs\n' "$(label $name)" "${time[$name.small]}" "${time[$name.large]}"
done
echo
echo "Ratios (peer time / morvane-cli ECB time; above 1: morvane-cli is faster):"
for name in ccrypt openssl; do
  awk -v n="$(label $name)" -v s="${time[$name.small]}" -v l="${time[$name.large]}" \
    -v ms="${time[morvane.small]}" -v ml="${time[morvane.large]}" \
    'BEGIN { printf "  %-56s %11.1fx %11.1fx\n", n, s / ms, l / ml }'
done
