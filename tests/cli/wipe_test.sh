#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: wipe, and --wipe only once the output
# reads back.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

wipe_files() {
  printf 'one' > w1; printf 'two' > w2; mkdir -p wd
  run 1 wipe w1 wd w2 || return 1
  grep -q "wd: refused" err && [ ! -e w1 ] && [ ! -e w2 ] && [ -d wd ]
}
check "wipe goes on after a failure and exits 1" wipe_files

# A SIGTERM while the first of three files is overwritten: that one is wiped
# to its end, the others are kept whole and named, and the signal ends the
# program. Nothing is left half overwritten.
wipe_stopped() {
  local size=100000000 f
  for f in f1 f2 f3; do head -c $size /dev/zero > $f; done
  "$cli" wipe f1 f2 f3 2>err </dev/null &
  local pid=$!
  for _ in $(seq 1 500); do
    { [ ! -e f1 ] || ! cmp -s -n 65536 f1 /dev/zero; } && break
    sleep 0.01
  done
  kill -TERM "$pid"
  wait "$pid"
  local got=$?
  [ "$got" -eq 143 ] || { echo "  exit $got, wanted 143"; cat err; return 1; }
  local kept=0 others
  for f in f1 f2 f3; do
    [ -e $f ] || continue
    if ! cmp -s -n $size $f /dev/zero || [ "$(stat -c %s $f)" -ne $size ]; then
      echo "  $f is neither whole nor gone"; return 1
    fi
    kept=$((kept + 1))
  done
  others=$(find . -maxdepth 1 -type f ! -name 'f?' ! -name err ! -name 'pw*' | wc -l)
  if [ $kept -lt 1 ] || [ "$others" -ne 0 ] ||
    ! grep -qx "morvane-cli: stopped by SIGTERM: $kept not wiped (f$((4 - kept))\( and the .*\)\?" err; then
    cat err; ls -a; return 1
  fi
}
check "a SIGTERM lets the wipe under way end, keeps the files after it and says which" wipe_stopped

wipe_after_success() {
  make_source 9999
  cp src kept
  run 0 encrypt --cipher des --mode cfb --iv 'vector!!' --wipe --password-file pw src enc || return 1
  [ ! -e src ] || return 1
  run 0 decrypt --cipher des --mode cfb --iv 'vector!!' --password-file pw enc dec && cmp -s kept dec
}
check "--wipe removes the source once the output reads back" wipe_after_success

# A SIGTERM once --wipe has begun to overwrite the source: the wipe ends,
# then the signal ends the program; the output holds the source.
wipe_step_stopped() {
  local size=300000000
  head -c $size /dev/zero > src
  "$cli" encrypt -q -c rc4 --wipe --password-file pw src enc 2>err </dev/null &
  local pid=$!
  for _ in $(seq 1 1500); do
    { [ ! -e src ] || ! cmp -s -n 65536 src /dev/zero; } && break
    sleep 0.01
  done
  kill -TERM "$pid"
  wait "$pid"
  local got=$?
  [ "$got" -eq 143 ] || { echo "  exit $got, wanted 143"; cat err; return 1; }
  [ ! -e src ] || { echo "  the source was left half wiped"; return 1; }
  "$cli" decrypt -q -c rc4 --password-file pw enc dec 2>/dev/null && cmp -s -n $size dec /dev/zero &&
    [ "$(stat -c %s dec)" -eq $size ]
}
check "a SIGTERM during --wipe lets the wipe end before the signal ends the program" wipe_step_stopped

# A file saved over the source's name once the run began (the password
# comes through a FIFO meanwhile) is not the file --wipe was given.
replaced_source() {
  echo "first version" > src && echo "saved while the run waited" > newer
  mkfifo pwfifo
  "$cli" encrypt -q -c blowfish --wipe --password-file pwfifo src enc 2>err </dev/null &
  local pid=$!
  { mv newer src && cat pw; } > pwfifo
  wait "$pid"
  local got=$?
  [ "$got" -eq 1 ] || { echo "  exit $got, wanted 1"; cat err; return 1; }
  [ "$(cat src)" = "saved while the run waited" ] || return 1
  grep -q "src: refused: the name leads to another file" err
}
check "--wipe leaves a file put under the source's name after the run began" replaced_source

no_wipe_of_random_output() {
  yes 'Morvane keeps plain text plain.' | head -c 20000 > src
  run 0 encrypt -q -c des -m cbc --iv 'vector!!' --password-file pw src enc || return 1
  printf 'wrong password\n' > bad
  run 1 decrypt -q -c des -m cbc --iv 'vector!!' --wipe --password-file bad enc dec || return 1
  grep -qx "morvane-cli: not wiping enc: the output looks like random data; the password, mode, IV or rounds may be wrong" err &&
    [ -e enc ] && [ -e dec ] || return 1
  run 0 decrypt -q -f -c des -m cbc --iv 'vector!!' --wipe --password-file pw enc dec && [ ! -e enc ]
}
check "decrypt --wipe keeps a source whose output looks random" no_wipe_of_random_output

no_wipe_without_read_back() {
  make_source 100
  run 1 encrypt --cipher rc4 --wipe --password-file pw src /dev/null || return 1
  [ -e src ] && grep -q "read back" err
}
check "--wipe keeps the source when the output does not read back" no_wipe_without_read_back

finish
