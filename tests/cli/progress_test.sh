#!/usr/bin/env bash
# End-to-end runs of the built morvane-cli: the progress line, on a terminal only.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

progress_on_terminal_only() {
  head -c 30000000 /dev/zero > src
  run 0 encrypt -c des --password-file pw src a && ! grep -q "MB/s" err || return 1
  on_terminal '' "$cli" encrypt -c des --password-file pw src b
  grep -q "MB/s" tty && grep -q "left" tty || return 1
  on_terminal '' "$cli" encrypt -c des -q --password-file pw src c
  ! grep -q "MB/s" tty || return 1
  on_terminal '' "$cli" wipe b
  grep -q "MB/s" tty && [ ! -e b ]
}
if have_script; then
  check "a progress line on a terminal (also for wipe), none otherwise or with --quiet" progress_on_terminal_only
fi

finish
