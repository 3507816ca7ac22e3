#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: commands, expected failures,
# expected standard error, cmp of the results. Each check runs in a folder
# of its own.
set -u
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

printf 'correct horse\n' > "$work/pw"
printf 'blowfish pass\r\n' > "$work/pw8"

check() {  # check NAME COMMAND...: the command must succeed
  local name=$1; shift
  local dir
  dir=$(mktemp -d -p "$work")
  cp "$work/pw" "$work/pw8" "$dir/"
  if (cd "$dir" && "$@"); then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

skip() {  # skip NAME REASON
  skipped=$((skipped + 1)); echo "SKIPPED: $1 ($2)"
}

# run EXPECTED-STATUS ARGS...: runs the CLI, keeps its stderr in ./err
run() {
  local want=$1; shift
  "$cli" "$@" 2>err </dev/null
  local got=$?
  [ "$got" -eq "$want" ] || { echo "  exit $got, wanted $want: $*"; cat err; return 1; }
}

# on_terminal INPUT COMMAND: runs COMMAND on a pseudo-terminal and types
# the lines of INPUT, one every half second (a prompt discards what was
# typed ahead of it); what the terminal showed is in ./tty.
on_terminal() {
  local input=$1; shift
  { while IFS= read -r line; do sleep 0.5; printf '%s\n' "$line"; done < <(printf '%b' "$input"); sleep 1; } |
    script -qec "$*" /dev/null > tty 2>&1
}
have_script() { command -v script >/dev/null; }

make_source() { head -c "$1" /dev/urandom > src; }

# A round trip gives the source back, with the zero padding of block ciphers.
roundtrip() {  # CIPHER SIZE [OPTIONS...]
  local cipher=$1 size=$2; shift 2
  make_source "$size"
  run 0 encrypt -q --cipher "$cipher" --password-file pw8 "$@" src enc || return 1
  [ ! -s err ] || { echo "  unexpected output:"; cat err; return 1; }
  run 0 decrypt -q --cipher "$cipher" --password-file pw8 "$@" enc dec || return 1
  local n
  n=$(stat -c %s dec)
  cmp -s src <(head -c "$size" dec) || return 1
  [ "$(tail -c +"$((size + 1))" dec | tr -d '\0' | wc -c)" -eq 0 ] || return 1
  [ $((n - size)) -lt 8 ]
}

# ---- Every cipher, every mode ----------------------------------------------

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

# ---- Options ---------------------------------------------------------------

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
wipe
frobnicate
CASES
}
check "bad usage exits 2 with the usage" usage_errors

# ---- Standard streams and read-only sources ---------------------------------

streams() {
  make_source 300000
  run 0 encrypt -q -c blowfish --password-file pw8 src file || return 1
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

# ---- Output names and overwriting ------------------------------------------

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

# ---- One voice -------------------------------------------------------------

messages() {
  make_source 10
  mkdir folder
  run 1 encrypt -c des --password-file pw nothing-here out || return 1
  grep -qx "morvane-cli: nothing-here: File not found" err && [ ! -e out ] || return 1
  run 1 encrypt -c des --password-file pw folder out || return 1
  grep -qx "morvane-cli: folder: is a directory" err || return 1
  run 1 encrypt -c des --password-file pw src folder || return 1
  grep -qx "morvane-cli: folder: is a directory; name a file as OUTPUT" err || return 1
  run 1 encrypt -c des --password-fd 7 src out || return 1
  grep -qx "morvane-cli: cannot read the password from descriptor 7: Bad file descriptor" err || return 1
  printf 'short\n' > pw5
  run 1 encrypt -c blowfish --password-file pw5 src out || return 1
  grep -qx "morvane-cli: Blowfish needs a password of 8 to 65 characters" err && [ ! -e out ] || return 1
  run 1 encrypt -c des --password-file pw src ./src || return 1
  grep -qx "morvane-cli: The output and input cannot be the same" err
}
check "messages: the file's name where there is one, none for password and options" messages

xor_refusals() {
  make_source 10
  : > empty
  run 1 encrypt --cipher xor --password-file empty src out || return 1
  grep -qx "morvane-cli: Must set a password in Component CryptIt." err || return 1
  run 1 encrypt --cipher xor --password-file pw src ./src || return 1
  grep -q "Cannot overwrite InputFile." err || return 1
  run 1 encrypt --cipher xor --password-file pw nothing-here out || return 1
  grep -q "Input file not valid." err && [ ! -e out ]
}
check "xor refusals exit 1 with the component's message" xor_refusals

# ---- Passwords -------------------------------------------------------------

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

# ---- The IV ----------------------------------------------------------------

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

# ---- Progress --------------------------------------------------------------

progress_on_terminal_only() {
  head -c 30000000 /dev/zero > src
  run 0 encrypt -c des --password-file pw src a && ! grep -q "MB/s" err || return 1
  on_terminal '' "$cli" encrypt -c des --password-file pw src b
  grep -q "MB/s" tty && grep -q "left" tty || return 1
  on_terminal '' "$cli" encrypt -c des -q --password-file pw src c
  ! grep -q "MB/s" tty || return 1
  on_terminal '' "$cli" wipe b
  grep -q "MB/s" tty && [ ! -e b ]
}
if have_script; then
  check "a progress line on a terminal (also for wipe), none otherwise or with --quiet" progress_on_terminal_only
fi

# ---- The same file, wiping -------------------------------------------------

same_file() {
  make_source 100
  cp src before
  run 1 encrypt --cipher des --password-file pw src ./src || return 1
  grep -q "The output and input cannot be the same" err && cmp -s src before
}
check "the same file is refused" same_file

wipe_files() {
  printf 'one' > w1; printf 'two' > w2; mkdir -p wd
  run 1 wipe w1 wd w2 || return 1
  grep -q "wd: refused" err && [ ! -e w1 ] && [ ! -e w2 ] && [ -d wd ]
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

no_wipe_of_random_output() {
  yes 'Morvane keeps plain text plain.' | head -c 20000 > src
  run 0 encrypt -q -c des -m cbc --iv 'vector!!' --password-file pw src enc || return 1
  printf 'wrong password\n' > bad
  run 1 decrypt -q -c des -m cbc --iv 'vector!!' --wipe --password-file bad enc dec || return 1
  grep -qx "morvane-cli: not wiping enc: the output looks like random data; the password may be wrong (wipe it with morvane-cli wipe if it is right)" err &&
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

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
