#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: every failure in one voice, with the
# file's name where there is one: our own texts in lower case without a full
# stop, the texts the windows have always shown as they stand.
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

# A missing output folder is named, and refused before the password is
# asked (no password source is given: asking would fail otherwise).
output_folder() {
  make_source 100
  run 1 encrypt -c des src nofolder/out || return 1
  expect_line "morvane-cli: nofolder/out: no folder nofolder to write it in" || return 1
  run 1 encrypt -c des src src/out || return 1
  expect_line "morvane-cli: src/out: src is not a folder"
}
check "a missing output folder is named, before the password" output_folder

# One voice: our own texts in lower case without a full stop; the texts
# that the windows have always shown are quoted as they stand.
voice() {
  make_source 100
  printf 'key \xe4\xb8\xad\n' > not-cp1252
  printf 'key \xff\n' > not-utf8
  local args line
  while IFS='|' read -r args line; do
    eval "run 1 $args" || return 1
    expect_line "$line" || return 1
  done <<'CASES'
encrypt -c rc4 --wipe --password-file pw src /dev/null|morvane-cli: /dev/null is not a regular file: a wipe needs an output file to read back
encrypt -c des --password-file not-cp1252 src out|morvane-cli: the character 中 (U+4E2D) is not in the Windows-1252 code page
encrypt -c des --password-file not-utf8 src out|morvane-cli: the text is not valid UTF-8
encrypt -c des --password-file pw nothing-here out|morvane-cli: nothing-here: File not found
encrypt -c des --password-file pw src ./src|morvane-cli: The output and input cannot be the same
encrypt -c xor --password-file /dev/null src out|morvane-cli: Must set a password in Component CryptIt.
CASES
}
check "messages: lower case and no full stop, the windows' texts as they stand" voice

mismatch_at_terminal() {
  make_source 10
  on_terminal 'first password\nsecond password\n' "$cli" encrypt -c blowfish src out
  grep -q "morvane-cli: the passwords did not match" tty && ! grep -q "match\." tty && [ ! -e out ]
}
if have_script; then
  check "a second entry that differs is refused in the same voice" mismatch_at_terminal
else
  skip "the password asked twice" "script(1) from util-linux is missing"
fi

finish
