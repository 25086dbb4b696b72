#!/usr/bin/env python3
"""Runs a command on a pty of its own, as over a slow link: every byte each way arrives
DELAY_MS late, in order (an SSH link of twice that round trip).

    slow_link.py DELAY_MS COMMAND [ARGUMENT...]

Ends with the command's status."""
import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty


def main():
    delay = int(sys.argv[1]) / 1000.0
    command = sys.argv[2:]
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, size)
        os.execvp(command[0], command)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    pending = []  # (when, to, bytes), in the order they came
    child_open = True
    try:
        while child_open or pending:
            now = time.monotonic()
            while pending and pending[0][0] <= now:
                _, to, data = pending.pop(0)
                try:
                    os.write(to, data)
                except OSError:
                    pass
            timeout = max(0.0, pending[0][0] - now) if pending else None
            sources = [0, master] if child_open else []
            if not sources:
                time.sleep(timeout)
                continue
            ready, _, _ = select.select(sources, [], [], timeout)
            for source in ready:
                try:
                    data = os.read(source, 65536)
                except OSError:
                    data = b""
                if not data:
                    if source == master:
                        child_open = False
                    continue
                pending.append((time.monotonic() + delay, master if source == 0 else 1, data))
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


main()
