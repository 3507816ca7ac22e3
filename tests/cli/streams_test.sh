#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: standard input and output, and a
# source on a read-only mount. SOURCE - is descriptor 0 itself: read from
# where it stands, whatever it is (a socket too), never shared with the
# password, never the output.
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

# What an earlier reader took stays taken, as with cat.
from_where_it_stands() {
  make_source 100000
  { dd bs=1000 count=1 of=/dev/null status=none; "$cli" encrypt -q -c des --password-file pw - rest 2>err; } < src ||
    return 1
  tail -c +1001 src > later
  run 0 encrypt -q -c des --password-file pw later expected && cmp -s rest expected
}
check "standard input is read from where it stands" from_where_it_stands

socket_source() {
  make_source 300000
  run 0 encrypt -q -c blowfish --password-file pw8 src expected || return 1
  python3 - "$cli" <<'PY' || return 1
import socket, subprocess, sys
a, b = socket.socketpair()
run = subprocess.Popen([sys.argv[1], "encrypt", "-q", "-c", "blowfish", "--password-file", "pw8", "-", "got"],
                       stdin=b, stderr=open("err", "wb"))
b.close()
a.sendall(open("src", "rb").read())
a.shutdown(socket.SHUT_WR)
sys.exit(run.wait())
PY
  cmp -s got expected
}
if have_python; then
  check "a socket on standard input is a source" socket_source
else
  skip "a socket on standard input" "python3 is missing (scripts/setup.sh installs it)"
fi

# The password would be taken from the plain text, or the plain text from the password.
password_and_source_apart() {
  printf 'correct horse\nthe plain text\n' > both
  "$cli" encrypt -c des --password-fd 0 - out < both 2>err; [ $? -eq 2 ] || return 1
  "$cli" encrypt -c des --password-fd 3 - out < both 3<&0 2>>err; [ $? -eq 2 ] || return 1
  # shellcheck disable=SC2002 # a pipe, not the file, on standard input
  cat both | "$cli" encrypt -c des --password-file /dev/stdin - out 2>>err; [ $? -eq 2 ] || return 1
  [ "$(grep -c "^morvane-cli: standard input cannot hold both the password and SOURCE$" err)" -eq 3 ] && [ ! -e out ]
}
check "the password and SOURCE never share standard input" password_and_source_apart

# cat refuses "input file is output" for these; an append or an in-place
# write would read what it has just written.
# shellcheck disable=SC2094 # reading and writing one file is what is refused
one_file_through_a_stream() {
  make_source 10000
  cp src before
  "$cli" encrypt -c des --password-file pw src - >> src 2>err; [ $? -eq 1 ] || return 1
  "$cli" encrypt -c des --password-file pw src - 1<>src 2>>err; [ $? -eq 1 ] || return 1
  "$cli" encrypt -c des -f --password-file pw - src < src 2>>err; [ $? -eq 1 ] || return 1
  [ "$(grep -c "^morvane-cli: The output and input cannot be the same$" err)" -eq 3 ] && cmp -s src before
}
check "one file as SOURCE and OUTPUT through a stream is refused" one_file_through_a_stream

finish
