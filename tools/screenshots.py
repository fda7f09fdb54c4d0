#!/usr/bin/env python3
"""Makes the screenshots of the README from the real program.

The program runs on the sample yearbook in data/ inside a private tmux server of 80x25 cells.
The script walks it through the title screen, the main menu, the national table and its text
page; at each stop it reads the screen with `tmux capture-pane -e` (the characters with their
SGR colour codes), reads it into cells with the end-to-end tests' parser (tests/e2e/harness.py),
turns the terminal colours back into the colours of the PC text palette and draws the 80x25
cells into a PNG with a monospace font that has the box-drawing glyphs.

Files written (into doc/screenshots/ unless --out says otherwise):
  title.png   the title screen, the 40-column box centred on terminal columns 21-60
  menu.png    the main menu, the cursor waiting at the prompt
  table.png   the first page of the national table (N061)
  text.png    the page of the national table's text (NT061)

Needs tmux, Pillow (Debian: python3-pil) and DejaVu Sans Mono (fonts-dejavu-core); the program
must be built first (`make build`). Nothing of this is needed to build or test the program.

Usage: tools/screenshots.py [--binary build/annuario] [--data data] [--out doc/screenshots]
                            [--font FILE] [--size 20]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402  (the parser of `capture-pane -e` and the viewer's borders)

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
COLUMNS, ROWS = 80, 25

# The 16 colours of the PC text palette, by PC colour number.
PC_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def load_pillow():
    """Imports Pillow, running the script again with the system Python when only it has it."""
    try:
        from PIL import Image, ImageDraw, ImageFont  # noqa: F401
        return Image, ImageDraw, ImageFont
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
            if not os.environ.get("SCREENSHOTS_REEXEC"):
                os.environ["SCREENSHOTS_REEXEC"] = "1"
                os.execv(system, [system] + sys.argv)
        sys.exit("screenshots: Pillow is missing (Debian package python3-pil)")


def xterm_rgb(colour):
    """Returns the RGB of a terminal colour (a 256-colour index, the first 16 taken as PC
    colours, or an (r, g, b) triple as it is)."""
    if isinstance(colour, tuple):
        return colour
    index = colour
    if index < 16:
        return PC_PALETTE[harness.PC_OF_ANSI[index]]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[index // 36], steps[(index // 6) % 6], steps[index % 6])
    grey = 8 + 10 * (index - 232)
    return (grey, grey, grey)


def is_line_glyph(ch):
    """Whether the character is a box-drawing line or a solid block (shades excluded)."""
    code = ord(ch)
    shades = (0x2591, 0x2592, 0x2593)
    return 0x2500 <= code <= 0x257F or (0x2580 <= code <= 0x259F and code not in shades)


class Session:
    """The program running in a private tmux server of COLUMNS x ROWS cells."""

    def __init__(self, binary, data_dir, printer):
        self.dir = tempfile.mkdtemp(prefix="annuario-shots-")
        self.socket = os.path.join(self.dir, "tmux")
        env = os.environ.copy()
        env["LC_ALL"] = "C.UTF-8"
        self.env = env
        term = next((t for t in ("tmux-256color", "screen-256color", "xterm-256color")
                     if subprocess.run(["infocmp", t], capture_output=True).returncode == 0),
                    None)
        command = "env ANNUARIO_PRINTER='%s' %s'%s'; echo; echo \"[annuario ended: $?]\"; " \
                  "sleep 60" % (printer, "TERM=%s " % term if term else "", binary)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "shots", "-x", str(COLUMNS),
                  "-y", str(ROWS), "-c", data_dir, command)
        self.tmux("set-option", "-g", "status", "off")
        size = self.tmux("display-message", "-p", "-t", "shots", "#{pane_width}x#{pane_height}")
        if size.strip() != "%dx%d" % (COLUMNS, ROWS):
            raise RuntimeError("the tmux pane is %s, not %dx%d" % (size.strip(), COLUMNS, ROWS))

    def tmux(self, *args):
        """Runs one tmux command on the private server and returns its output."""
        result = subprocess.run(["tmux", "-S", self.socket] + list(args), env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def send(self, *keys):
        """Types keys into the program (tmux key names such as Enter)."""
        self.tmux("send-keys", "-t", "shots", *keys)

    def rows(self):
        """Returns the screen as ROWS plain text rows."""
        rows = self.tmux("capture-pane", "-p", "-N", "-t", "shots").split("\n")
        return (rows + [""] * ROWS)[:ROWS]

    def snapshot(self):
        """Returns the screen with its colours, and the cursor (column, row) or None."""
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "shots")
        x, y, shown = self.tmux("display-message", "-p", "-t", "shots",
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return text, ((int(x), int(y)) if shown == "1" else None)

    def settle(self, previous, check, what, timeout=10.0):
        """Waits until the screen differs from `previous`, stays still and passes `check`."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            time.sleep(0.15)
            now = self.snapshot()
            if now[0] != previous[0] and now == last and check(self.rows()):
                return now
            last = now
        raise RuntimeError("the %s did not appear; the screen shows:\n%s"
                           % (what, "\n".join(self.rows())))

    def close(self):
        """Stops the private tmux server and removes its folder."""
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


