#!/usr/bin/env bash
# The file pass against its ceilings, each ratio from one run of both sides:
#   - DES, IDEA and RC5 ECB on every core, 512 MiB from /dev/shm to
#     /dev/null, against morvane_pread_ceiling (the same file read with as
#     many parallel preads and discarded); goal: at least 0.5;
#   - Blowfish CBC decryption on every core against one thread; goal: a
#     speed-up of at least 0.8 x min(cores, 8);
#   - the peak resident size of DES ECB on every core, from 1 MiB to 1 GiB;
#     goal: at most 64 MiB at any size;
#   - start-up: a 0-byte file encrypted into a folder on disk against
#     `openssl enc` doing the same; goals: at most 1.0x its time, 8 MiB.
# Also DES ECB and the ceiling at 1, 2, 4, 8 and all threads, and DES ECB
# at each size, for bench/plot_pipeline.py. Prints the processor, its SIMD
# flags and each ratio with its goal; writes them all as JSON.
#   bench/pipeline_ratios.sh [build-dir] [json-file]   (default: build, pipeline.json)
# Needs bash 5, /usr/bin/time and openssl (scripts/setup.sh --bench). The
# disk folder is $TMPDIR, or /var/tmp; MORVANE_BENCH_RUNS the runs of each
# command (default 15).
set -euo pipefail
build=${1:-build}
json=${2:-pipeline.json}
cli=$(realpath "$build/cli/morvane-cli")
ceiling=$(realpath "$build/bench/morvane_pread_ceiling")
for tool in /usr/bin/time openssl; do
  command -v "$tool" >/dev/null || { echo "pipeline_ratios: $tool is not installed (scripts/setup.sh --bench)" >&2; exit 1; }
done
cores=$(nproc)
runs=${MORVANE_BENCH_RUNS:-15}
work=$(mktemp -d /dev/shm/morvane-pipeline-XXXXXX)
disk=$(mktemp -d "${TMPDIR:-/var/tmp}/morvane-pipeline-XXXXXX")
trap 'rm -rf "$work" "$disk"' EXIT
printf 'benchmark password\n' > "$work/pw"
cp "$work/pw" "$disk/pw"
head -c $((1024 << 20)) /dev/urandom > "$work/1024"
head -c $((512 << 20)) "$work/1024" > "$work/src"

cpu=$(lscpu | sed -n 's/^Model name: *//p')
flags=$(grep -m1 -o -w -E 'sse2|ssse3|sse4_2|avx|avx2|bmi1|bmi2|avx512[a-z]*' /proc/cpuinfo | sort -u | tr '\n' ' ')
echo "CPU: $cpu, $cores cores"
echo "SIMD: $flags"
echo "Level: ${MORVANE_CPU_LEVEL:-detected}; $runs runs each, median (spread: min-max) in ms"
load_start=$(cut -d' ' -f1 /proc/loadavg)
echo "Load average at the start: $load_start (other work on the machine slows the side that needs more cores)"

