#!/usr/bin/env python3
"""Helpers of bench/run.sh: the table files it measures with, and the CPU the program uses
while it waits for a key on a pseudo-terminal of 80x25 (the timings themselves are taken by
bench/ptytime.c).

`idle` prints one line of results as KEY=VALUE pairs, which run.sh shows.
"""

import argparse
import fcntl
import os
import select
import signal
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80

# The last texts of the title screen: the prompt, then the bottom right corner of its box.
TITLE_PROMPT = "PREMERE UN TASTO PER CONTINUARE".encode()
TITLE_END = "╝".encode()
MENU_PROMPT = b"Indicare il numero dell'opzione scelta (1-2-3-4-5):"


def table_line(k):
    """The 79 bytes of table line k, as bench_support.h makes them."""
    s = "\xb3 Riga %-13d \xb3%9d \xb3%9d \xb3%9d \xb3%9d \xb3%10d\xb3" % (
        k, k * 7 % 1000000, k * 13 % 100000, k * 17 % 10000, k * 19 % 1000, k * 23 % 10000000)
    return s.ljust(79).encode("latin-1")


def make_files(args):
    """Writes a table data file of at least MIB MiB of WIDTH-byte lines, and a text file."""
    target = args.mib << 20
    written, k = 0, 1
    with open(args.path, "wb") as out:
        chunk = []
        while written < target:
            line = table_line(k)[: args.width].ljust(args.width, b"-") + b"\r\n"
            chunk.append(line)
            written += len(line)
            k += 1
            if len(chunk) == 16384:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
    if args.text:
        with open(args.text, "wb") as out:
            for k in range(1, 13):
                out.write(b"Nota %d: dati riferiti all'anno scolastico 2005/06.\r\n" % k)


# --- the pseudo-terminal -----------------------------------------------------------------

class Pty:
    """A program on a pseudo-terminal of 80x25, its output read as it comes."""

    def __init__(self, argv, cwd, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        name = os.ttyname(slave)
        os.close(slave)
        # posix_spawn, not fork: the program starts as fast as from a shell. In its own
        # session, its first open of the terminal makes it the controlling terminal.
        here = os.getcwd()
        os.chdir(cwd)
        self.start = time.perf_counter()
        try:
            self.pid = os.posix_spawnp(argv[0], argv, env, setsid=True, file_actions=[
                (os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
                (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
        finally:
            os.chdir(here)
        self.fd = master
        self.output = bytearray()
        self.usage = None

    def read(self, timeout):
        """Reads what comes within `timeout` seconds; False once the terminal is closed."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            return False
        if not data:
            return False
        self.output += data
        return True

    def until(self, found, limit=10.0):
        """Reads until found(output) is true; the time from the start, in seconds."""
        deadline = time.perf_counter() + limit
        while not found(self.output):
            if time.perf_counter() > deadline or not self.read(0.05):
                raise SystemExit("timed out; output so far: %r" % bytes(self.output[-300:]))
        return time.perf_counter() - self.start

    def quiet(self, gap=0.15, limit=10.0):
        """Reads until nothing has come for `gap` seconds and the program sleeps."""
        deadline = time.perf_counter() + limit
        last = time.perf_counter()
        size = len(self.output)
        while time.perf_counter() < deadline:
            if not self.read(0.02):
                return
            if len(self.output) != size:
                size = len(self.output)
                last = time.perf_counter()
            elif time.perf_counter() - last >= gap and self.sleeping():
                return

    def sleeping(self):
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "S"

    def cpu(self):
        """CPU time used so far: clock ticks of utime+stime, and nanoseconds on the CPU."""
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])
        ns = 0
        for task in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/schedstat" % (self.pid, task)) as f:
                ns += int(f.read().split()[0])
        return ticks / os.sysconf("SC_CLK_TCK"), ns / 1e9

    def send(self, data):
        os.write(self.fd, data)

    def finish(self, keys=None, limit=10.0):
        """Ends the program (with `keys`, or SIGTERM) and collects its resource usage."""
        if keys:
            self.send(keys)
        else:
            os.kill(self.pid, signal.SIGTERM)
        deadline = time.perf_counter() + limit
        while time.perf_counter() < deadline:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.usage = usage
                break
            self.read(0.02)
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, _, self.usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return self.usage


def terminal_env(printer=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "LANG": "C.UTF-8", "HOME": os.environ.get("HOME", "/root"), "LESSHISTFILE": "-"}
    if printer:
        env["ANNUARIO_PRINTER"] = printer
    return env


def title_shown(output):
    """Whether the title screen has come: the prompt, then the box's bottom right corner. What
    the same update sends after them (the blank rows below the box, in whatever form the front
    end chooses) has come once the output goes quiet, which the caller waits for."""
    at = output.rfind(TITLE_PROMPT)
    return at >= 0 and output.find(TITLE_END, at) >= 0


def idle_cpu(args):
    """CPU used over SECONDS of waiting at the title screen and at the main menu prompt."""
    pty = Pty([args.program], args.data, terminal_env())
    pty.until(title_shown)
    pty.quiet()
    t0 = pty.cpu()
    time.sleep(args.seconds)
    t1 = pty.cpu()
    pty.send(b" ")
    pty.until(lambda out: out.find(MENU_PROMPT, out.rfind(TITLE_END)) >= 0)
    pty.quiet()
    t2 = pty.cpu()
    time.sleep(args.seconds)
    t3 = pty.cpu()
    pty.finish(b"5\r")
    print("title_cpu_s=%.2f title_cpu_ns=%d menu_cpu_s=%.2f menu_cpu_ns=%d seconds=%g" % (
        t1[0] - t0[0], (t1[1] - t0[1]) * 1e9, t3[0] - t2[0], (t3[1] - t2[1]) * 1e9,
        args.seconds))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("make")
    p.add_argument("path")
    p.add_argument("mib", type=int)
    p.add_argument("--width", type=int, default=79)
    p.add_argument("--text")
    p.set_defaults(func=make_files)

    p = sub.add_parser("idle")
    p.add_argument("--program", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--seconds", type=float, default=3.0)
    p.set_defaults(func=idle_cpu)

    args = parser.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()
