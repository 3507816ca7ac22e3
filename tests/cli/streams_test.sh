#!/usr/bin/env bash
# SOURCE - is descriptor 0 itself: read from where it stands, whatever it
# is (a socket too), never shared with the password, never the output.
source "$(dirname "$0")/harness.sh"

# What an earlier reader took stays taken, as with cat.
from_where_it_stands() {
  make_source 100000
  { dd bs=1000 count=1 of=/dev/null status=none; "$cli" encrypt -q -c des --password-file pw - rest 2>err; } < src ||
    return 1
  tail -c +1001 src > tail
  run 0 encrypt -q -c des --password-file pw tail expected && cmp -s rest expected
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
  cat both | "$cli" encrypt -c des --password-file /dev/stdin - out 2>>err; [ $? -eq 2 ] || return 1
  [ "$(grep -c "^morvane-cli: standard input cannot hold both the password and SOURCE$" err)" -eq 3 ] && [ ! -e out ]
}
check "the password and SOURCE never share standard input" password_and_source_apart

# cat refuses "input file is output" for these; an append or an in-place
# write would read what it has just written.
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
