// Usage: Terminal t; program::Services s(t, t, t, ...); t.Attach(s.con); (once
// Terminal::Available() and Terminal::Unusable() is empty); `Terminal::Ended`, thrown by
// `Exit`, is caught where the program ends, once the `Terminal` is gone.
//
// The terminal front end. It shows a `Console` screen on the terminal and turns the terminal's
// keys into the program's one- and two-byte keys (terminal/keys.h), and does all of it itself
// from the terminal's terminfo description, which it reads once:
//   - from terminfo it takes the capabilities only: where the cursor goes (cup, cuf, cuf1, cr,
//     cud1), the colours (colors, pairs, setaf, setab), the attributes (sgr0, bold, blink,
//     rev), blanking (clear, ech, el, and bce: whether blanks take the background colour),
//     the screen and keypad modes (smcup/rmcup, smkx/rmkx, civis/cnorm), the bell, and the
//     strings of the keys;
//   - itself it keeps the screen the terminal shows as a value, compares each new frame with
//     it and sends only the cells that changed, in one write per update, choosing each cursor
//     move by a plain rule (no move for the next cell, a few cells rewritten or `cuf` on the
//     same row, `cup` otherwise); the 80 columns from the top-left corner, the 40-column title
//     on terminal columns 21-60 between black margins, code page 437 glyphs in UTF-8, the 16
//     colours (bright foregrounds as bold on a terminal of 8 colours, reverse and bold on one
//     without colours), blink; the notice while the terminal is smaller than 80x25;
//   - it sets the terminal modes with termios (raw input, Ctrl+C, Ctrl+\ and Ctrl+Z kept as
//     signals), reads keys with read and poll and decodes them with its own table, plays the
//     tone queue on the bell, keeps Ctrl+C as a break request, follows changes of size
//     (SIGWINCH, TIOCGWINSZ) with a full redraw, also while a printout runs, and gives the
//     terminal back as it was found on every way out (terminal/signals.h).
// One `Terminal` at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/devices.h"
#include "console/screen.h"
#include "terminal/keys.h"

