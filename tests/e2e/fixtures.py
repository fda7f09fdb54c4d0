"""Small yearbooks for the end-to-end tests, written into a test's own folder.

Data:
  A yearbook folder holds the diocese register ANAG06 (226 records "region,institutes,status"
  with CR LF) and any table data files and table text files a test asks for, all in code page
  437 with CR LF line ends.
  Table lines are recognisable by their place: `table_lines(name, n)` gives n lines of 79
  characters, line k reading "│ <name> riga <k> ......│", so that a test can tell from the
  screen which line of which file stands on a row.
  FIFOs stand in for files and printers that misbehave: one whose pipe is full and never read
  (`stalled_fifo`), one whose writer never writes (`silent_fifo`), and one read slowly by a
  thread of the test (`SlowFifoReader`).
"""

import fcntl
import hashlib
import os
import threading
import time
from typing import Dict, Iterable, List, Optional

DIOCESES = 226


def table_line(name: str, k: int, width: int = 79) -> str:
    """Returns line k of the invented table `name`, `width` characters long."""
    if width < 20:
        return ("%s%d" % (name, k)).ljust(width, "-")[:width]
    return "│" + (" %s riga %03d " % (name, k)).ljust(width - 2, ".") + "│"


def table_lines(name: str, count: int, width: int = 79) -> List[str]:
    """Returns lines 1 to `count` of the invented table `name`."""
    return [table_line(name, k, width) for k in range(1, count + 1)]


def text_lines(name: str, count: int) -> List[str]:
    """Returns `count` lines of the invented text of table `name`."""
    return ["Nota %s numero %d" % (name, i) for i in range(1, count + 1)]


def write_lines(path: str, lines: Iterable[str]):
    """Writes text lines in code page 437, each ended by CR LF."""
    with open(path, "wb") as f:
        for line in lines:
            f.write(line.encode("cp437") + b"\r\n")


def write_register(folder: str, statuses: Optional[Dict[int, int]] = None,
                   records: int = DIOCESES):
    """Writes ANAG06 with status 1 for every diocese but those in `statuses`."""
    statuses = statuses or {}
    lines = ["%d,%d,%d" % (1 + code % 16, 10 + code, statuses.get(code, 1))
             for code in range(1, records + 1)]
    write_lines(os.path.join(folder, "ANAG06"), lines)


def write_table(folder: str, data_name: str, text_name: Optional[str], lines: List[str],
                texts: Optional[List[str]] = None):
    """Writes a table data file and, unless `text_name` is None, its text file."""
    write_lines(os.path.join(folder, data_name), lines)
    if text_name is not None:
        write_lines(os.path.join(folder, text_name), texts if texts is not None else [])


def yearbook(folder: str, statuses: Optional[Dict[int, int]] = None,
             national: int = 83, areas: int = 84, regions=(1,), dioceses=(1,),
             short_dioceses=()) -> str:
    """Writes a small yearbook: the register, the national table, the three area tables, the
    listed region tables and the listed diocese tables, each with a text of 3 lines.

    Short dioceses get status 2 in the register and a table of 20 lines.
    """
    statuses = dict(statuses or {})
    for code in short_dioceses:
        statuses[code] = 2
    write_register(folder, statuses)
    if national:
        write_table(folder, "N061", "NT061", table_lines("N061", national),
                    text_lines("NT061", 3))
    for area in (2, 3, 4):
        if areas:
            write_table(folder, "N06%d" % area, "NT06%d" % area,
                        table_lines("N06%d" % area, areas), text_lines("NT06%d" % area, 3))
    for code in regions:
        write_table(folder, "R06%d" % code, "RT06%d" % code, table_lines("R06%d" % code, 83),
                    text_lines("RT06%d" % code, 3))
    for code in dioceses:
        write_table(folder, "D06%d" % code, "DT06%d" % code, table_lines("D06%d" % code, 84),
                    text_lines("DT06%d" % code, 3))
    for code in short_dioceses:
        write_table(folder, "D06%d" % code, "DT06%d" % code, table_lines("D06%d" % code, 20),
                    text_lines("DT06%d" % code, 3))
    return folder


def snapshot(folder: str) -> Dict[str, str]:
    """Returns every entry below `folder` with the SHA-256 of its content (or "dir")."""
    result = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            result[os.path.relpath(os.path.join(root, d), folder)] = "dir"
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                result[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return result


def stalled_fifo(path: str) -> int:
    """Makes a FIFO at `path` whose pipe is full and whose one reader never reads.

    Returns the reader's descriptor, which the caller closes when done; a writer that opens
    the FIFO then finds no room for a single byte.
    """
    os.mkfifo(path)
    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    writer = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
    try:
        while True:
            os.write(writer, b"x" * 65536)
    except BlockingIOError:
        pass
    finally:
        os.close(writer)
    return reader


def silent_fifo(path: str) -> int:
    """Makes a FIFO at `path` with a writer that never writes.

    Returns the writer's descriptor, opened for reading and writing so that the open needs no
    reader; the caller closes it when done. A reader of the FIFO waits for data that never come.
    """
    os.mkfifo(path)
    return os.open(path, os.O_RDWR)


class SlowFifoReader:
    """A FIFO at `path` on a pipe of 4 KiB whose reader, a thread of the test process, takes at
    most `rate` bytes once a second: a printer that keeps taking bytes, slowly.

    `received` holds what it has read; `close` stops it, reads what is left in the pipe and
    returns everything the FIFO was given.
    """

    PIPE_SIZE = 4096
    F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)

    def __init__(self, path: str, rate: int = 1024):
        self.path = path
        self.rate = rate
        self.received = bytearray()
        os.mkfifo(path)
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(self.fd, self.F_SETPIPE_SZ, self.PIPE_SIZE)
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while not self.stop.wait(1.0):
            try:
                data = os.read(self.fd, self.rate)
            except BlockingIOError:
                continue
            with self.lock:
                self.received += data

    def wait_received(self, count: int, timeout: float = 10.0):
        """Waits until the reader has taken at least `count` bytes."""
        deadline = time.monotonic() + timeout
        while True:
            with self.lock:
                if len(self.received) >= count:
                    return
            if time.monotonic() > deadline:
                raise AssertionError("the slow printer got %d bytes, not %d" %
                                     (len(self.received), count))
            time.sleep(0.02)

    def close(self) -> bytes:
        """Stops the reader and returns every byte the FIFO was given."""
        if self.fd < 0:
            return bytes(self.received)
        self.stop.set()
        self.thread.join()
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            if not data:
                break
            self.received += data
        os.close(self.fd)
        self.fd = -1
        return bytes(self.received)
