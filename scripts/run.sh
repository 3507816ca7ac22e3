#!/usr/bin/env bash
# Installs what is missing, builds, and starts Morvane.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/app/morvane ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "morvane: no display found (DISPLAY and WAYLAND_DISPLAY are unset); start it from a desktop session" >&2
    exit 1
  fi
  exec build/app/morvane "$@"
fi
# Without the windows: the command-line companion and a round trip on a sample file.
build/cli/morvane-cli --help
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
echo "Morvane sample text" > "$sample/plain.txt"
printf 'sample password\n' > "$sample/password"
build/cli/morvane-cli encrypt --cipher des --password-file "$sample/password" "$sample/plain.txt" "$sample/plain.des"
build/cli/morvane-cli decrypt --cipher des --password-file "$sample/password" "$sample/plain.des" "$sample/back.txt"
cat "$sample/back.txt"
