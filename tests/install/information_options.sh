#!/usr/bin/env bash
# morvane --version and --help answer and exit with no display at all.
set -u
morvane=$1
status=0
expect() {  # expect ARG PATTERN: exit 0 and the whole output matches PATTERN
  local out rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$morvane" "$1" 2>&1)
  rc=$?
  # shellcheck disable=SC2053 # $2 is a glob pattern
  if [ $rc -ne 0 ] || [[ $out != $2 ]]; then
    echo "FAILED: morvane $1 (exit $rc):"
    echo "$out"
    status=1
  fi
}
expect --version 'morvane 2.0'
expect -V 'morvane 2.0'
expect --help 'Usage: morvane [[]--encrypt | --wipe[]] [[]FILE...[]]*'
expect -h 'Usage: morvane [[]--encrypt | --wipe[]] [[]FILE...[]]*'
exit $status
