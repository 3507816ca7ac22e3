#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: every cipher of the list in every
# mode and level gives the source back.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

ciphers=$(ciphers_offered)
check "help lists the ciphers" test -n "$ciphers"
for cipher in $ciphers; do
  for size in 0 1 7 8 4096 4097 100000; do
    check "$cipher round trip of $size bytes" roundtrip "$cipher" "$size"
  done
done
for mode in cbc cfb; do
  check "des $mode round trip" roundtrip des 10000 --mode "$mode" --iv 'vector!!'
done
for level in low medium high; do
  check "xor $level round trip" roundtrip xor 5000 --level "$level"
done

xor_levels_differ() {
  make_source 1000
  run 0 encrypt --cipher xor --level low --password-file pw src low &&
  run 0 encrypt --cipher xor --level high --password-file pw src high && ! cmp -s low high
}
check "xor levels give different bytes" xor_levels_differ

# --mode and --level reach the component as the mode and level they name.
each_mode_its_own() {
  make_source 1001
  local m l
  for m in ecb cbc cfb; do run 0 encrypt -q -c des -m "$m" --iv 'vector!!' --password-file pw src "$m" || return 1; done
  for l in low medium high; do run 0 encrypt -q -c xor -l "$l" --password-file pw src "$l" || return 1; done
  [ "$(stat -c %s ecb)" -eq 1008 ] && [ "$(stat -c %s cbc)" -eq 1008 ] && [ "$(stat -c %s cfb)" -eq 1001 ] &&
    ! cmp -s ecb cbc && ! cmp -s low medium && ! cmp -s medium high
}
check "each mode and level gives its own bytes" each_mode_its_own

finish