# Runs the commands in turn, $runs times after two warm-up rounds, so that
# a change of the machine's load falls on all of them alike; prints for each
# its median, min and max wall time in seconds, one line each. (bash's own
# clock: no process is started but the command.)
timed() {
  local i c t0 t1 words
  for ((c = 1; c <= $#; c++)); do : > "$work/times.$c"; done
  for ((i = -2; i < runs; i++)); do
    for ((c = 1; c <= $#; c++)); do
      read -ra words <<< "${!c}"
      t0=$EPOCHREALTIME
      "${words[@]}" >/dev/null 2>&1 || { echo "pipeline_ratios: failed: ${!c}" >&2; exit 1; }
      t1=$EPOCHREALTIME
      ((i < 0)) || echo "$t0 $t1" >> "$work/times.$c"
    done
  done
  for ((c = 1; c <= $#; c++)); do
    awk '{ print $2 - $1 }' "$work/times.$c" | sort -g |
      awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; print m, t[1], t[NR] }'
  done
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

ours() {  # THREADS FILE ARGS...
  local t=$1 f=$2
  shift 2
  echo "$cli $* -q -f --threads $t --password-file $work/pw $f /dev/null"
}

goals=()
goal() {  # NAME VALUE GOAL COMPARISON(ge|le) TEXT
  local ok
  ok=$(awk -v v="$2" -v g="$3" -v c="$4" 'BEGIN { print (c == "ge" ? v >= g : v <= g) ? "met" : "missed" }')
  printf '%-44s %7.2f   goal %s %.2f  %s   %s\n' "$1" "$2" "$([ "$4" = ge ] && echo '>=' || echo '<=')" "$3" "$ok" "$5"
  goals+=("{\"name\": \"$1\", \"value\": $2, \"goal\": $3, \"compare\": \"$4\", \"met\": $([ "$ok" = met ] && echo true || echo false)}")
}

echo
echo "== 512 MiB from /dev/shm to /dev/null on $cores threads, against $cores parallel preads"
for c in des idea rc5; do
  mapfile -t r < <(timed "$ceiling $work/src $cores" "$(ours "$cores" "$work/src" encrypt -c $c)")
  read -r cm cmin cmax <<< "${r[0]}"
  read -r om omin omax <<< "${r[1]}"
  goal "${c^^} ECB / pread ceiling" "$(awk -v a="$cm" -v b="$om" 'BEGIN { print a / b }')" 0.5 ge \
    "ceiling $(ms "$cm") ($(ms "$cmin")-$(ms "$cmax")), ours $(ms "$om") ($(ms "$omin")-$(ms "$omax"))"
done

echo
echo "== Blowfish CBC decryption, 512 MiB, 1 thread against $cores"
bf=(decrypt -c blowfish -m cbc --iv 'vector!!')
mapfile -t r < <(timed "$(ours 1 "$work/src" "${bf[@]}")" "$(ours "$cores" "$work/src" "${bf[@]}")")
read -r one omin omax <<< "${r[0]}"
read -r all amin amax <<< "${r[1]}"
goal "Blowfish CBC decrypt speed-up" "$(awk -v a="$one" -v b="$all" 'BEGIN { print a / b }')" \
  "$(awk -v c="$cores" 'BEGIN { print 0.8 * (c < 8 ? c : 8) }')" ge \
  "1 thread $(ms "$one") ($(ms "$omin")-$(ms "$omax")), $cores threads $(ms "$all") ($(ms "$amin")-$(ms "$amax"))"

echo
echo "== DES ECB and the ceiling against threads, 512 MiB (MiB/s)"
threads_rows=()
for t in 1 2 4 8 "$cores"; do
  [ "$t" -le "$cores" ] || continue
  mapfile -t r < <(timed "$ceiling $work/src $t" "$(ours "$t" "$work/src" encrypt -c des)" \
    "$(ours "$t" "$work/src" "${bf[@]}")")
  read -r c _ <<< "${r[0]}"
  read -r d _ <<< "${r[1]}"
  read -r b _ <<< "${r[2]}"
  row=$(awk -v t="$t" -v c="$c" -v d="$d" -v b="$b" 'BEGIN {
    printf "{\"threads\": %d, \"ceiling\": %.1f, \"des_ecb\": %.1f, \"blowfish_cbc_decrypt\": %.1f}", t, 512 / c, 512 / d, 512 / b }')
  threads_rows+=("$row")
  awk -v t="$t" -v c="$c" -v d="$d" -v b="$b" 'BEGIN {
    printf "%2d threads: ceiling %7.0f   DES ECB %7.0f   Blowfish CBC decrypt %7.0f\n", t, 512 / c, 512 / d, 512 / b }'
done

echo
echo "== DES ECB on $cores threads against the file size (MiB/s, peak resident MiB)"
size_rows=()
most=0
for mib in 1 4 16 64 256 1024; do
  [ -f "$work/$mib" ] || head -c $((mib << 20)) "$work/1024" > "$work/$mib"
  mapfile -t r < <(timed "$ceiling $work/$mib $cores" "$(ours "$cores" "$work/$mib" encrypt -c des)")
  read -r c _ <<< "${r[0]}"
  read -r d _ <<< "${r[1]}"
  # shellcheck disable=SC2046 # the command's words, as timed takes them
  kib=$( { /usr/bin/time -f '%M' $(ours "$cores" "$work/$mib" encrypt -c des); } 2>&1 | tail -1)
  (( kib > most )) && most=$kib
  size_rows+=("$(awk -v m="$mib" -v c="$c" -v d="$d" -v k="$kib" 'BEGIN {
    printf "{\"mib\": %d, \"ceiling\": %.1f, \"des_ecb\": %.1f, \"rss_mib\": %.1f}", m, m / c, m / d, k / 1024 }')")
  awk -v m="$mib" -v c="$c" -v d="$d" -v k="$kib" 'BEGIN {
    printf "%5d MiB: ceiling %7.0f   DES ECB %7.0f   peak resident %5.1f MiB\n", m, m / c, m / d, k / 1024 }'
  [ "$mib" = 512 ] || [ "$mib" = 1024 ] || rm -f "$work/$mib"
done
goal "peak resident MiB, any size" "$(awk -v k="$most" 'BEGIN { print k / 1024 }')" 64 le "DES ECB, 1 MiB to 1 GiB"

echo
echo "== Start-up: a 0-byte file into ${disk%/*}, against openssl enc"
: > "$disk/empty"
key=0011223344556677
mapfile -t r < <(timed "$cli encrypt -q -f -c des --password-file $disk/pw $disk/empty $disk/out" \
  "openssl enc -provider legacy -provider default -des-ecb -nopad -K $key -in $disk/empty -out $disk/out2" \
  "openssl enc -aes-128-ecb -nopad -K $key$key -in $disk/empty -out $disk/out3")
read -r s smin smax <<< "${r[0]}"
read -r o1 _ <<< "${r[1]}"
read -r o2 _ <<< "${r[2]}"
peer=$(awk -v a="$o1" -v b="$o2" 'BEGIN { print a < b ? a : b }')
goal "start-up / openssl enc's" "$(awk -v a="$s" -v b="$peer" 'BEGIN { print a / b }')" 1.0 le \
  "ours $(ms "$s") ($(ms "$smin")-$(ms "$smax")), openssl enc des-ecb $(ms "$o1"), aes-128-ecb $(ms "$o2")"
kib=$( { /usr/bin/time -f '%M' "$cli" encrypt -q -f -c des --password-file "$disk/pw" "$disk/empty" "$disk/out"; } 2>&1 | tail -1)
okib=$( { /usr/bin/time -f '%M' openssl enc -aes-128-ecb -nopad -K "$key$key" -in "$disk/empty" -out "$disk/out3"; } 2>&1 | tail -1)
goal "start-up peak resident MiB" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" 8 le \
  "openssl enc $(awk -v k="$okib" 'BEGIN { printf "%.1f", k / 1024 }') MiB"

load_end=$(cut -d' ' -f1 /proc/loadavg)
echo "Load average at the end: $load_end"
join() { local IFS=,; echo "$*"; }
cat > "$json" <<EOF
{
  "cpu": "$cpu",
  "cores": $cores,
  "simd": "${flags% }",
  "level": "${MORVANE_CPU_LEVEL:-detected}",
  "load": [$load_start, $load_end],
  "goals": [$(join "${goals[@]}")],
  "threads": [$(join "${threads_rows[@]}")],
  "sizes": [$(join "${size_rows[@]}")]
}
EOF
echo
echo "written: $json"
