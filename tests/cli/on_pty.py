#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal and plays a dialogue with it.

  on_pty.py TRANSCRIPT STEP... -- COMMAND [ARG...]

Steps, in order:
  expect:TEXT   wait (10 s at most) until TEXT has appeared since the last expect
  send:TEXT     type TEXT (Python escapes: \\n, \\x03 for Ctrl-C, \\x1a for Ctrl-Z)
  sleep:SECONDS
  kill:SIGNAL   send SIGNAL (INT, TERM...) to the command's process group, as
                a terminal does for Ctrl-C but without flushing its output
Everything the terminal showed goes to TRANSCRIPT. The exit status is the
command's (128 + N after signal N), or 124 when an expect timed out.
"""
import os
import pty
import select
import signal
import sys
import time


def main():
    transcript, rest = sys.argv[1], sys.argv[2:]
    split = rest.index("--")
    steps, command = rest[:split], rest[split + 1:]
    pid, master = pty.fork()
    if pid == 0:
        # As a terminal's shell would start it: Python ignores SIGPIPE, and
        # a background run of this script would ignore SIGINT.
        for number in range(1, signal.NSIG):
            try:
                signal.signal(number, signal.SIG_DFL)
            except (OSError, ValueError):
                pass
        os.execvp(command[0], command)
    seen = b""
    mark = 0
    status = None

    def read(timeout):
        """Takes what the terminal shows within `timeout`; False at its end."""
        nonlocal seen
        ready, _, _ = select.select([master], [], [], max(timeout, 0))
        if not ready:
            return True
        try:
            data = os.read(master, 4096)
        except OSError:  # the command has ended and closed the terminal
            data = b""
        seen += data
        return bool(data)

    try:
        for step in steps:
            kind, _, arg = step.partition(":")
            if kind == "expect":
                want = arg.encode()
                end = time.monotonic() + 10
                while want not in seen[mark:]:
                    if time.monotonic() > end or not read(0.1):
                        sys.stderr.write("on_pty: no %r in %r\n" % (arg, seen[mark:]))
                        status = 124
                        return
                mark = seen.index(want, mark) + len(want)
            elif kind == "send":
                os.write(master, arg.encode().decode("unicode_escape").encode("latin-1"))
            elif kind == "kill":
                os.killpg(pid, getattr(signal, "SIG" + arg))
            elif kind == "sleep":
                end = time.monotonic() + float(arg)
                while time.monotonic() < end and read(end - time.monotonic()):
                    pass
        end = time.monotonic() + 20
        while time.monotonic() < end and read(0.1):
            pass
        if time.monotonic() >= end:
            sys.stderr.write("on_pty: the command did not end\n")
            status = 124
    finally:
        with open(transcript, "wb") as f:
            f.write(seen)
        if status is None:
            _, wait = os.waitpid(pid, 0)
            status = os.waitstatus_to_exitcode(wait)
            status = 128 - status if status < 0 else status
        else:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
    sys.exit(status)


if __name__ == "__main__":
    main()
