#!/usr/bin/env bash
# morvane started for real on an X server (Xvfb) with files: the window that
# fits each file comes up beside the launcher strip, and only that one. Once
# as the desktop entry's %F starts it, and once the way a desktop opens a
# file by its type: xdg-open, through the file types and the desktop entry
# installed in a scratch data folder (as GNOME does it, through gio).
#   desktop_start.sh MORVANE MIME-PACKAGE DESKTOP-ENTRY
set -u
# shellcheck source=tests/install/skip.sh
. "$(dirname "$0")/skip.sh"
need xvfb-run xvfb
need xauth xauth
need xwininfo x11-utils
need xprop x11-utils
morvane=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
head -c 100 /dev/urandom > "$scratch/plan.txt.bf"
echo "plain text" > "$scratch/notes.txt"

# session COMMAND ARGS...: on a fresh X server, runs COMMAND with ARGS,
# waits for the launcher strip, prints the name of each window shown, and
# ends the morvane that shows them (found by its windows' _NET_WM_PID).
session() {
  # The script is for the shell on the X server, which expands it there.
  # shellcheck disable=SC2016
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" \
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      windows() {  # ID NAME of each window shown
        xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"\([^\"]*\)\".*/\1 \2/p" |
          while read -r id name; do
            xwininfo -id "$id" | grep -q IsViewable && echo "$id $name"
          done
      }
      "$0" "$@" >/dev/null 2>"'"$scratch"'/stderr" </dev/null &
      for _ in $(seq 1 300); do
        launcher=$(windows | sed -n "s/ Morvane v2.0$//p")
        [ -n "$launcher" ] && break
        sleep 0.1
      done
      # The windows of the files follow the launcher: the names once they
      # have stayed the same for a second (at most 15 s, on a busy machine).
      shown="" stable=0
      for _ in $(seq 1 30); do
        now=$(windows | cut -d" " -f2- | sort)
        if [ "$now" = "$shown" ]; then stable=$((stable + 1)); else stable=0; fi
        shown=$now
        [ $stable -ge 2 ] && break
        sleep 0.5
      done
      echo "$shown"
      [ -n "$launcher" ] || exit 0
      pid=$(xprop -id "$launcher" _NET_WM_PID | sed -n "s/.* = //p")
      [ -n "$pid" ] || exit 0
      kill -TERM "$pid"
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    ' "$@"
}

status=0
expect() {  # expect "WINDOWS" COMMAND ARGS...: the names of the windows shown, sorted, joined by |
  local want=$1; shift
  local got
  got=$(session "$@" | paste -sd '|')
  if [ "$got" != "$want" ]; then
    echo "FAILED: $*: shown '$got', wanted '$want'"
    cat "$scratch/stderr"
    status=1
  fi
}
expect "Blowfish Algorithm|Morvane v2.0" "$morvane" "$scratch/plan.txt.bf"
expect "Morvane v2.0" "$morvane" "$scratch/notes.txt"
expect "File Wiper|Morvane v2.0" "$morvane" --wipe "$scratch/notes.txt"

if command -v xdg-open >/dev/null && command -v gio >/dev/null && command -v update-mime-database >/dev/null &&
  command -v update-desktop-database >/dev/null; then
  share=$scratch/share
  mkdir -p "$share/mime/packages" "$share/applications" "$scratch/bin"
  cp "$2" "$share/mime/packages/org.morvane.Morvane.xml"
  cp "$3" "$share/applications/"
  XDG_DATA_HOME=$share update-mime-database "$share/mime"
  update-desktop-database "$share/applications"
  ln -s "$morvane" "$scratch/bin/morvane"  # the entry's Exec names morvane on PATH
  PATH=$scratch/bin:$PATH XDG_DATA_HOME=$share XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME \
    expect "Blowfish Algorithm|Morvane v2.0" xdg-open "$scratch/plan.txt.bf"
else
  echo "SKIPPED: xdg-open of a file (needs xdg-utils, libglib2.0-bin, shared-mime-info, desktop-file-utils)"
fi
[ -z "$(ls -A "$scratch/runtime")" ] || { echo "FAILED: left in the runtime folder: $(ls -A "$scratch/runtime")"; status=1; }
exit $status
