#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: MORVANE_CPU_LEVEL. A value that
# names no level is refused with the accepted names before anything is
# written; the names it takes, and none, give the same bytes.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

# refused VALUE CIPHER [OPTIONS...]: the encryption fails with the message
# and leaves the existing output as it was.
refused() {
  local value=$1; shift
  make_source 70000
  printf 'kept' > out
  MORVANE_CPU_LEVEL=$value run 1 encrypt -q -f --cipher "$@" --password-file pw src out || return 1
  grep -qxF "morvane-cli: MORVANE_CPU_LEVEL is \"$value\", which names no kernel level; it takes portable, avx2, avx512 or avx512vbmi" err ||
    { cat err; return 1; }
  [ "$(cat out)" = kept ]
}
# The serial CBC encryption of DES runs no kernel, and is refused all the same.
for value in AVX2 bogus 'avx2 '; do
  check "'$value' is refused for des" refused "$value" des
  check "'$value' is refused for des in CBC" refused "$value" des --mode cbc --iv IV-text!
  check "'$value' is refused for blowfish in CFB" refused "$value" blowfish --mode cfb --iv IV-text!
  check "'$value' is refused for rc4" refused "$value" rc4
done

# same_bytes CIPHER: every accepted value gives the bytes of the detected level.
same_bytes() {
  make_source 70000
  run 0 encrypt -q --cipher "$1" --password-file pw8 src detected || return 1
  local value
  for value in '' portable avx2 avx512 avx512vbmi; do
    MORVANE_CPU_LEVEL=$value run 0 encrypt -q -f --cipher "$1" --password-file pw8 src out || return 1
    cmp -s out detected || { echo "  '$value' gives other bytes"; return 1; }
  done
}
for cipher in $(ciphers_offered); do
  check "$cipher gives the same bytes at every level it is held at" same_bytes "$cipher"
done

finish
