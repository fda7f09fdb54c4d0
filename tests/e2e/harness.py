"""Drives the real annuario binary in a private tmux server and reads its screen back.

Data:
  Cell     one character cell of the terminal: the glyph, the PC palette foreground (0-15) and
           background (0-7) it was drawn in, blink and bold, the terminal colours behind
           them (a 256-colour index or an (r, g, b) triple) for colours outside the palette,
           and whether the background is the terminal's own default rather than a colour.
  Screen   the 25x80 (or whatever the pane has) grid of cells parsed from `capture-pane -e`.
  Server   one tmux server per test process, on its own socket in its own temporary folder, so
           that groups run in parallel with each other and with anything else.
  Session  one run of the program in a pane of that server: a wrapper shell starts it in the
           fixture folder (under another TERM, or after a shell command such as `ulimit`, where
           a test asks) and, once it ends, writes its exit status, its stderr and `stty -a`
           into the session's run folder (which is never the fixture folder); everything the
           program sends to the terminal is copied there too, to count its bells.

Every wait polls the screen (or the run folder) until what is expected shows, with a deadline;
nothing here sleeps for a fixed time to let the program catch up.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from typing import Callable, Dict, List, NamedTuple, Optional, Sequence, Tuple, Union

# Set by run_e2e.py from its --binary argument, and, for the Windows cases, from --windows.
BINARY: Optional[str] = None
LINUX_BINARY: Optional[str] = None

# How long a wait may take before it counts as a failure; generous because the suite also runs
# on the sanitizer build and next to the unit tests under `ctest -j`.
DEFAULT_TIMEOUT = 10.0
POLL_INTERVAL = 0.02

# The front end shows PC colour n as terminal colour ANSI_OF_PC[n] (curses numbering: blue and
# red, cyan and brown trade places); PC_OF_ANSI goes back.
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
PC_OF_ANSI = [ANSI_OF_PC.index(i) for i in range(16)]

# PC colour numbers, for readable assertions.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
LIGHT_BLUE, LIGHT_RED, YELLOW, WHITE = 9, 12, 14, 15

# The borders that the table viewer draws, as the terminal shows them.
WIDE_BOTTOM = "└" + "─" * 21 + ("┴" + "─" * 10) * 4 + "┴" + "─" * 11 + "┘"
NARROW_TOP = "┌" + "─" * 21 + ("┬" + "─" * 6) * 8 + "┐"
NARROW_BOTTOM = "└" + "─" * 21 + ("┴" + "─" * 6) * 8 + "┘"

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(?:\[[0-9;:?]*[A-Za-ln-z]|\][^\x07]*\x07|[()][0-9A-Za-z])")


class Cell(NamedTuple):
    """One terminal cell: its glyph, the PC colours it was drawn in (-1: none of the palette's)
    and the terminal colours as shown, bold foregrounds already made bright."""

    ch: str
    fg: int
    bg: int
    blink: bool
    bold: bool
    fg_term: Union[int, Tuple[int, int, int]] = 7
    bg_term: Union[int, Tuple[int, int, int]] = 0
    # No background colour was set: the terminal shows its own default (counted as black).
    bg_default: bool = False


class Pen:
    """The SGR state while a capture is read: 256-colour indexes, (r, g, b) direct colours, or
    None for the default."""

    def __init__(self):
        self.reset()

    def reset(self):
        """Goes back to the state after SGR 0."""
        self.fg = None
        self.bg = None
        self.bold = False
        self.blink = False
        self.reverse = False

    def apply(self, params: str):
        """Applies the parameters of one SGR sequence."""
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c in (5, 6):
                self.blink = True
            elif c == 25:
                self.blink = False
            elif c == 7:
                self.reverse = True
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = c - 30
            elif 90 <= c <= 97:
                self.fg = c - 90 + 8
            elif c == 39:
                self.fg = None
            elif 40 <= c <= 47:
                self.bg = c - 40
            elif 100 <= c <= 107:
                self.bg = c - 100 + 8
            elif c == 49:
                self.bg = None
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if c == 38:
                    self.fg = codes[i + 2]
                else:
                    self.bg = codes[i + 2]
                i += 2
            elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                # The program never asks for direct colours; they match no PC colour.
                if c == 38:
                    self.fg = tuple(codes[i + 2:i + 5])
                else:
                    self.bg = tuple(codes[i + 2:i + 5])
                i += 4
            i += 1

    def cell(self, ch: str) -> Cell:
        """Returns the cell that the current state gives to the glyph `ch`."""
        fg = 7 if self.fg is None else self.fg
        bg = 0 if self.bg is None else self.bg
        bg_default = (self.fg if self.reverse else self.bg) is None
        if self.reverse:
            fg, bg = bg, fg

        # A terminal of 8 colours gets the bright foregrounds as bold ones.
        if self.bold and isinstance(fg, int) and 0 <= fg < 8:
            fg += 8

        def pc(colour):
            return PC_OF_ANSI[colour] if isinstance(colour, int) and 0 <= colour < 16 else -1

        return Cell(ch, pc(fg), pc(bg), self.blink, self.bold, fg, bg, bg_default)


class Screen:
    """The cells of a pane, rows and columns counted from 1 as the program counts them."""

    def __init__(self, rows: List[List[Cell]], width: int, height: int):
        self.rows = rows
        self.width = width
        self.height = height
        # (row, column, visible) and whether the alternate screen is on, set by Session.screen.
        self.cursor = None
        self.alternate = False

    def cell(self, row: int, col: int) -> Cell:
        """Returns the cell at row, col (1-based)."""
        return self.rows[row - 1][col - 1]

    def text(self, row: int, col: int = 1, length: Optional[int] = None) -> str:
        """Returns the glyphs of `length` cells from row, col (to the row's end by default)."""
        cells = self.rows[row - 1][col - 1:]
        if length is not None:
            cells = cells[:length]
        return "".join(c.ch for c in cells)

    def line(self, row: int) -> str:
        """Returns the whole row without its trailing blanks."""
        return self.text(row).rstrip()

    def lines(self) -> List[str]:
        """Returns every row without trailing blanks."""
        return [self.line(r) for r in range(1, self.height + 1)]

    def colours(self, row: int, col: int, length: int = 1) -> set:
        """Returns the set of (fg, bg, blink) met in `length` cells from row, col."""
        cells = self.rows[row - 1][col - 1:col - 1 + length]
        return {(c.fg, c.bg, c.blink) for c in cells}

    def find(self, text: str):
        """Returns (row, col) of the first place where `text` stands, or None."""
        for r in range(1, self.height + 1):
            i = self.text(r).find(text)
            if i >= 0:
                return r, i + 1
        return None

    def picture(self) -> "Screen":
        """Returns the program's 25 rows of 80 cells as they stand in the middle of a larger
        pane (the half cell left over above and on the left), as a screen of their own, with
        the cursor counted from the picture's corner."""
        top, left = max(0, (self.height - 25) // 2), max(0, (self.width - 80) // 2)
        picture = Screen([row[left:left + 80] for row in self.rows[top:top + 25]], 80, 25)
        if self.cursor is not None:
            picture.cursor = (self.cursor[0] - top, self.cursor[1] - left, self.cursor[2])
        picture.alternate = self.alternate
        return picture

    def joined(self) -> str:
        """Returns all rows' words joined by single spaces, for texts that may be broken."""
        return " ".join(" ".join(self.lines()).split())

    def __eq__(self, other):
        return isinstance(other, Screen) and self.rows == other.rows

    def dump(self) -> str:
        """Returns the screen as numbered text rows, for failure messages."""
        out = []
        for r in range(1, self.height + 1):
            first = self.cell(r, 1) if self.width else None
            out.append("%2d|%s|  fg/bg at col 1: %s" %
                       (r, self.text(r), (first.fg, first.bg) if first else ""))
        return "\n".join(out)


def parse_capture(data: str, width: int, height: int) -> Screen:
    """Turns the output of `capture-pane -p -e -N` into a grid of cells.

    The SGR state carries over from one line to the next, as tmux writes it; rows the capture
    leaves short are filled with light grey spaces on the default background (what tmux leaves
    out of a capture is not known to have a colour).
    """
    pen = Pen()
    rows = []
    for raw in data.split("\n")[:height]:
        cells = []
        pos = 0
        while pos < len(raw):
            if raw[pos] == "\x1b":
                m = SGR.match(raw, pos)
                if m:
                    pen.apply(m.group(1))
                    pos = m.end()
                    continue
                m = OTHER_ESCAPE.match(raw, pos)
                pos = m.end() if m else pos + 1
                continue
            cells.append(pen.cell(raw[pos]))
            pos += 1
        cells = cells[:width]
        while len(cells) < width:
            cells.append(Cell(" ", GREY, BLACK, False, False, bg_default=True))
        rows.append(cells)
    while len(rows) < height:
        rows.append([Cell(" ", GREY, BLACK, False, False, bg_default=True)] * width)
    return Screen(rows, width, height)


class Server:
    """A private tmux server: its own socket name and its own TMUX_TMPDIR."""

    def __init__(self, name: str):
        self.name = "%s-%d" % (name, os.getpid())
        self.tmpdir = tempfile.mkdtemp(prefix="annuario-tmux-")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/tmp"),
            "LANG": "C.UTF-8",
            "TMUX_TMPDIR": self.tmpdir,
        }
        self.sessions = 0
        # The server outlives its sessions until kill(), so that a session ended by one test
        # does not take down the server under the next test's new-session.
        self.config = os.path.join(self.tmpdir, "tmux.conf")
        with open(self.config, "w") as f:
            f.write("set -s exit-empty off\n")
        self.run("start-server")
        # Should this process die without ending the server (SIGKILL from a time-out), the
        # watchdog ends it within a second.
        self.run("new-session", "-d", "-s", "watchdog",
                 "while kill -0 %d 2>/dev/null; do sleep 1; done; tmux kill-server" % os.getpid())

    def run(self, *args: str, check: bool = True) -> str:
        """Runs one tmux command against this server and returns its output."""
        proc = subprocess.run(["tmux", "-L", self.name, "-f", self.config] + list(args),
                              env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, encoding="utf-8", errors="replace", timeout=30)
        if check and proc.returncode != 0:
            raise RuntimeError("tmux %s failed: %s" % (" ".join(args), proc.stderr.strip()))
        return proc.stdout

    def kill(self):
        """Ends the server with everything still running in it, and removes its folder."""
        self.run("kill-server", check=False)
        shutil.rmtree(self.tmpdir, ignore_errors=True)


_server: Optional[Server] = None


def server() -> Server:
    """Returns this process's tmux server, creating it on first use."""
    global _server
    if _server is None:
        _server = Server("annuario-e2e")
    return _server


_root: Optional[str] = None


def temp_root() -> str:
    """Returns this process's folder for the tests' temporary folders, creating it on first use."""
    global _root
    if _root is None:
        _root = tempfile.mkdtemp(prefix="annuario-e2e-")
    return _root


def kill_server():
    """Ends this process's tmux server if there is one, and removes its temporary folders."""
    global _server, _root
    if _server is not None:
        _server.kill()
        _server = None
    if _root is not None:
        shutil.rmtree(_root, ignore_errors=True)
        _root = None


# What the wrapper shell writes on the terminal once the program has ended.
END_MARK = "<<fine>>"

# The shell shares the program's process group, so a Ctrl+C or Ctrl+\ reaches it too: a trap
# (which the program does not inherit) keeps it alive to record how the program ended.
WRAPPER = """\
trap : INT QUIT
cd "$1" || exit 99
shift
"$@" 2> "$RUN/stderr.txt"
s=$?
stty -a > "$RUN/stty.txt" 2>&1
printf '%s' '<<fine>>'
echo "$s" > "$RUN/status.tmp" && mv "$RUN/status.tmp" "$RUN/status.txt"
exec sleep 600
"""


class Session:
    """One run of the program in a tmux pane, with its screen, keys and end."""

    def __init__(self, folder: str, run_dir: str, printer: Optional[str] = None,
                 width: int = 80, height: int = 25, alternate_screen: bool = True,
                 term: Optional[str] = None, args: Sequence[str] = (),
                 environment: Optional[Dict[str, Optional[str]]] = None,
                 binary: Optional[str] = None, shell: Optional[str] = None):
        """Starts `binary` (the program under test unless given) in `folder` with `args`, the
        variables of `environment` added to its own environment alone (a variable given as
        None is taken out of it), after the shell command `shell` (such as `ulimit -f 4` or
        `trap '' USR2`) where one is given."""
        self.server = server()
        self.server.sessions += 1
        self.name = "s%d" % self.server.sessions
        self.run_dir = run_dir
        self.last: Optional[Screen] = None
        wrapper = os.path.join(run_dir, "wrapper.sh")
        with open(wrapper, "w") as f:
            f.write(WRAPPER)
        program = os.path.abspath(binary or BINARY)
        env = ["-e", "LANG=C.UTF-8", "-e", "RUN=" + run_dir]
        if printer is not None:
            env += ["-e", "ANNUARIO_PRINTER=" + printer]
        # Another terminal type than the pane's own (an empty one too), the variables of
        # `environment`, and what the shell command `shell` sets up are given to the program
        # alone.
        changes = dict(environment or {})
        if term is not None:
            changes["TERM"] = term
        program_env = (["-u" + k for k, v in changes.items() if v is None] +
                       ["%s=%s" % (k, v) for k, v in changes.items() if v is not None])
        program_words = (["env"] + program_env if program_env else []) + [program] + list(args)
        if shell is not None:
            program_words = ["sh", "-c", shell + ' && exec "$@"', "sh"] + program_words
        command = " ".join(_quote(a) for a in
                           ["sh", wrapper, os.path.abspath(folder)] + program_words)
        # Without the alternate screen (as on a terminal that has none) the program's last
        # screen stays in the pane after it ends. The option is set in the same command queue,
        # before the server reads anything from the new pane.
        tail = [] if alternate_screen else [";", "set-option", "-w", "-t", self.name,
                                            "alternate-screen", "off"]
        self.server.run("new-session", "-d", "-s", self.name, "-x", str(width), "-y",
                        str(height), *env, "-c", os.path.abspath(folder), command, *tail)
        self.target = self.name + ":0.0"
        # Everything the program sends to the terminal, to count its bells.
        self.raw = os.path.join(run_dir, "terminal.raw")
        self.server.run("pipe-pane", "-t", self.target, "-o", "cat > " + _quote(self.raw))

    # Keys.

    def keys(self, *keys: str):
        """Sends tmux key names (Enter, Escape, F1, C-c, ...)."""
        self.server.run("send-keys", "-t", self.target, *keys)

    def send_bytes(self, data: bytes):
        """Sends exactly these bytes, as a terminal sends them for a key."""
        self.server.run("send-keys", "-t", self.target, "-H", *("%02x" % b for b in data))

    def type(self, text: str):
        """Types `text` literally."""
        self.server.run("send-keys", "-t", self.target, "-l", "--", text)

    def answer(self, text: str):
        """Types an answer and Enter."""
        if text:
            self.type(text)
        self.keys("Enter")

    # Screen.

    def screen(self) -> Screen:
        """Captures the pane now, with its size and cursor."""
        info = self.server.run("display-message", "-p", "-t", self.target,
                               "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} "
                               "#{cursor_flag} #{alternate_on}").split()
        width, height, x, y, shown, alternate = (int(v) for v in info)
        data = self.server.run("capture-pane", "-p", "-e", "-N", "-t", self.target)
        self.last = parse_capture(data, width, height)
        self.last.cursor = (y + 1, x + 1, shown == 1)
        self.last.alternate = alternate == 1
        return self.last

    def wait(self, predicate: Callable[[Screen], bool], what: str,
             timeout: float = DEFAULT_TIMEOUT) -> Screen:
        """Polls until `predicate` holds on two identical captures in a row; returns the screen.

        Two equal captures make sure that a screen that is still being drawn is not taken.
        """
        deadline = time.monotonic() + timeout
        previous = None
        while True:
            current = self.screen()
            if predicate(current) and previous is not None and current == previous:
                return current
            previous = current if predicate(current) else None
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; the screen:\n%s%s" %
                                     (what, current.dump(), self._ended_note()))
            time.sleep(POLL_INTERVAL)

    def wait_text(self, row: int, col: int, text: str, timeout: float = DEFAULT_TIMEOUT):
        """Waits until `text` stands at row, col."""
        return self.wait(lambda s: s.height >= row and s.text(row, col, len(text)) == text,
                         "%r at row %d, column %d" % (text, row, col), timeout)

    def wait_anywhere(self, text: str, timeout: float = DEFAULT_TIMEOUT):
        """Waits until `text` stands somewhere on the screen, possibly broken over rows."""
        return self.wait(lambda s: text in s.joined(), repr(text), timeout)

    def resize(self, width: int, height: int):
        """Gives the window a new size."""
        self.server.run("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    def bells(self) -> int:
        """Returns how many bells the program has rung so far."""
        if not os.path.exists(self.raw):
            return 0
        with open(self.raw, "rb") as f:
            return f.read().count(b"\x07")

    def wait_bells(self, count: int, timeout: float = DEFAULT_TIMEOUT):
        """Waits until the program has rung `count` bells (tones play one after the other)."""
        deadline = time.monotonic() + timeout
        while self.bells() < count:
            if time.monotonic() > deadline:
                raise AssertionError("%d bells rung, %d expected" % (self.bells(), count))
            time.sleep(POLL_INTERVAL)

    # End of the program.

    def _ended_note(self) -> str:
        path = os.path.join(self.run_dir, "status.txt")
        if os.path.exists(path):
            return "\n(the program has ended with status %s; stderr: %r)" % (
                open(path).read().strip(), self.stderr())
        return ""

    def ended(self) -> bool:
        """Tells whether the program has ended."""
        return os.path.exists(os.path.join(self.run_dir, "status.txt"))

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """Waits for the program to end and returns the status the shell saw (128+n: signal n)."""
        deadline = time.monotonic() + timeout
        path = os.path.join(self.run_dir, "status.txt")
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; the screen:\n" +
                                     self.screen().dump())
            time.sleep(POLL_INTERVAL)
        with open(path) as f:
            return int(f.read().strip())

    def stderr(self) -> str:
        """Returns what the program wrote on stderr."""
        path = os.path.join(self.run_dir, "stderr.txt")
        if not os.path.exists(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stty(self) -> str:
        """Returns `stty -a` as taken in the pane after the program ended."""
        with open(os.path.join(self.run_dir, "stty.txt")) as f:
            return f.read()

    def program_pid(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """Returns the pid of the program, the child of the pane's wrapper shell."""
        shell = int(self.server.run("display-message", "-p", "-t", self.target,
                                    "#{pane_pid}").strip())
        deadline = time.monotonic() + timeout
        while True:
            for pid in child_pids(shell):
                if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == \
                        os.path.basename(os.path.abspath(BINARY)):
                    return pid
            if time.monotonic() > deadline:
                raise AssertionError("no program process under the pane's shell %d" % shell)
            time.sleep(POLL_INTERVAL)

    def system_call(self) -> str:
        """Returns the system call the program is in, with its arguments, as
        /proc/PID/syscall shows it ("running" while it runs)."""
        with open("/proc/%d/syscall" % self.program_pid()) as f:
            return f.read().strip()

    def wait_asleep(self, other_than: Optional[str] = None,
                    timeout: float = DEFAULT_TIMEOUT) -> str:
        """Waits until the program sleeps in a system call, the same in two readings in a row,
        other than `other_than` (what `system_call` gave before) when that is given; returns
        that call."""
        deadline = time.monotonic() + timeout
        previous = None
        while True:
            current = self.system_call()
            asleep = current != "running" and current != other_than
            if asleep and current == previous:
                return current
            previous = current if asleep else None
            if time.monotonic() > deadline:
                raise AssertionError("the program did not settle in a system call (now %r)%s" %
                                     (current, self._ended_note()))
            time.sleep(POLL_INTERVAL)

    def close(self):
        """Ends the session and what runs in it."""
        self.server.run("kill-session", "-t", self.name, check=False)


def _process_stats():
    """Yields (pid, fields) for every process, the fields of /proc/PID/stat after the command
    name: the state, the parent pid, the process group, ..."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The command name in parentheses may hold spaces.
        yield int(entry), stat[stat.rfind(")") + 2:].split()


def child_pids(parent: int) -> List[int]:
    """Returns the pids whose parent is `parent`."""
    return [pid for pid, fields in _process_stats() if len(fields) > 1 and int(fields[1]) == parent]


def group_pids(group: int) -> List[int]:
    """Returns the pids of the live processes (not zombies) of process group `group`."""
    return [pid for pid, fields in _process_stats()
            if len(fields) > 2 and int(fields[2]) == group and fields[0] != "Z"]


def wait_for(predicate: Callable[[], bool], what: str, timeout: float = DEFAULT_TIMEOUT):
    """Polls until `predicate` holds; fails, saying `what` was waited for, after `timeout`."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for " + what)
        time.sleep(POLL_INTERVAL)


def _quote(arg: str) -> str:
    """Quotes one word for the shell."""
    return "'" + arg.replace("'", "'\\''") + "'"


def stty_is_sane(stty: str) -> bool:
    """Tells whether `stty -a` shows a terminal in canonical mode with echo."""
    words = set(re.split(r"[\s;]+", stty))
    return "icanon" in words and "echo" in words and "-icanon" not in words and \
        "-echo" not in words


# Under CI (CI=true) every package the tests need is installed, so a missing one is a failure.
IN_CI = os.environ.get("CI") == "true"


def missing_part(case: unittest.TestCase, reason: str):
    """Ends `case` for want of a real part (a program of a Debian package): a skip on a
    developer's machine, a failure under CI, where `.ci/run` installs every such package."""
    if IN_CI:
        case.fail("under CI: " + reason)
    case.skipTest(reason)


class E2ECase(unittest.TestCase):
    """A test with its own temporary folders and the sessions it started, ended afterwards."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix=self._testMethodName[:40] + "-", dir=temp_root())
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.runs = 0

    def folder(self, name: str) -> str:
        """Returns a new empty folder inside the test's temporary folder."""
        path = os.path.join(self.tmp, name)
        os.makedirs(path)
        return path

    def start(self, folder: str, printer: Optional[str] = None, **kwargs) -> Session:
        """Starts the program in `folder`; the printer defaults to a file outside it."""
        self.runs += 1
        run_dir = self.folder("run%d" % self.runs)
        if printer is None:
            printer = os.path.join(run_dir, "printer.out")
        session = Session(folder, run_dir, printer=printer, **kwargs)
        session.printer = printer
        self.addCleanup(session.close)
        return session

    def assert_text(self, screen: Screen, row: int, col: int, text: str,
                    fg: Optional[int] = None, bg: Optional[int] = None,
                    blink: Optional[bool] = None):
        """Asserts that `text` stands at row, col, in the given colours where they are given."""
        seen = screen.text(row, col, len(text))
        self.assertEqual(seen, text, "row %d, column %d; the screen:\n%s" %
                         (row, col, screen.dump()))
        for i in range(len(text)):
            cell = screen.cell(row, col + i)
            where = "row %d, column %d (%r)" % (row, col + i, cell.ch)
            if fg is not None:
                self.assertEqual(cell.fg, fg, "foreground at " + where)
            if bg is not None:
                self.assertEqual(cell.bg, bg, "background at " + where)
            if blink is not None:
                self.assertEqual(cell.blink, blink, "blink at " + where)

    def assert_lines(self, screen: Screen, expected: List[str], first_row: int = 1):
        """Asserts whole rows (trailing blanks ignored) from `first_row` on."""
        seen = [screen.line(r) for r in range(first_row, first_row + len(expected))]
        self.assertEqual(seen, expected, "the screen:\n" + screen.dump())

    def assert_ended_cleanly(self, session: Session, status: int = 0):
        """Asserts the exit status and a terminal given back: canonical mode with echo, the
        cursor shown, the normal screen, plain colours for what the shell writes next."""
        self.assertEqual(session.wait_exit(), status, "stderr: %r" % session.stderr())
        self.assertTrue(stty_is_sane(session.stty()), session.stty())
        screen = session.wait(lambda s: s.find(END_MARK) is not None, "the shell's mark")
        row, col = screen.find(END_MARK)
        self.assertEqual(screen.colours(row, col, len(END_MARK)), {(GREY, BLACK, False)},
                         screen.dump())
        self.assertFalse(screen.cell(row, col).bold)
        self.assertTrue(screen.cursor[2], "the cursor is shown again")
        self.assertFalse(screen.alternate, "the normal screen is back")


# The program's own texts that the flows below wait for.
TITLE_KEY_TEXT = "  PREMERE UN TASTO PER CONTINUARE   "
MAIN_PROMPT = "Indicare il numero dell'opzione scelta (1-2-3-4-5):  "
MAIN_EXIT_OPTION = "              5. USCITA              "
ACTION_PROMPT = "Indicare il numero dell'opzione scelta (1-3-4-5):  "
AREA_PROMPT = "Indicare il numero della circoscrizione scelta (1-2-3): "
REGION_PROMPT = "Codice della REGIONE da esaminare (1-16): "
DIOCESE_PROMPT = " Codice della DIOCESI (si veda nel manuale 1-226): "
NO_DATA_PROMPT = "Indicare il numero dell'opzione scelta (1-2):  "
WRONG_CODE = " CODICE SBAGLIATO : RIPETI IL NUMERO DELL'OPZIONE SCELTA ! "


def wait_title(session: Session) -> Screen:
    """Waits for the title screen; its 40 columns stand on terminal columns 21-60."""
    return session.wait(lambda s: s.text(22, 23, len(TITLE_KEY_TEXT)) == TITLE_KEY_TEXT and
                        s.text(23, 21, 1) == "╚", "the title screen")


def wait_main_menu(session: Session) -> Screen:
    """Waits for the main menu with its empty answer field."""
    return session.wait(lambda s: s.text(21, 13, len(MAIN_PROMPT) + 3) == MAIN_PROMPT + "   " and
                        s.text(18, 20, len(MAIN_EXIT_OPTION)) == MAIN_EXIT_OPTION and
                        s.text(1, 34, 8) == "MARENSIO", "the main menu")


def to_main_menu(session: Session) -> Screen:
    """Waits for the title screen, presses a key and waits for the main menu."""
    wait_title(session)
    session.keys("Space")
    return wait_main_menu(session)


def wait_action_menu(session: Session) -> Screen:
    """Waits for the table-action menu with its empty answer field."""
    return session.wait(
        lambda s: s.text(22, 13, len(ACTION_PROMPT) + 3) == ACTION_PROMPT + "   " and
        s.text(20, 23, len(MAIN_EXIT_OPTION)) == MAIN_EXIT_OPTION, "the table-action menu")


def start_national_printout(session: Session) -> None:
    """From the title screen: the national table, then 3 (print it and view it)."""
    to_main_menu(session)
    session.answer("1")
    wait_action_menu(session)
    session.answer("3")


def wait_prompt(session: Session, row: int, col: int, prompt: str, answer: str = "",
                what: str = "a prompt") -> Screen:
    """Waits for `prompt` at row, col followed by `answer` and a blank cell."""
    expected = prompt + answer + " "
    return session.wait(lambda s: s.text(row, col, len(expected)) == expected, what)
