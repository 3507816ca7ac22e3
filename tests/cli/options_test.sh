#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: option spellings, threads, help and
# version, and the usage errors.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

option_spellings() {
  make_source 3000
  run 0 encrypt --cipher des --mode cbc --iv 'vector!!' --password-file pw src a &&
  run 0 encrypt --cipher=des --mode=cbc --iv='vector!!' --password-file=pw src b &&
  run 0 encrypt -c des -m cbc --iv 'vector!!' --password-file pw src c &&
  run 0 encrypt src -cdes -mcbc --iv 'vector!!' --password-file pw d &&
  cmp -s a b && cmp -s a c && cmp -s a d
}
check "long, joined and short options mean the same" option_spellings

double_dash() {
  head -c 100 /dev/urandom > -src
  run 0 encrypt -c rc5 -r 12 --password-file pw -- -src -out && [ -s -out ] &&
  run 0 decrypt -c rc5 -r 12 --password-file pw -- -out -back && cmp -s ./-src <(head -c 100 ./-back)
}
check "-- ends the options" double_dash

threads_agree() {
  head -c 3000000 /dev/urandom > src
  run 0 encrypt -c idea -q --threads 1 --password-file pw src one &&
  run 0 encrypt -c idea -q --threads 8 --password-file pw src eight && cmp -s one eight || return 1
  run 0 decrypt -c idea -q -m cbc --iv 'vector!!' --threads 1 --password-file pw one d1 &&
  run 0 decrypt -c idea -q -m cbc --iv 'vector!!' --threads=3 --password-file pw one d3 && cmp -s d1 d3
}
check "any number of threads gives the same bytes" threads_agree

help_and_version() {
  "$cli" --help > out && grep -q "^Example" out && grep -q "^Exit status" out || return 1
  "$cli" -h | cmp -s - out || return 1
  [ "$("$cli" --version)" = "morvane-cli 2.0" ] && [ "$("$cli" -V)" = "morvane-cli 2.0" ]
}
check "help and version" help_and_version

usage_errors() {
  local args
  make_source 10
  while IFS= read -r args; do
    eval "run 2 $args" || return 1
    grep -q "^Usage:" err || return 1
  done <<'CASES'
encrypt --cipher nosuch --password-file pw src out
encrypt --password-file pw src out
encrypt --cipher des --password-file pw
encrypt --cipher des --password-file pw src out extra
encrypt --cipher des --mode ofb --password-file pw src out
decrypt --cipher des --mode cbc --password-file pw src out
encrypt --cipher des --rounds 3 --password-file pw src out
encrypt --cipher des --password-file pw --password-fd 0 src out
encrypt --cipher xor --level extreme --password-file pw src out
encrypt --cipher des --level high --password-file pw src out
encrypt --cipher rc5 --rounds 256 --password-file pw src out
encrypt --cipher rc5 -r x --password-file pw src out
encrypt --cipher rc4 --mode cbc --password-file pw src out
encrypt --cipher des --threads 0 --password-file pw src out
encrypt --cipher des --bogus --password-file pw src out
encrypt --cipher des -z --password-file pw src out
encrypt --cipher des --password-file pw src out --cipher
encrypt --cipher des --password-file - - out
decrypt --cipher des --password-file pw src
encrypt --cipher des --password-file pw '' out
encrypt --cipher des --wipe --password-file pw src -
encrypt --cipher des --wipe --password-file pw8 - out
wipe ''
wipe --cipher des src
wipe --mode ecb src
identify -R --password-file pw src
identify --remove-folders --password-file pw src
wipe
frobnicate
CASES
  [ -s src ]  # no refused wipe touched it
}
check "bad usage exits 2 with the usage" usage_errors

finish
