#!/usr/bin/env bash
# Signals as shells expect them: a signal that ends the run ends it as the
# signal itself (a loop stops at one Ctrl-C), after the terminal and the
# progress line are put right; signals ignored at start stay ignored;
# Ctrl-Z at the password prompt leaves no echo on.
# shellcheck source=tests/cli/lib.sh
. "$(dirname "$0")/lib.sh"

ctrl_c_ends_a_loop() {
  on_pty tty "expect:started 1" "sleep:0.5" "send:\x03" -- \
    bash -c "for i in 1 2; do echo started \$i; sleep 30 | '$cli' encrypt -q -c des --password-file pw - out\$i; done; echo after"
  local status=$?
  if [ $status -ne 130 ] || grep -q "started 2\|after" tty; then echo "  exit $status"; cat -v tty; return 1; fi
}

# A background command of a script has SIGINT and SIGQUIT ignored, and
# nohup ignores SIGHUP: the run goes on through them to its end.
ignored_stay_ignored() {
  make_source 100000
  run 0 encrypt -q -c des --password-file pw src expected || return 1
  local how signal pid
  for how in background:INT background:QUIT nohup:HUP; do
    signal=${how#*:}
    rm -f in out; mkfifo in
    if [ "${how%:*}" = nohup ]; then
      nohup "$cli" encrypt -q -c des --password-file pw in out >/dev/null 2>err </dev/null & pid=$!
    else
      "$cli" encrypt -q -c des --password-file pw in out 2>err </dev/null & pid=$!
    fi
    exec 3>in
    head -c 50000 src >&3
    kill -s "$signal" "$pid"
    sleep 0.2
    tail -c +50001 src >&3
    exec 3>&-
    wait "$pid" || { echo "  SIG$signal ended the ${how%:*} run"; return 1; }
    cmp -s out expected || return 1
  done
}
check "signals ignored at start stay ignored" ignored_stay_ignored

# Ctrl-Z with the echo off, then fg: the shell's terminal has its echo, the
# prompt asks again with the echo off, and the password never shows.
ctrl_z_at_the_prompt() {
  make_source 1000
  on_pty tty "expect:\$ " "send:'$cli' encrypt -c des src out\n" "expect:Password: " "send:hidden" \
    "sleep:0.3" "send:\x1a" "expect:\$ " "send:fg\n" "expect:Password: " "send:secret words\n" \
    "expect:Password again: " "send:secret words\n" "expect:\$ " "send:exit \$?\n" -- \
    env PS1='$ ' bash --norc --noprofile -i
  local status=$?
  if [ $status -ne 0 ] || grep -q "hidden\|secret words" tty; then echo "  exit $status"; cat -v tty; return 1; fi
  printf 'secret words\n' > typed
  run 0 decrypt -q -c des --password-file typed out back && cmp -s src <(head -c 1000 back)
}

# The line must not stay on the terminal, half overwritten by the shell.
# The run leads the terminal's session, so that nothing else there hangs
# the terminal up as it ends.
progress_cleared() {
  mkfifo in
  exec 3<>in  # held open, so that the source does not end
  head -c 30000000 /dev/zero >&3 &
  local writer=$!
  # The signal is sent rather than typed: a typed Ctrl-C makes the terminal
  # flush what the program wrote just after the signal, the clearing too.
  on_pty tty "expect:MB/s" "kill:INT" -- "$cli" encrypt -c des --password-file pw in out
  local status=$?
  kill "$writer" 2>/dev/null
  exec 3>&-
  if [ $status -ne 130 ] || [ "$(tail -c 4 tty | od -An -tx1 | tr -d ' \n')" != 0d1b5b4b ]; then
    echo "  exit $status"; cat -v tty; return 1
  fi
}

# -R: the first signal lets the run end in order, the second ends it at once,
# and the line over the whole run must go as well. Wipes are finished after
# the first, which leaves the time for the second.
run_progress_cleared() {
  mkdir many
  head -c 200000000 /dev/zero > many/f1 && cp many/f1 many/f2
  on_pty tty "expect:files" "kill:INT" "sleep:0.1" "kill:INT" -- "$cli" wipe -R many
  local status=$?
  if [ $status -ne 130 ] || [ "$(tail -c 4 tty | od -An -tx1 | tr -d ' \n')" != 0d1b5b4b ]; then
    echo "  exit $status"; cat -v tty; return 1
  fi
}

if have_python; then
  check "one Ctrl-C ends a shell loop" ctrl_c_ends_a_loop
  check "Ctrl-Z at the prompt gives the echo back and fg asks again" ctrl_z_at_the_prompt
  check "a signal clears the progress line" progress_cleared
  check "a second signal to -R clears the line over the run" run_progress_cleared
else
  skip "signals at a terminal" "python3 is missing (scripts/setup.sh installs it)"
fi

finish
