#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: the random IV of CBC and CFB.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

random_iv() {
  make_source 1000
  run 0 encrypt --cipher des --mode cbc --password-file pw src enc || return 1
  local iv
  iv=$(sed -n 's/^IV: //p' err)
  [[ $iv =~ ^[A-Za-z0-9]{8}$ ]] || return 1
  run 0 decrypt --cipher des --mode cbc --iv "$iv" --password-file pw enc dec && cmp -s src <(head -c 1000 dec)
}
check "a random IV of letters and digits is printed and decrypts" random_iv

iv_never_lost() {
  make_source 1000
  "$cli" encrypt --cipher des --mode cbc --password-file pw src enc 2>&- </dev/null
  [ $? -eq 1 ] && [ ! -e enc ]
}
check "with standard error closed a random IV is refused before anything exists" iv_never_lost

finish
