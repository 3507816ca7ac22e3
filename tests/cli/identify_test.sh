#!/usr/bin/env bash
# morvane-cli identify, decrypt without -c and decrypt -c auto, on real
# files made with every cipher.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"
"$(dirname "$0")/../support/make_kinds.sh" "$work/kinds" || { echo "make_kinds.sh failed"; exit 1; }

# run_out EXPECTED-STATUS ARGS...: run, with standard output kept in ./out too
run_out() {
  local want=$1; shift
  "$cli" "$@" >out 2>err </dev/null
  local got=$?
  [ "$got" -eq "$want" ] || { echo "  exit $got, wanted $want: $*"; cat err; return 1; }
}

# The table's one row: rank 1 and the settings the file was made with.
finds() {  # KIND ROW ENCRYPT-OPTIONS...
  local kind=$1 row=$2; shift 2
  run 0 encrypt -q "$@" --password-file pw "../kinds/$kind" file || return 1
  run_out 0 identify --password-file pw file || return 1
  [ "$(sed -n 1p out)" = "RANK  CIPHER    MODE  ROUNDS  LEVEL   LOOKS LIKE" ] || return 1
  [ "$(wc -l < out)" -eq 2 ] || { echo "  not one candidate:"; cat out; return 1; }
  sed -n 2p out | grep -q "^1 *$row" || { echo "  wanted $row:"; cat out; return 1; }
}

check "tar in blowfish ecb" finds tar "blowfish  ecb   -       -       POSIX tar archive (GNU)" -c blowfish
check "ELF in des cfb" finds elf "des       cfb   -       -" -c des -m cfb --iv 'vector!!'
check "SQLite in rc5 cbc, 16 rounds" finds sqlite "rc5       cbc   16      -" -c rc5 -m cbc -r 16 --iv 'vector!!'
check "text in idea cbc" finds text "idea      cbc   -       -       ASCII text" -c idea -m cbc --iv 'vector!!'
check "gzip in rc4" finds gzip "rc4       -     -       -       gzip compressed data" -c rc4
check "zstd in xor medium" finds zstd "xor       -     -       medium  Zstandard compressed data" -c xor -l medium
check "PNG in rc5 ecb, 20 rounds" finds png "rc5       ecb   20      -       PNG image data" -c rc5 -r 20
check "a manual page in xor high" finds manual "xor       -     -       high    Unicode text" -c xor -l high

json() {
  run 0 encrypt -q -c rc5 -r 12 --password-file pw ../kinds/tar file || return 1
  run_out 0 identify --json --password-file pw file || return 1
  grep -q '^  {"rank": 1, "cipher": "rc5", "mode": "ecb", "rounds": 12, "level": null, "looks_like": "POSIX tar archive (GNU)", "evidence_bits": [0-9.]*}$' out &&
    [ "$(head -c1 out)" = "[" ] && [ "$(tail -n1 out)" = "]" ]
}
check "--json gives the same candidates" json

none_fits() {
  run 0 encrypt -q -c blowfish --password-file pw ../kinds/tar file || return 1
  printf 'another one\n' > other
  run_out 1 identify --password-file other file || return 1
  grep -qx "morvane-cli: file: no cipher, mode, rounds or level gives a plausible output with this password" err || return 1
  [ "$(wc -l < out)" -eq 1 ] || return 1
  run_out 1 identify --json --password-file other file && [ "$(cat out)" = "[]" ] || return 1
  run_out 1 identify --password-file pw ../kinds/text || return 1
  grep -qx "morvane-cli: note: ../kinds/text itself looks like: ASCII text; is it encrypted at all?" err || return 1
  run_out 1 identify --password-file pw ../kinds && grep -qx "morvane-cli: ../kinds: is a directory" err
}
check "identify says so when none fits, and when the file is not encrypted" none_fits

all_rounds() {
  run 0 encrypt -q -c rc5 -r 77 --password-file pw ../kinds/text file || return 1
  run_out 1 identify --password-file pw file || return 1
  run_out 0 identify --all-rounds --password-file pw file && sed -n 2p out | grep -q "^1 *rc5       ecb   77"
}
check "--all-rounds tries every RC5 round count" all_rounds

# ---- decrypt without -c, and -c auto ---------------------------------------

cipher_from_extension() {
  run 0 encrypt -q -c idea --password-file pw ../kinds/sqlite db.idea || return 1
  run 0 decrypt -q --password-file pw db.idea && cmp -s ../kinds/sqlite db || return 1
  cp db.idea db.unknown
  run 2 decrypt -q --password-file pw db.unknown out && grep -qx "morvane-cli: --cipher is required" err
}
check "decrypt takes the cipher from the extension" cipher_from_extension

auto() {
  run 0 encrypt -q -c rc5 -r 16 --password-file pw ../kinds/elf prog.bin || return 1
  run 0 decrypt -c auto --wipe --password-file pw prog.bin prog || return 1
  grep -qx "morvane-cli: note: -c auto chose rc5 ecb 16 rounds" err && cmp -s ../kinds/elf prog && [ ! -e prog.bin ] || return 1
  run 0 encrypt -q -c des -m cfb --iv 'vector!!' --password-file pw ../kinds/tar t.des || return 1
  run 1 decrypt -c auto --password-file pw t.des || return 1
  grep -qx "morvane-cli: -c auto: t.des looks like des cfb; give its --iv" err || return 1
  run 0 decrypt -q -c auto --iv 'vector!!' --password-file pw t.des && cmp -s ../kinds/tar t || return 1
  printf 'another one\n' > other
  run 1 decrypt -c auto --password-file other t.des x || return 1
  grep -qx "morvane-cli: -c auto: no cipher, mode, rounds or level gives a plausible output with this password" err &&
    [ ! -e x ] || return 1
  run 2 decrypt -c auto -m cbc --password-file pw t.des x && run 2 encrypt -c auto --password-file pw t.des x &&
    run 2 decrypt -c auto --password-file pw - x || return 1
  # A pipe cannot be read twice: what the choice took would be missing from the output.
  "$cli" decrypt -c auto --iv 'vector!!' --password-file pw <(cat t.des) x 2>err </dev/null
  [ $? -eq 1 ] && grep -q "is not a regular file, and -c auto reads SOURCE twice" err && [ ! -e x ]
}
check "-c auto takes the one candidate, asks for the IV, refuses when none fits" auto

several() {
  # CBC and CFB encrypt zeros alike, so both decrypt the file.
  run 0 encrypt -q -c blowfish -m cbc --iv 'vector!!' --password-file pw ../kinds/zeros z.bf || return 1
  run 1 decrypt -c auto --iv 'vector!!' --password-file pw z.bf z || return 1
  grep -qx "morvane-cli: -c auto: several fit (blowfish cbc, blowfish cfb); choose with -c, -m, -r or -l" err
}
check "-c auto refuses and lists them when several fit" several

finish
