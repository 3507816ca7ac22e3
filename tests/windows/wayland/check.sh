#!/usr/bin/env bash
# Runs the Wayland window tests (the program given) under weston's headless
# backend, with a runtime folder of its own. Skips (77) where weston or Qt's
# Wayland platform plugin is missing.
set -u
tests=$(realpath "$1")
command -v weston >/dev/null || { echo "SKIPPED: weston is missing"; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland*.so >/dev/null 2>&1 || { echo "SKIPPED: qt6-wayland is missing"; exit 77; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket=morvane-test --idle-time=0 --no-config \
  --log="$runtime/weston.log" &
weston=$!
trap 'kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do [ -S "$runtime/morvane-test" ] && break; sleep 0.1; done
[ -S "$runtime/morvane-test" ] || { echo "weston did not start"; cat "$runtime/weston.log"; exit 1; }
unset DISPLAY
export WAYLAND_DISPLAY=morvane-test QT_QPA_PLATFORM=wayland
"$tests"
