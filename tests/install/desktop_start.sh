#!/usr/bin/env bash
# morvane started for real on an X server (Xvfb) with files, as the desktop
# entry's %F starts it: the window that fits each file comes up beside the
# launcher strip, and only that one.
set -u
. "$(dirname "$0")/skip.sh"
need xvfb-run xvfb
need xauth xauth
need xwininfo x11-utils
morvane=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
head -c 100 /dev/urandom > "$scratch/plan.txt.bf"
echo "plain text" > "$scratch/notes.txt"

# session ARGS...: on a fresh X server, starts morvane with ARGS, waits for
# the launcher strip, and then prints the name of each window shown.
session() {
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      shown() {
        xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"\([^\"]*\)\".*/\1 \2/p" |
          while read -r id name; do
            xwininfo -id "$id" | grep -q IsViewable && echo "$name"
          done
      }
      "$0" "$@" 2>"'"$scratch"'/stderr" &
      pid=$!
      for _ in $(seq 1 100); do
        shown | grep -qx "Morvane v2.0" && break
        sleep 0.1
      done
      sleep 1  # the windows of the files follow the launcher
      shown | sort
      kill -TERM $pid
      wait $pid
    ' "$morvane" "$@"
}

status=0
expect() {  # expect "WINDOWS" ARGS...: the names of the windows shown, sorted, joined by |
  local want=$1; shift
  local got
  got=$(session "$@" | paste -sd '|')
  if [ "$got" != "$want" ]; then
    echo "FAILED: morvane $*: shown '$got', wanted '$want'"
    cat "$scratch/stderr"
    status=1
  fi
}
expect "Blowfish Algorithm|Morvane v2.0" "$scratch/plan.txt.bf"
expect "Morvane v2.0" "$scratch/notes.txt"
expect "File Wiper|Morvane v2.0" --wipe "$scratch/notes.txt"
[ -z "$(ls -A "$scratch/runtime")" ] || { echo "FAILED: left in the runtime folder: $(ls -A "$scratch/runtime")"; status=1; }
exit $status
