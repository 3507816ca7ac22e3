# Shared by the per-topic command-line tests: sourced with the built
# morvane-cli as $1. Each check runs in a folder of its own, with the
# password files pw (DES and the like) and pw8 (Blowfish) in it.
set -u
cli=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
work=$(mktemp -d)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

printf 'correct horse\n' > "$work/pw"
printf 'blowfish pass\n' > "$work/pw8"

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

# on_pty TRANSCRIPT STEP... -- COMMAND...: a dialogue on a pseudo-terminal
# (see on_pty.py); its status is the command's.
on_pty() { python3 "$here/on_pty.py" "$@"; }
have_python() { command -v python3 >/dev/null; }

make_source() { head -c "$1" /dev/urandom > src; }

is_root() { [ "$(id -u)" -eq 0 ]; }

# as_nobody COMMAND...: runs COMMAND as the user nobody (the tests run as root).
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }

# The sanitizers reserve address space and threads of their own.
sanitized() { ldd "$cli" 2>/dev/null | grep -q 'libasan\|libtsan'; }

finish() {
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
}