class Renderer:
    """Draws 80x25 cells into a PNG, one glyph per cell, clipped to the cell."""

    def __init__(self, font_file, size):
        self.Image, self.ImageDraw, ImageFont = load_pillow()
        self.font = ImageFont.truetype(font_file, size)
        ascent, descent = self.font.getmetrics()
        self.width = round(self.font.getlength("M"))
        self.height = ascent + descent
        self.cache = {}

    def cell(self, ch, fg, bg):
        """Returns the image of one cell."""
        key = (ch, fg, bg)
        if key not in self.cache:
            image = self.Image.new("RGB", (self.width, self.height), bg)
            if ch != " ":
                mask = self.Image.new("L", (self.width, self.height), 0)
                self.ImageDraw.Draw(mask).text((0, 0), ch, font=self.font, fill=255)
                if is_line_glyph(ch):
                    mask = self.fill_edges(mask)
                image.paste(self.Image.new("RGB", image.size, fg), (0, 0), mask)
            self.cache[key] = image
        return self.cache[key]

    def fill_edges(self, mask):
        """Carries the strokes of a line or block glyph out to the edges of its cell."""
        # The font's box-drawing glyphs end a fraction of a pixel short of the cell, which shows
        # as notches where two cells meet: the outermost rows and columns take the coverage of
        # their neighbours inside.
        w, h = mask.size
        px = mask.load()
        for x in range(w):
            px[x, 0] = max(px[x, 0], px[x, 1])
            px[x, h - 1] = max(px[x, h - 1], px[x, h - 2])
        for y in range(h):
            px[0, y] = max(px[0, y], px[1, y])
            px[w - 1, y] = max(px[w - 1, y], px[w - 2, y])
        return mask

    def save(self, snapshot, path):
        """Draws the snapshot (with a PC underline cursor where the cursor stands) as PNG."""
        text, cursor = snapshot
        grid = [[(cell.ch, xterm_rgb(cell.fg_term), xterm_rgb(cell.bg_term)) for cell in row]
                for row in harness.parse_capture(text, COLUMNS, ROWS).rows]
        image = self.Image.new("RGB", (COLUMNS * self.width, ROWS * self.height))
        for r, row in enumerate(grid):
            for c, (ch, fg, bg) in enumerate(row):
                image.paste(self.cell(ch, fg, bg), (c * self.width, r * self.height))
        if cursor is not None and cursor[0] < COLUMNS and cursor[1] < ROWS:
            c, r = cursor
            fg = grid[r][c][1]
            line = max(2, self.height // 10)
            top = (r + 1) * self.height - line - max(1, self.height // 12)
            self.ImageDraw.Draw(image).rectangle(
                [c * self.width, top, (c + 1) * self.width - 1, top + line - 1], fill=fg)
        image.save(path, optimize=True)
        print("wrote", os.path.relpath(path))


def main():
    """Runs the program through its screens and writes the PNGs."""
    parser = argparse.ArgumentParser(description="Makes the README screenshots of annuario.")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "annuario"))
    parser.add_argument("--data", default=os.path.join(ROOT, "data"))
    parser.add_argument("--out", default=os.path.join(ROOT, "doc", "screenshots"))
    parser.add_argument("--font", default=DEFAULT_FONT)
    parser.add_argument("--size", type=int, default=20, help="font size in pixels")
    args = parser.parse_args()

    renderer = Renderer(args.font, args.size)
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("screenshots: %s not found; run `make build` first" % binary)
    if shutil.which("tmux") is None:
        sys.exit("screenshots: tmux is missing")
    os.makedirs(args.out, exist_ok=True)

    session = Session(binary, os.path.abspath(args.data), os.devnull)
    try:
        blank = ("", None)
        title = session.settle(
            blank, lambda rows: "PREMERE UN TASTO PER CONTINUARE" in rows[21], "title screen")
        renderer.save(title, os.path.join(args.out, "title.png"))

        session.send("x")
        menu = session.settle(
            title, lambda rows: "(1-2-3-4-5):" in rows[20] and "5. USCITA" in rows[17],
            "main menu")
        renderer.save(menu, os.path.join(args.out, "menu.png"))

        session.send("1", "Enter")
        scope = session.settle(menu, lambda rows: "(1-3-4-5):" in rows[21], "table-action menu")

        session.send("1", "Enter")
        first = session.settle(scope, lambda rows: rows[23].startswith(harness.WIDE_BOTTOM),
                               "first table page")
        renderer.save(first, os.path.join(args.out, "table.png"))

        # Second page, middle view, last page, then the text page.
        pages = [
            ("second table page", lambda rows: rows[1].startswith(harness.NARROW_TOP)),
            ("middle view", lambda rows: rows[22].startswith(harness.NARROW_BOTTOM)),
            ("last table page", lambda rows: rows[1].startswith(harness.NARROW_TOP)),
            ("text page", lambda rows: not any(r.strip() for r in rows[12:])
             and not any("┌" in r or "└" in r for r in rows)),
        ]
        shot = first
        for what, check in pages:
            session.send("x")
            shot = session.settle(shot, check, what)
        renderer.save(shot, os.path.join(args.out, "text.png"))

        session.send("x")
        session.settle(shot, lambda rows: "(1-2-3-4-5):" in rows[20], "main menu")
        session.send("5", "Enter")
    finally:
        session.close()


if __name__ == "__main__":
    main()
