#!/usr/bin/env bash
# Times morvane-cli's XOR cipher at --level high beside a plain cp of the same
# 64 MiB file, in one hyperfine run so the figures compare. The output of
# morvane-cli is flushed to disk before it is renamed into place; "cp + sync"
# is the copy with that same flush.
#
# Usage: bench/xor_vs_copy.sh [BUILD_DIR]   (default: build)
# The files go to $TMPDIR, or /var/tmp (on disk, not in memory).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli=$(realpath "$build/cli/morvane-cli")
[ -x "$cli" ] || { echo "xor_vs_copy: no $cli; build it first (scripts/build.sh)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "xor_vs_copy: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/morvane-xor-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c $((64 << 20)) /dev/urandom > "$work/source.bin"
printf 'Morvane benchmark password\n' > "$work/password"

encrypt() { "$cli" "$1" --cipher xor --level high --quiet --password-file "$work/password" "$2" "$3"; }

# The timed command must really do the work: one round trip first.
encrypt encrypt "$work/source.bin" "$work/source.xor"
encrypt decrypt "$work/source.xor" "$work/back.bin"
cmp "$work/source.bin" "$work/back.bin"
rm -f "$work/source.xor" "$work/back.bin"

q() { printf '%q' "$1"; }
hyperfine --warmup 2 --runs 15 \
  -n "morvane-cli xor high" \
  "$(q "$cli") encrypt --cipher xor --level high --quiet --password-file $(q "$work/password") $(q "$work/source.bin") $(q "$work/out.xor")" \
  -n "cp" "cp $(q "$work/source.bin") $(q "$work/out.cp")" \
  -n "cp + sync" "cp $(q "$work/source.bin") $(q "$work/out.cp") && sync $(q "$work/out.cp")"
