#!/usr/bin/env bash
# What morvane-cli says when it refuses or fails, in one voice, and the
# permission bits a new output takes.
set -u
. "$(dirname "$0")/helpers.sh"

make_source() { head -c "$1" /dev/urandom > src; }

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
encrypt -c rc4 --wipe --password-file pw src /dev/null|morvane-cli: the output does not read back to the source; the source was not wiped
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
