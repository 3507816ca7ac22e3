#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: the random IV of CBC and CFB, and
# the IV as given: an empty one (an unset variable) is refused rather than
# replaced by a hidden random one; one that does less than it seems (cut to
# the block, or in ECB, where none is used) comes with a note.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

random_iv() {
  make_source 1000
  run 0 encrypt --cipher des --mode cbc --password-file pw src enc || return 1
  local iv
  iv=$(sed -n 's/^IV: //p' err)
  [[ $iv =~ ^[A-Za-z0-9]{8}$ ]] || return 1
  run 0 decrypt --cipher des --mode cbc --iv "$iv" --password-file pw enc dec && cmp -s src <(head -c 1000 dec)
}
check "a random IV of letters and digits is printed and decrypts" random_iv

iv_never_lost() {
  make_source 1000
  "$cli" encrypt --cipher des --mode cbc --password-file pw src enc 2>&- </dev/null
  [ $? -eq 1 ] && [ ! -e enc ]
}
check "with standard error closed a random IV is refused before anything exists" iv_never_lost

empty_iv() {
  make_source 100
  run 2 encrypt -c des -m cbc --iv '' --password-file pw src out || return 1
  grep -qx "morvane-cli: --iv is empty; give the IV text or leave --iv out" err && [ ! -e out ]
}
check "an empty --iv is refused" empty_iv

long_iv() {
  make_source 1000
  run 0 encrypt -c des -m cbc --iv 'twelve chars' --password-file pw src long || return 1
  grep -qx "morvane-cli: note: DES uses only the first 8 of the 12 characters of the IV" err || return 1
  run 0 encrypt -q -c des -m cbc --iv 'twelve c' --password-file pw src cut && cmp -s long cut || return 1
  run 0 encrypt -q -c des -m cbc --iv 'twelve chars' --password-file pw src quiet && [ ! -s err ]
}
check "an IV longer than the block is noted" long_iv

ecb_iv() {
  make_source 1000
  run 0 encrypt -c blowfish --iv 'vector!!' --password-file pw8 src with || return 1
  grep -qx "morvane-cli: note: --iv is not used in ECB mode" err || return 1
  run 0 encrypt -q -c blowfish --password-file pw8 src without && cmp -s with without
}
check "--iv in ECB is noted" ecb_iv

finish
