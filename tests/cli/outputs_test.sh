#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: default output names, replacing an
# output only with --force, the same file refused.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

default_output_names() {
  make_source 500
  cp src orig
  run 0 encrypt -c blowfish --password-file pw8 src && [ -s src.bf ] || return 1
  rm src
  run 0 decrypt -c blowfish --password-file pw8 src.bf && cmp -s orig <(head -c 500 src) || return 1
  run 2 decrypt -c blowfish --password-file pw8 orig || return 1
  grep -qx "morvane-cli: cannot tell the output name; name an OUTPUT" err
}
check "without OUTPUT the extension is added or removed" default_output_names

no_silent_overwrite() {
  make_source 100
  printf 'mine' > out
  run 1 encrypt -c des --password-file pw src out || return 1
  grep -qx "morvane-cli: out exists; use --force to replace it" err && [ "$(cat out)" = mine ] || return 1
  run 0 encrypt -c des -f --password-file pw src out && [ "$(stat -c %s out)" -eq 104 ] || return 1
  run 0 encrypt -c des --password-file pw src /dev/null
}
check "an existing OUTPUT is replaced only with --force; devices are written" no_silent_overwrite

same_file() {
  make_source 100
  cp src before
  run 1 encrypt --cipher des --password-file pw src ./src || return 1
  grep -q "The output and input cannot be the same" err && cmp -s src before
}
check "the same file is refused" same_file

# A new output has the source's permission bits less the umask, as cp gives
# a copy; a replaced output keeps its own.
modes() {
  make_source 1000
  chmod 0600 src
  run 0 encrypt -q -c idea --password-file pw src enc && [ "$(stat -c %a enc)" = 600 ] || return 1
  run 0 decrypt -q -c idea --password-file pw enc dec && [ "$(stat -c %a dec)" = 600 ] || return 1
  chmod 0664 src
  (umask 022 && "$cli" encrypt -q -c xor --password-file pw src shared 2>err) && [ "$(stat -c %a shared)" = 644 ] || return 1
  chmod 0640 enc
  run 0 encrypt -q -f -c idea --password-file pw src enc && [ "$(stat -c %a enc)" = 640 ]
}
check "a 0600 source gives a 0600 output; a replaced output keeps its mode" modes

finish
