#!/usr/bin/env bash
# morvane --version and --help answer and exit with no display at all.
set -u
morvane=$1
status=0
for arg in --version -V --help -h; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$morvane" "$arg" 2>&1)
  rc=$?
  case $arg in
    --version | -V) [ "$out" = 'morvane 2.0' ] ;;
    *) [[ $out == 'Usage: morvane '* ]] ;;
  esac
  if [ $? -ne 0 ] || [ $rc -ne 0 ]; then
    echo "FAILED: morvane $arg (exit $rc):"
    echo "$out"
    status=1
  fi
done
exit $status
