# The helpers of the end-to-end tests of morvane-cli, sourced by each
# tests/cli/*_test.sh with the built morvane-cli as its argument: checks
# that each run in a folder of their own, runs with their standard error
# kept, a pseudo-terminal, and the closing count.
# shellcheck shell=bash
set -u
cli=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
work=$(mktemp -d)
chmod 0755 "$work"  # for the checks that run as nobody
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

printf 'correct horse\n' > "$work/pw"
printf 'blowfish pass\r\n' > "$work/pw8"

check() {  # check NAME COMMAND...: the command must succeed
  local name=$1; shift
  local dir
  dir=$(mktemp -d -p "$work")
  chmod 0755 "$dir"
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
    script -qec "$*" /dev/null > ./tty 2>&1
}
have_script() { command -v script >/dev/null; }

# on_pty TRANSCRIPT STEP... -- COMMAND...: a dialogue with COMMAND on a
# pseudo-terminal, waiting for what it shows (on_pty.py); its status is the
# command's.
on_pty() { python3 "$here/on_pty.py" "$@"; }
have_python() { command -v python3 >/dev/null; }

is_root() { [ "$(id -u)" -eq 0 ]; }

# as_nobody COMMAND...: runs COMMAND as the user nobody (the tests run as root).
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }

# The sanitizers reserve address space and threads of their own.
sanitized() { ldd "$cli" 2>/dev/null | grep -q 'libasan\|libtsan'; }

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

# expect_line TEXT: ./err holds TEXT as a whole line
expect_line() { grep -qxF -- "$1" err || { echo "  no line '$1' in:"; cat err; return 1; }; }

# The cipher names, as --help lists them from the cipher list.
ciphers_offered() { "$cli" --help | sed -n '/^Ciphers/,/^$/s/^  \([a-z0-9]*\) .*/\1/p' | xargs; }

# The closing count; the exit status says whether every check passed.
finish() {
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}
