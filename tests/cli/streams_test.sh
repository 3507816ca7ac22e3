#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: standard input and output, and a
# source on a read-only mount.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

streams() {
  make_source 300000
  run 0 encrypt -q -c blowfish --password-file pw8 src file || return 1
  # shellcheck disable=SC2002 # a pipe, not the file, on standard input
  cat src | "$cli" encrypt -q -c blowfish --password-file pw8 - - > piped 2>err || return 1
  cmp -s file piped || return 1
  "$cli" decrypt -q -c blowfish --password-file pw8 - - < piped 2>err | head -c 300000 | cmp -s - src || return 1
  run 0 encrypt -q -c blowfish --password-file pw8 <(cat src) substituted && cmp -s file substituted || return 1
  "$cli" encrypt -c des --password-file pw - out < /dev/null 2>err && [ -e out ] && [ ! -s out ]
}
check "- reads standard input and writes standard output, with the bytes of a file pass" streams

terminal_refusal() {
  make_source 10
  on_terminal '' "$cli" encrypt -q -c des --password-file pw src -
  grep -q "refusing to write encrypted data to a terminal; name an OUTPUT or redirect" tty
}
if have_script; then check "encrypted data is not written to a terminal" terminal_refusal; fi

read_only_source() {
  make_source 5000
  mkdir ro view
  cp src ro/src
  chmod 0444 ro/src
  # shellcheck disable=SC2015 # either failure undoes the bind mount
  mount --bind ro view && mount -o remount,bind,ro view || { umount view 2>/dev/null; return 1; }
  run 0 encrypt -q -c rc5 --password-file pw view/src enc
  local status=$?
  umount view
  [ $status -eq 0 ] && run 0 decrypt -q -c rc5 --password-file pw enc dec && cmp -s src <(head -c 5000 dec)
}
if [ "$(id -u)" -eq 0 ]; then
  check "a source on a read-only mount is encrypted" read_only_source
else
  skip "a source on a read-only mount" "mounting needs root"
fi

finish
