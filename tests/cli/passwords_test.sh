#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: passwords from files, descriptors and
# the terminal, and the notes on them.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

password_notes() {
  make_source 10
  printf 'a much longer password\n' > long
  : > empty
  run 0 encrypt -c des --password-file long src a || return 1
  grep -qx "morvane-cli: note: DES uses only the first 8 of the 22 characters of the password" err || return 1
  run 0 encrypt -c idea --password-file long src b || return 1
  grep -q "IDEA uses only the first 16 of the 22" err || return 1
  run 0 encrypt -c rc5 --password-file empty src c || return 1
  grep -qx "morvane-cli: note: the password is empty" err || return 1
  run 0 encrypt -c des -q --password-file long src d && [ ! -s err ]
}
check "notes on a cut or empty password, none with --quiet" password_notes

password_from_descriptor() {
  make_source 50
  "$cli" encrypt --cipher des --password-fd 3 src a 3<pw </dev/null 2>/dev/null &&
  "$cli" encrypt --cipher des --password-file - src b <pw 2>/dev/null && cmp -s a b
}
check "descriptor and standard input give the same password" password_from_descriptor

endless_password_file() {
  make_source 10
  timeout 10 "$cli" encrypt -c des --password-file /dev/zero src out 2>err </dev/null
  [ $? -eq 1 ] && grep -q "longer than 4096 bytes" err && [ ! -e out ]
}
check "a password file without a line end is refused, not read for ever" endless_password_file

non_cp1252_password() {
  make_source 10
  printf 'key \xe4\xb8\xad\n' > pwx
  run 1 encrypt --cipher des --password-file pwx src out || return 1
  grep -q "Windows-1252" err
}
check "a password outside the code page is refused" non_cp1252_password

terminal_rule_first() {
  make_source 10
  on_terminal 'short\n' "$cli" encrypt -c blowfish src out
  grep -q "Password:" tty && ! grep -q "Password again" tty &&
    grep -q "Blowfish needs a password of 8 to 65 characters" tty && [ ! -e out ]
}
terminal_twice() {
  make_source 10
  on_terminal 'long enough\nlong enough\n' "$cli" encrypt -c blowfish src out
  grep -q "Password again:" tty && [ -s out ]
}
terminal_echo_back() {
  # Ctrl-C at the prompt: the terminal has its echo again afterwards. The
  # shell traps SIGINT only to go on after the run, which the signal ends.
  on_terminal '\x03\n' sh -c "'trap : INT; $cli encrypt -c des src out; echo status=\$?; stty -a'"
  grep -q "status=130" tty && grep -qw echo tty && ! grep -qw -- -echo tty
}
if have_script; then
  check "the length rule is checked after the first entry" terminal_rule_first
  check "encrypting asks twice at the terminal" terminal_twice
  check "Ctrl-C at the prompt leaves the echo on and exits 130" terminal_echo_back
else
  skip "terminal prompts" "script(1) from util-linux is missing"
fi

finish
