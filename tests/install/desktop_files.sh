#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators.
set -u
# shellcheck source=tests/install/skip.sh
. "$(dirname "$0")/skip.sh"
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
desktop=$1 metainfo=$2
status=0

# Hints (suggested extra categories) are advice; errors and warnings fail.
out=$(desktop-file-validate "$desktop" 2>&1) || status=1
if grep -E 'error:|warning:' <<<"$out"; then status=1; fi

appstreamcli validate --no-net --strict "$metainfo" || status=1
exit $status
