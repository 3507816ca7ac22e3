#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: every failure in one voice, with the
# file's name where there is one.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

messages() {
  make_source 10
  mkdir folder
  run 1 encrypt -c des --password-file pw nothing-here out || return 1
  grep -qx "morvane-cli: nothing-here: File not found" err && [ ! -e out ] || return 1
  run 1 encrypt -c des --password-file pw folder out || return 1
  grep -qx "morvane-cli: folder: is a directory" err || return 1
  run 1 encrypt -c des --password-file pw src folder || return 1
  grep -qx "morvane-cli: folder: is a directory; name a file as OUTPUT" err || return 1
  run 1 encrypt -c des --password-fd 7 src out || return 1
  grep -qx "morvane-cli: cannot read the password from descriptor 7: Bad file descriptor" err || return 1
  printf 'short\n' > pw5
  run 1 encrypt -c blowfish --password-file pw5 src out || return 1
  grep -qx "morvane-cli: Blowfish needs a password of 8 to 65 characters" err && [ ! -e out ] || return 1
  run 1 encrypt -c des --password-file pw src ./src || return 1
  grep -qx "morvane-cli: The output and input cannot be the same" err
}
check "messages: the file's name where there is one, none for password and options" messages

xor_refusals() {
  make_source 10
  : > empty
  run 1 encrypt --cipher xor --password-file empty src out || return 1
  grep -qx "morvane-cli: Must set a password in Component CryptIt." err || return 1
  run 1 encrypt --cipher xor --password-file pw src ./src || return 1
  grep -q "Cannot overwrite InputFile." err || return 1
  run 1 encrypt --cipher xor --password-file pw nothing-here out || return 1
  grep -q "Input file not valid." err && [ ! -e out ]
}
check "xor refusals exit 1 with the component's message" xor_refusals

finish
