#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: commands, expected failures,
# expected standard error, cmp of the results.
set -u
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
passed=0 failed=0

check() {  # check NAME COMMAND...: the command must succeed
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

# run EXPECTED-STATUS ARGS...: runs the CLI, keeps its stderr in $work/err
run() {
  local want=$1; shift
  "$cli" "$@" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" -eq "$want" ] || { echo "  exit $got, wanted $want: $*"; cat "$work/err"; return 1; }
}

printf 'correct horse\n' > pw
printf 'blowfish pass\r\n' > pw8

make_source() { head -c "$1" /dev/urandom > src; }

# A round trip gives the source back, with the zero padding of block ciphers.
roundtrip() {  # CIPHER SIZE [OPTIONS...]
  local cipher=$1 size=$2; shift 2
  make_source "$size"
  run 0 encrypt --cipher "$cipher" --password-file pw8 "$@" src enc || return 1
  [ ! -s "$work/err" ] || { echo "  unexpected output:"; cat "$work/err"; return 1; }
  run 0 decrypt --cipher "$cipher" --password-file pw8 "$@" enc dec || return 1
  local n
  n=$(stat -c %s dec)
  cmp -s src <(head -c "$size" dec) || return 1
  [ "$(tail -c +"$((size + 1))" dec | tr -d '\0' | wc -c)" -eq 0 ] || return 1
  [ $((n - size)) -lt 8 ]
}

# Every cipher the system has is offered, and each one works.
ciphers="xor des idea blowfish rc4 rc5"
offered() { [ "$("$cli" --help | sed -n '/^Ciphers/,/^$/s/^  \([a-z0-9]*\) .*/\1/p' | xargs)" = "$ciphers" ]; }
check "help offers the six ciphers" offered
for cipher in $ciphers; do
  for size in 0 1 7 8 4096 4097 100000; do
    check "$cipher round trip of $size bytes" roundtrip "$cipher" "$size"
  done
done
for mode in cbc cfb; do
  check "des $mode round trip" roundtrip des 10000 --mode "$mode" --iv 'vector!!'
done

for level in low medium high; do
  check "xor $level round trip" roundtrip xor 5000 --level "$level"
done

xor_levels_differ() {
  make_source 1000
  run 0 encrypt --cipher xor --level low --password-file pw src low &&
  run 0 encrypt --cipher xor --level high --password-file pw src high && ! cmp -s low high
}
check "xor levels give different bytes" xor_levels_differ

xor_refusals() {
  make_source 10
  : > empty
  run 1 encrypt --cipher xor --password-file empty src out || return 1
  grep -qx "morvane-cli: src: Must set a password in Component CryptIt." "$work/err" || return 1
  run 1 encrypt --cipher xor --password-file pw src ./src || return 1
  grep -q "Cannot overwrite InputFile." "$work/err" || return 1
  run 1 encrypt --cipher xor --password-file pw nothing-here out || return 1
  grep -q "Input file not valid." "$work/err" && [ ! -e out ]
}
check "xor refusals exit 1 with the component's message" xor_refusals

random_iv() {
  make_source 1000
  run 0 encrypt --cipher des --mode cbc --password-file pw src enc || return 1
  local iv
  iv=$(sed -n 's/^IV: //p' "$work/err")
  [ ${#iv} -eq 8 ] || return 1
  run 0 decrypt --cipher des --mode cbc --iv "$iv" --password-file pw enc dec && cmp -s src <(head -c 1000 dec)
}
check "a random IV is printed and decrypts" random_iv

missing_source() {
  rm -f out
  run 1 encrypt --cipher des --password-file pw nothing-here out || return 1
  grep -qx "morvane-cli: nothing-here: File not found" "$work/err" && [ ! -e out ]
}
check "a missing source leaves no output" missing_source

same_file() {
  make_source 100
  cp src before
  run 1 encrypt --cipher des --password-file pw src ./src || return 1
  grep -q "The output and input cannot be the same" "$work/err" && cmp -s src before
}
check "the same file is refused" same_file

password_from_descriptor() {
  make_source 50
  "$cli" encrypt --cipher des --password-fd 3 src a 3<pw </dev/null &&
  "$cli" encrypt --cipher des --password-file - src b <pw && cmp -s a b
}
check "descriptor and standard input give the same password" password_from_descriptor

non_cp1252_password() {
  make_source 10
  printf 'key \xe4\xb8\xad\n' > pwx
  run 1 encrypt --cipher des --password-file pwx src out || return 1
  grep -q "Windows-1252" "$work/err"
}
check "a password outside the code page is refused" non_cp1252_password

wipe_files() {
  printf 'one' > w1; printf 'two' > w2; mkdir -p wd
  run 1 wipe w1 wd w2 || return 1
  grep -q "wd: refused" "$work/err" && [ ! -e w1 ] && [ ! -e w2 ] && [ -d wd ]
}
check "wipe goes on after a failure and exits 1" wipe_files

wipe_after_success() {
  make_source 9999
  cp src kept
  run 0 encrypt --cipher des --mode cfb --iv 'vector!!' --wipe --password-file pw src enc || return 1
  [ ! -e src ] || return 1
  run 0 decrypt --cipher des --mode cfb --iv 'vector!!' --password-file pw enc dec && cmp -s kept dec
}
check "--wipe removes the source once the output reads back" wipe_after_success

no_wipe_without_read_back() {
  make_source 100
  run 1 encrypt --cipher rc4 --wipe --password-file pw src /dev/null || return 1
  [ -e src ] && grep -q "read back" "$work/err"
}
check "--wipe keeps the source when the output does not read back" no_wipe_without_read_back

usage_errors() {
  local args
  while IFS= read -r args; do
    eval "run 2 $args" || return 1
    grep -q "^Usage:" "$work/err" || return 1
  done <<'CASES'
encrypt --cipher nosuch --password-file pw src out
encrypt --password-file pw src out
encrypt --cipher des --password-file pw src
encrypt --cipher des --mode ofb --password-file pw src out
decrypt --cipher des --mode cbc --password-file pw src out
encrypt --cipher des --rounds 3 --password-file pw src out
encrypt --cipher des --password-file pw --password-fd 0 src out
encrypt --cipher xor --level extreme --password-file pw src out
encrypt --cipher des --level high --password-file pw src out
encrypt --cipher rc5 --rounds 256 --password-file pw src out
encrypt --cipher rc4 --mode cbc --password-file pw src out
encrypt --cipher des src out
encrypt --cipher des --bogus --password-file pw src out
frobnicate
CASES
}
check "bad usage exits 2 with the usage" usage_errors

help_text() { "$cli" --help >"$work/out" && grep -q "^Example:" "$work/out"; }
check "help exits 0 with an example" help_text

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
