#!/usr/bin/env bash
# Limits and lies: with --threads 15 under a limit on processes or on
# address space, the run does with the threads it gets, down to one, and
# gives the same bytes; a file whose size says nothing of its bytes (/proc,
# /sys) is read to its end, not to its size.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

modes=("-c des" "-c des -m cbc --iv vector!!" "-c idea -m cfb --iv vector!!" "-c xor" "-c rc4")

# same_bytes_under WRAPPER...: every mode both ways under WRAPPER gives the
# bytes of an unlimited run.
same_bytes_under() {
  local mode args
  for mode in "${modes[@]}"; do
    read -ra args <<< "$mode"
    rm -f enc dec ref-enc ref-dec
    if ! "$@" "$cli" encrypt -q "${args[@]}" --threads 15 --password-file pw src enc 2>err </dev/null ||
       ! "$@" "$cli" decrypt -q "${args[@]}" --threads 15 --password-file pw enc dec 2>>err </dev/null; then
      echo "  $mode failed:"; cat err; return 1
    fi
    "$cli" encrypt -q "${args[@]}" --password-file pw src ref-enc || return 1
    "$cli" decrypt -q "${args[@]}" --password-file pw enc ref-dec || return 1
    if ! cmp -s enc ref-enc || ! cmp -s dec ref-dec; then echo "  other bytes: $mode"; return 1; fi
  done
}

# RLIMIT_NPROC counts the threads of every process of the user, and root
# is not held to it: nobody, who runs nothing else, is. The leak checker of
# the address sanitizer needs a thread of its own at the end.
process_limit() {
  if sanitized; then export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"; fi
  chmod 0777 .
  make_source 20000000
  chmod 0644 src pw
  local n
  for n in 1 3; do
    same_bytes_under as_nobody prlimit --nproc=$n -- || return 1
  done
}

address_space_limit() {
  make_source 20000000
  same_bytes_under prlimit --as=$((100 << 20)) --
}

lying_sizes() {
  local file
  for file in /proc/version /proc/self/status /sys/kernel/mm/transparent_hugepage/enabled; do
    [ -r "$file" ] || continue
    run 0 encrypt -q -c blowfish --threads 15 --password-file pw8 "$file" enc || return 1
    run 0 decrypt -q -c blowfish --password-file pw8 enc dec || return 1
    # /proc/self/status is the CLI's own, so only its length is known: more than 0.
    if [ "$file" = /proc/self/status ]; then
      [ "$(stat -c %s dec)" -gt 100 ] || return 1
    else
      cmp -s "$file" <(tr -d '\0' < dec) || { echo "  $file"; return 1; }
    fi
    rm -f enc dec
  done
}

if is_root; then
  check "--threads 15 under a process limit" process_limit
else
  skip "a process limit" "becoming nobody needs root"
fi
if sanitized; then
  skip "an address-space limit" "the sanitizers reserve terabytes of address space"
else
  check "--threads 15 under an address-space limit" address_space_limit
fi
check "files whose size says nothing are read to their end" lying_sizes

finish
