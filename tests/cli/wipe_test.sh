#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: wipe, and --wipe only once the output
# reads back.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

wipe_files() {
  printf 'one' > w1; printf 'two' > w2; mkdir -p wd
  run 1 wipe w1 wd w2 || return 1
  grep -q "wd: refused" err && [ ! -e w1 ] && [ ! -e w2 ] && [ -d wd ]
}
check "wipe goes on after a failure and exits 1" wipe_files

wipe_after_success() {
  make_source 9999
  cp src kept
  run 0 encrypt --cipher des --mode cfb --iv 'vector!!' --wipe --password-file pw src enc || return 1
  [ ! -e src ] || return 1
  run 0 decrypt --cipher des --mode cfb --iv 'vector!!' --password-file pw enc dec && cmp -s kept dec
}
check "--wipe removes the source once the output reads back" wipe_after_success

# A file saved over the source's name once the run began (the password
# comes through a FIFO meanwhile) is not the file --wipe was given.
replaced_source() {
  echo "first version" > src && echo "saved while the run waited" > newer
  mkfifo pwfifo
  "$cli" encrypt -q -c blowfish --wipe --password-file pwfifo src enc 2>err </dev/null &
  local pid=$!
  { mv newer src && cat pw; } > pwfifo
  wait "$pid"
  local got=$?
  [ "$got" -eq 1 ] || { echo "  exit $got, wanted 1"; cat err; return 1; }
  [ "$(cat src)" = "saved while the run waited" ] || return 1
  grep -q "src: refused: the name leads to another file" err
}
check "--wipe leaves a file put under the source's name after the run began" replaced_source

no_wipe_of_random_output() {
  yes 'Morvane keeps plain text plain.' | head -c 20000 > src
  run 0 encrypt -q -c des -m cbc --iv 'vector!!' --password-file pw src enc || return 1
  printf 'wrong password\n' > bad
  run 1 decrypt -q -c des -m cbc --iv 'vector!!' --wipe --password-file bad enc dec || return 1
  grep -qx "morvane-cli: not wiping enc: the output looks like random data; the password, mode, IV or rounds may be wrong" err &&
    [ -e enc ] && [ -e dec ] || return 1
  run 0 decrypt -q -f -c des -m cbc --iv 'vector!!' --wipe --password-file pw enc dec && [ ! -e enc ]
}
check "decrypt --wipe keeps a source whose output looks random" no_wipe_of_random_output

no_wipe_without_read_back() {
  make_source 100
  run 1 encrypt --cipher rc4 --wipe --password-file pw src /dev/null || return 1
  [ -e src ] && grep -q "read back" err
}
check "--wipe keeps the source when the output does not read back" no_wipe_without_read_back

finish
