#!/usr/bin/env bash
# Each manual page renders without a warning from man or groff.
set -u
# shellcheck source=tests/install/skip.sh
. "$(dirname "$0")/skip.sh"
need man man-db
status=0
for page in "$@"; do
  # The width and encoding lintian renders with.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
