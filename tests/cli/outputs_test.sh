#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: default output names, replacing an
# output only with --force (also one that appears while the run writes it),
# the same file refused, devices and terminals that a name reaches.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

default_output_names() {
  make_source 500
  cp src orig
  run 0 encrypt -c blowfish --password-file pw8 src && [ -s src.bf ] || return 1
  rm src
  run 0 decrypt -c blowfish --password-file pw8 src.bf && cmp -s orig <(head -c 500 src) || return 1
  run 2 decrypt -c blowfish --password-file pw8 orig || return 1
  grep -qx "morvane-cli: cannot tell the output name; name an OUTPUT" err
}
check "without OUTPUT the extension is added or removed" default_output_names

no_silent_overwrite() {
  make_source 100
  printf 'mine' > out
  run 1 encrypt -c des --password-file pw src out || return 1
  grep -qx "morvane-cli: out exists; use --force to replace it" err && [ "$(cat out)" = mine ] || return 1
  run 0 encrypt -c des -f --password-file pw src out && [ "$(stat -c %s out)" -eq 104 ] || return 1
  run 0 encrypt -c des --password-file pw src /dev/null
}
check "an existing OUTPUT is replaced only with --force; devices are written" no_silent_overwrite

same_file() {
  make_source 100
  cp src before
  run 1 encrypt --cipher des --password-file pw src ./src || return 1
  grep -q "The output and input cannot be the same" err && cmp -s src before
}
check "the same file is refused" same_file

# A file that appears at OUTPUT while the run writes it is the user's now.
appeared_meanwhile() {
  make_source 100000
  mkfifo in
  local pid
  "$cli" encrypt -q -c des --password-file pw in out 2>err </dev/null & pid=$!
  exec 3>in
  head -c 50000 src >&3
  printf 'mine' > out
  tail -c +50001 src >&3
  exec 3>&-
  wait "$pid"; [ $? -eq 1 ] || return 1
  grep -qx "morvane-cli: out exists; use --force to replace it" err && [ "$(cat out)" = mine ] || return 1
  [ "$(ls -A)" = "$(printf 'err\nin\nout\npw\npw8\nsrc')" ] || { ls -A; return 1; }

  # With --force it is replaced.
  rm in; mkfifo in
  "$cli" encrypt -q -f -c des --password-file pw in out 2>err </dev/null & pid=$!
  exec 3>in; head -c 50000 src >&3; printf 'mine' > out2; mv out2 out; tail -c +50001 src >&3; exec 3>&-
  wait "$pid" && run 0 encrypt -q -c des --password-file pw src expected && cmp -s out expected
}
check "a file that appears at OUTPUT during the run is kept without --force" appeared_meanwhile

two_runs_one_name() {
  make_source 100000
  mkfifo a b
  "$cli" encrypt -q -c des --password-file pw a out 2>err-a </dev/null & local pa=$!
  "$cli" encrypt -q -c rc5 --password-file pw b out 2>err-b </dev/null & local pb=$!
  exec 3>a 4>b
  cat src >&3; cat src >&4
  exec 3>&- 4>&-
  wait "$pa"; local sa=$?
  wait "$pb"; local sb=$?
  [ $((sa + sb)) -eq 1 ] || { echo "  exits $sa and $sb"; return 1; }
  local winner=des loser=b
  [ $sa -eq 0 ] || { winner=rc5; loser=a; }
  grep -qx "morvane-cli: out exists; use --force to replace it" "err-$loser" || return 1
  run 0 encrypt -q -c "$winner" --password-file pw src expected && cmp -s out expected
}
check "of two runs writing one new OUTPUT the second says so" two_runs_one_name

block_device() {
  head -c 1048576 /dev/zero > image
  local loop
  loop=$(losetup --find --show image) || return 1
  make_source 4096
  run 1 encrypt -q -c des --password-file pw src "$loop"
  local refused=$?
  grep -qx "morvane-cli: $loop: is a block device; use --force to write over it" err || refused=1
  sync
  cmp -s image <(head -c 1048576 /dev/zero) || refused=1
  run 0 encrypt -q -f -c des --password-file pw src "$loop" || refused=1
  losetup -d "$loop"
  run 0 encrypt -q -c des --password-file pw src expected &&
    cmp -s expected <(head -c 4096 image) && [ $refused -eq 0 ]
}
# A loop device can be attached here (root, and a system that has them).
loop_devices() {
  is_root || return 1
  head -c 1048576 /dev/zero > "$work/probe"
  local loop
  loop=$(losetup --find --show "$work/probe" 2>/dev/null) && losetup -d "$loop"
}
if loop_devices; then
  check "a block device as OUTPUT needs --force" block_device
else
  skip "a block device as OUTPUT" "loop devices need root and losetup"
fi

terminal_by_name() {
  make_source 100
  local name
  for name in /dev/tty /dev/stdout; do
    on_pty tty "expect:refusing" -- "$cli" encrypt -q -c des --password-file pw src "$name"
    [ $? -eq 1 ] || return 1
    grep -q "refusing to write encrypted data to a terminal; name an OUTPUT or redirect" tty || return 1
  done
  on_pty tty -- "$cli" encrypt -q -c des --password-file pw src enc || return 1
  on_pty tty "expect:decrypted" -- sh -c "'$cli' decrypt -q -c des --password-file pw enc /dev/tty; echo decrypted"
}
if have_python; then
  check "encrypted data goes to no terminal, named or not; decrypted data may" terminal_by_name
else
  skip "terminals by name" "python3 is missing (scripts/setup.sh installs it)"
fi

# The read-back of the output would read the pipe the output went into.
wipe_into_a_pipe() {
  make_source 50000
  timeout 20 "$cli" encrypt -q -c des --wipe --password-file pw src /dev/stdout 2>err </dev/null | wc -c > count
  [ "${PIPESTATUS[0]}" -eq 1 ] && [ "$(cat count)" -eq 0 ] && [ -e src ] &&
    grep -qx "morvane-cli: /dev/stdout is not a regular file: a wipe needs an output file to read back" err
}
check "--wipe into a pipe is refused before anything is written" wipe_into_a_pipe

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

# FUSE answers a plain fstat of a file just written through the mount from
# the kernel's cache, whose times are not yet the file system's: reading
# that file at once must not look like a change while it is read.
read_at_once_on_fuse() {
  mkdir real view
  bindfs real view || return 1
  head -c 3000000 /dev/urandom > view/src
  local status=0
  run 0 encrypt -q -c blowfish --password-file pw view/src view/src.bf &&
    run 0 decrypt -q -c blowfish --password-file pw view/src.bf view/back && cmp -s view/src view/back || status=1
  fusermount -u view 2>/dev/null || umount view
  return $status
}
if is_root && command -v bindfs >/dev/null; then
  check "a file just written on FUSE decrypts at once" read_at_once_on_fuse
else
  skip "a file just written on FUSE" "needs root and bindfs"
fi

finish
