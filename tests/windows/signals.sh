#!/usr/bin/env bash
# The real morvane and the signals that end it. SIGTERM, SIGINT and SIGHUP
# end it as closing the launcher strip does: its placed wiper is removed and
# it exits 0. One that was ignored when it started stays ignored, as under
# nohup or for a background job of a script, and the others still end it.
#   signals.sh MORVANE
set -u
morvane=$(realpath "$1")
scratch=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
status=0
fail() {
  echo "FAILED: $*"
  sed 's/^/  morvane: /' "$scratch/stderr"
  status=1
}

# start ENV-OPTION...: morvane, headless, with env's signal options; returns
# once its wiper is placed, with the process in $pid.
start() {
  env "$@" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
    "$morvane" >/dev/null 2>"$scratch/stderr" </dev/null &
  pid=$!
  for _ in $(seq 1 150); do
    compgen -G "$scratch/runtime/morvane-*/raze" >/dev/null && return 0
    sleep 0.1
  done
  fail "morvane $* placed no wiper"
}

# ends SIGNAL: the signal ends morvane within 10 s, with status 0 and its
# wiper removed.
ends() {
  kill "-$1" "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIG$1 did not end morvane"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local code=$?
  pid=""
  [ "$code" = 0 ] || fail "SIG$1: exit status $code, wanted 0"
  ! compgen -G "$scratch/runtime/morvane-*" >/dev/null || fail "SIG$1 left the placed wiper behind"
}

# stays SIGNAL: morvane is still running a second after it.
stays() {
  kill "-$1" "$pid" 2>/dev/null
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "SIG$1, ignored at start, ended morvane"
}

for s in TERM INT HUP; do
  start --default-signal="$s"
  ends "$s"
done

start --ignore-signal=HUP --default-signal=INT  # nohup
stays HUP
ends INT

start --ignore-signal=INT --default-signal=TERM  # a background job of a script
stays INT
ends TERM

[ "$status" = 0 ] && echo "signals: all passed"
exit "$status"
