// Usage: Terminal t; program::Services s(t, t, ...); t.Attach(s.con); (once
// Terminal::Available() and Terminal::Unusable() is empty)
//
// The terminal front end. It shows a `Console` screen on the terminal and turns the terminal's
// keys into the program's one- and two-byte keys (terminal/keys.h), and does all of it itself
// from the terminal's terminfo description, which it reads and checks once
// (terminal/terminfo_posix.h):
//   - from terminfo it takes the capabilities only: where the cursor goes (cup, cuf, cuf1, cr,
//     cud1), the colours (colors, pairs, setaf, setab), the attributes (sgr0, bold, blink,
//     rev), blanking (clear, ech, el, ed, and bce: whether erased cells take the background
//     colour), the screen and keypad modes (smcup/rmcup, smkx/rmkx, civis/cnorm), the bell,
//     and the strings of the keys; a parametrised one whose parameters are not all numbers
//     counts as missing;
//   - itself, through its `Display` (terminal/display.h), it keeps the screen the terminal
//     shows as a value, compares each new frame with it and sends only the cells that changed,
//     in one write per update, choosing each cursor move by a plain rule (no move for the next
//     cell, a few cells rewritten or `cuf` on the same row, cr and cud1 to the next row's start,
//     `cup` otherwise); the 80 columns in the middle of the terminal between black margins,
//     the 40-column title on their columns 21-60, code page 437 glyphs in UTF-8, the 16
//     colours (bright foregrounds as bold on a terminal of 8 colours, reverse and bold on one
//     without colours), blink; the notice while the terminal is smaller than 80x25;
//   - it sets the terminal modes with termios (raw input, Ctrl+C, Ctrl+\ and Ctrl+Z kept as
//     signals), reads keys with read and poll and decodes them with the tables of
//     terminal/keys.h, plays the tone queue on the bell, keeps Ctrl+C as a break request
//     (which ends the program at once while the notice is shown),
//     follows changes of size (SIGWINCH, TIOCGWINSZ) with a full redraw, also while a printout
//     runs, gives the terminal back as it was found on every way out, and after a stop takes
//     it again only in the foreground (terminal/takeover.h).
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
#include "terminal/display.h"
#include "terminal/keys.h"

namespace terminal {

using console::Cell;
using console::Console;
using console::Screen;
using console::Tone;

class Terminal : public console::KeySource, public console::ToneSink, private InputSource {
 public:
  // Whether standard input and standard output are both terminals.
  static bool Available();
  // Why the terminal that TERM names cannot be driven (unknown, unable to place the cursor,
  // or its description unreadable for want of a file descriptor), as the message for standard
  // error; empty when it can. Reads the description, which the `Terminal` then uses; sends
  // nothing to the terminal.
  static std::string Unusable();

  // Takes over the terminal: UTF-8 glyphs, terminal modes, the program's screen, the keypad's
  // application mode, the cursor hidden, signal handlers. Throws `console::ProgramEnd` with
  // status 2 and the reason when the terminal cannot be driven.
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
  // queued tones as they fall due. A terminal that has gone away ends the program as a hangup
  // does (`console::ProgramEnd` with status 129). In the background after a stop, stops the
  // program instead, until it is brought to the foreground.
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

 private:
  using Clock = std::chrono::steady_clock;

  // Reads what this front end takes from the description: the display's capabilities, and
  // the modes and bell kept here.
  DisplayStrings ReadCapabilities();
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
  DisplayStrings strings_;
  std::string smcup_, rmcup_, smkx_, rmkx_, bel_;
  std::optional<Display> display_;
  int rows_ = 25, columns_ = 80;  // the terminal's size

  std::vector<KeySequence> sequences_;
  bool keys_defined_ = false;
  std::string in_;                 // bytes read and not yet decoded
  std::size_t in_at_ = 0;          // the first of them
  std::optional<Input> put_back_;  // an input read ahead and given back

  std::deque<double> tones_;  // lengths of the tones waiting to ring, in seconds
  Clock::time_point playing_until_{};
};

}  // namespace terminal
