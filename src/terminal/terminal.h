// Usage: Terminal t; program::Services s(t, t, ...); t.Attach(s.con); (once
// Terminal::Available() and Terminal::Unusable() is empty)
//
// The ncurses front end: shows a `Console` screen on the terminal (80 columns from the top-left
// corner, 40 columns on terminal columns 21-60, code page 437 glyphs, the 16 colours and blink),
// turns the terminal's keys into the program's one- and two-byte keys (terminal/keys.h), plays
// the tone queue on the terminal bell, keeps Ctrl+C as a break request, and gives the terminal
// back as it was found on every way out (its destructor at the end, signals that end the
// process, crashes).
// One `Terminal` at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "console/console.h"
#include "console/devices.h"
#include "console/screen.h"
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
  // Why the terminal that TERM names cannot be driven (unknown, or unable to place the
  // cursor), as the message for standard error; empty when it can. Sends nothing to it.
  static std::string Unusable();

  // Takes over the terminal: UTF-8 locale, curses screen, colours, key modes, signal handlers.
  // Throws `console::ProgramEnd` with status 2 and the reason when curses cannot start on the
  // terminal, std::bad_alloc when it cannot for want of memory.
  Terminal();
  // Gives the terminal back.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sets the console whose screen and cursor `Present` shows.
  void Attach(const Console& console);
  // Brings the terminal up to date with the console's screen and cursor, sending only what
  // changed; shows the size notice instead while the terminal is smaller than 80x25.
  void Present();

  // Takes the first waiting key in the program's form, or "" when none is waiting.
  std::string Poll() override;
  // Shows the screen, then sleeps until input is readable or a signal comes in, ringing the
  // queued tones as they fall due. A terminal that has gone away ends the program as a hangup
  // does (`console::ProgramEnd` with status 129).
  void Wait() override;
  // Whether Ctrl+C (SIGINT) came in since the last call; clears it.
  bool TakeBreak() override;
  // Drops every key typed and not yet taken.
  void Flush() override;

  // Rings the bell for `tone` now, or after the tones before it have played out.
  void Queue(const Tone& tone) override;
  // How many tones are queued or still playing.
  std::size_t Pending() override;
  // Sleeps until the tone now playing has played out, ringing the next one.
  void WaitOne() override;

  // The one way the terminal is given back: leaves curses mode and restores the terminal
  // settings found at start. Does nothing the second time, or before a `Terminal` exists.
  static void Restore();

 private:
  using Clock = std::chrono::steady_clock;

  // Works out the colour pair and attributes of each attribute byte for the colours the
  // terminal has; the pairs are defined with curses as they are first drawn (each definition
  // makes curses look over the whole screen, and a screen uses a few of the 128).
  void SetUpColours();
  // The colour pair of attribute byte `attr`, defined first if it is not yet.
  short PairOf(std::uint8_t attr);
  // Gives the keypad's application-mode sequences their own codes and learns the codes that
  // curses gives the keys of the terminal description; done before the first key is read,
  // once the first screen is shown unless a key is waiting before.
  void DefineKeys();
  // The next input the terminal has, handling a change of size on the way; nothing when none
  // is waiting.
  std::optional<Input> Next() override;
  // Makes `input` the next one.
  void PutBack(const Input& input) override;
  // Draws columns `first`-`last` of row `row` of the console's screen, `offset` columns in.
  void DrawRun(int row, int first, int last, int offset);
  void ShowSizeNotice(int width, int height);
  void PlaceCursor(int offset);
  void RingDue();
  void Ring(double seconds);

  const Console* console_ = nullptr;
  Screen last_;              // the screen as last presented
  bool full_redraw_ = true;  // the terminal no longer shows `last_`
  int notice_width_ = 0;     // the size the notice shows, 0 when it is not shown
  int notice_height_ = 0;
  bool cursor_shown_ = false;
  short pairs_[256] = {};                 // colour pair per attribute byte
  short foreground_[256] = {};            // its foreground, a curses colour
  short background_[256] = {};            // its background, a curses colour
  bool pair_defined_[130] = {};           // pairs already defined with curses
  unsigned attrs_[256] = {};              // curses attributes per attribute byte
  bool blank_[256] = {};                  // attribute bytes whose glyphs cannot be seen
  std::unordered_map<int, Input> named_;  // curses key codes of the named keys
  bool keys_defined_ = false;             // whether `DefineKeys` has run
  std::optional<Input> put_back_;         // an input read ahead and given back
  std::deque<double> tones_;              // lengths of the tones waiting to ring, in seconds
  Clock::time_point playing_until_{};
};

}  // namespace terminal