namespace terminal {

using console::Cell;
using console::Console;
using console::Screen;
using console::Tone;

class Terminal : public console::KeySource,
                 public console::ToneSink,
                 public console::Host,
                 private InputSource {
 public:
  // The end of the program, thrown by `Exit`: the exit status, and what to write on standard
  // error once the terminal is given back.
  struct Ended {
    int status;
    std::string note;
  };

  // Whether standard input and standard output are both terminals.
  static bool Available();
  // Why the terminal that TERM names cannot be driven (unknown, unable to place the cursor,
  // or its description unreadable for want of a file descriptor), as the message for standard
  // error; empty when it can. Reads the description, which the `Terminal` then uses; sends
  // nothing to the terminal.
  static std::string Unusable();

  // Takes over the terminal: UTF-8 glyphs, terminal modes, the program's screen, the keypad's
  // application mode, the cursor hidden, signal handlers.
  Terminal();
  // Gives the terminal back.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sets the console whose screen and cursor `Present` shows.
  void Attach(const Console& console);
  // Brings the terminal up to date with the console's screen and cursor, sending only what
  // changed, in one write; shows the size notice instead while the terminal is smaller than
  // 80x25.
  void Present();

  // Takes the first waiting key in the program's form, or "" when none is waiting.
  std::string Poll() override;
  // Shows the screen, then sleeps until input is readable or a signal comes in, ringing the
  // queued tones as they fall due.
  void Wait() override;
  // Whether Ctrl+C (SIGINT) came in since the last call; clears it. Redraws the screen first
  // when the terminal changed size or came back from Ctrl+Z meanwhile: the printout asks
  // before every line and while a printer makes it wait.
  bool TakeBreak() override;
  // Drops every key typed and not yet taken.
  void Flush() override;

  // Rings the bell for `next` now, or after the tones before it have played out.
  void Queue(const Tone& next) override;
  // How many tones are queued or still playing.
  std::size_t Pending() override;
  // Sleeps until the tone now playing has played out, ringing the next one.
  void WaitOne() override;

  // Shows the last screen (a fatal report included) and throws `Ended` with `status` and
  // `note`: the terminal is given back as the `Terminal` goes.
  [[noreturn]] void Exit(int status, const std::string& note) override;

 private:
  using Clock = std::chrono::steady_clock;

  // How an attribute byte is shown: terminal colours (-1: none set), bold, blink, reverse, and
  // whether its glyphs cannot be seen (drawn as spaces).
  struct Style {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool blank = false;
  };
  // A string of the description, without its padding marks; empty when it has none.
  struct Capabilities {
    std::string cup, cuf, cuf1, cr, cud1, clear, ech, el, ed, sgr0, bold, blink, rev, smcup, rmcup,
        smkx, rmkx, civis, cnorm, bel;
    bool bce = false;       // blanks take the background colour
    bool last_cell = true;  // the bottom-right cell can be written without a scroll
    std::string setaf[16];  // by terminal colour
    std::string setab[8];
  };

  // Reads what this front end takes from the description, and works out the styles.
  void ReadCapabilities();
  // The leave string for the present size: the cursor to the bottom row, attributes reset,
  // the cursor shown, the keypad and the screen given back.
  std::string LeaveString() const;
  // Makes the table of key sequences from the description's key capabilities and the keypad's
  // application-mode sequences (terminal/keys.h); done once the first screen is shown, or at
  // the first key.
  void DefineKeys();
  // Takes the events the signal handlers recorded: a new size, a return from Ctrl+Z.
  void TakeScreenEvents();
  // The terminal's size now.
  void ReadSize();

  // Output, gathered in `out_` and sent by `Send`.
  void Send();
  void Put(std::string_view bytes);
  void PutGlyph(const Cell& cell);  // its glyph in UTF-8, or a space where it cannot be seen
  // `form` formatted for `count` (cuf, ech), and cup for a cell of the 80x25 screen (rows and
  // columns from 1): each formatted the first time it is sent, then kept in `cache`, `cup_`.
  const std::string& Counted(std::vector<std::string>& cache, const std::string& form, int count);
  const std::string& CursorTo(int row, int col);
  void MoveTo(int row, int col);  // physical row and column, from 1
  void SetPen(std::uint8_t attr);
  void ResetPen();
  void ClearAll();
  void DrawFrame();
  // Whether `cell` can be made by erasing: a blank whose style is only colours, on a terminal
  // whose blanks take the background colour.
  bool Erasable(const Cell& cell) const;
  // Where the run of one erasable blank that ends the frame begins (row * 80 + column, from
  // 0); 2000 when there is none or nothing to erase it with.
  int BlankTail() const;
  // Sends the changed cells of frame row `row` (from 0); false once it has erased from a
  // cell at or after `tail` to the end of the screen.
  bool DrawRow(int row, int tail);
  void ShowSizeNotice();
  void PlaceCursor(int offset);
  void RingDue();
  void Ring(double seconds);

  // Input.
  // Reads what has arrived into `in_`, waiting `wait_ms` for it (0: not at all); false when
  // the terminal is gone.
  bool Fill(int wait_ms);
  // The next input if it has arrived, with a short wait when only its beginning has.
  std::optional<Input> Next() override;
  void PutBack(const Input& input) override;
  // Ends the program as a hangup does, for a terminal that is gone.
  [[noreturn]] void Gone();

  const Console* console_ = nullptr;
  Capabilities caps_;
  Style styles_[256];
  struct Glyph {
    char bytes[4];
    std::uint8_t size;
  };
  Glyph glyphs_[256];                         // UTF-8 of each character byte
  std::vector<std::string> cup_, cuf_, ech_;  // formatted moves and erasures, as first sent

  // What the terminal shows: 25 rows of 80 cells from the top-left corner.
  Cell shown_[console::kRows][console::kMaxColumns];
  Cell frame_[console::kRows][console::kMaxColumns];
  bool all_ = true;               // the terminal shows nothing known: every cell is to be sent
  bool full_redraw_ = true;       // clear and draw everything at the next `Present`
  int rows_ = 25, columns_ = 80;  // the terminal's size
  int notice_width_ = 0;          // the size the notice shows, 0 when it is not shown
  int notice_height_ = 0;
  char out_[64 * 1024];
  std::size_t out_size_ = 0;
  int at_row_ = 0, at_col_ = 0;  // where the cursor is, 0 when not known
  int pen_ = -1;                 // the attribute byte the terminal writes in, -1 after sgr0
  bool cursor_shown_ = false;

  std::vector<KeySequence> sequences_;
  bool keys_defined_ = false;
  std::string in_;                 // bytes read and not yet decoded
  std::size_t in_at_ = 0;          // the first of them
  std::optional<Input> put_back_;  // an input read ahead and given back

  std::deque<double> tones_;  // lengths of the tones waiting to ring, in seconds
  Clock::time_point playing_until_{};
};

}  // namespace terminal
