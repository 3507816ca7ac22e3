# shellcheck shell=bash
# Sourced by the command-line tests: $cli is the program under test, each
# check runs in a fresh folder of its own under $work, and the script ends
# with the counts ("N passed, N failed, N skipped").
cli=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0
printf 'correct horse\n' > "$work/pw"

check() {  # check NAME COMMAND...: the command must succeed
  local name=$1; shift
  local dir
  dir=$(mktemp -d -p "$work")
  cp "$work/pw" "$dir/"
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

# expect_line TEXT: ./err holds TEXT as a whole line
expect_line() { grep -qxF -- "$1" err || { echo "  no line '$1' in:"; cat err; return 1; }; }

finish() {
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}
