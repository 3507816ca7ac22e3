#!/usr/bin/env bash
# The IV as given: an empty one (an unset variable) is refused rather than
# replaced by a hidden random one; one that does less than it seems (cut to
# the block, or in ECB, where none is used) comes with a note.
source "$(dirname "$0")/harness.sh"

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
