// Usage: WindowsConsole c; program::Services s(c, c, files, ...); c.Attach(s.con); (once
// WindowsConsole::Available()); the console is given back as the `WindowsConsole` goes.
//
// The Windows console front end: shows a `Console` screen in the console window, from the one
// frame of its display (terminal/display.h), in one of two ways: where the console interprets
// virtual-terminal sequences (it answers the cursor-position question, terminal/console_choice.h),
// through them in short pieces on the alternate screen buffer, in UTF-8; elsewhere (Windows
// before 10, the legacy console, Wine's window console) as the console's own cells, the changed
// rows of a screen buffer of its own, with the 16 colours and blink shown as the bright
// background; ANNUARIO_CONSOLE=sequenze|celle forces either. It turns the console's key records
// into the program's one- and two-byte keys (terminal/console_keys.h); plays the tone queue with
// Beep; takes Ctrl+C and Ctrl+Break as the break request; redraws when the window changes size, and
// shows the size notice while it is smaller than 80x25; and gives the console back (its modes, code
// pages, cursor and title) on every way out: the end of the program, a crash, and the closing of
// its window, a logoff or a shutdown, which end the program; Ctrl+C while the size notice is shown
// ends it too. One `WindowsConsole` at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/devices.h"
#include "terminal/console_choice.h"
#include "terminal/console_keys.h"
#include "terminal/display.h"

namespace terminal {

class WindowsConsole : public console::KeySource, public console::ToneSink {
 public:
  // Whether standard input and standard output are both the console.
  static bool Available();

  // Takes over the console: its modes, the UTF-8 output code page, the alternate screen or a
  // screen buffer of its own, the title, the Ctrl+C handler.
  WindowsConsole();
  // Gives the console back.
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Sets the console whose screen and cursor `Present` shows.
  void Attach(const console::Console& console);
  // Brings the window up to date with the console's screen and cursor, sending only what
  // changed; shows the size notice instead while the window is smaller than 80x25.
  void Present();

  // Takes the first waiting key in the program's form, or "" when none is waiting.
  std::string Poll() override;
  // Shows the screen, then sleeps until input arrives or Ctrl+C is pressed.
  void Wait() override;
  // Whether Ctrl+C or Ctrl+Break came in since the last call; clears it.
  bool TakeBreak() override;
  // Drops every key typed and not yet taken.
  void Flush() override;

  // Puts a tone at the end of the queue, which plays while the program goes on.
  void Queue(const console::Tone& tone) override;
  // How many tones are queued or still playing.
  std::size_t Pending() override;
  // Sleeps until the tone now playing has played out.
  void WaitOne() override;

  // The one way the console is given back; does nothing the second time.
  static void Restore();

 private:
  // Reads the input records that are waiting, turning keys into `keys_` and size changes into
  // a redraw.
  void ReadInput();
  // Turns `record` into keys.
  void TakeKey(const ConsoleKeyRecord& record);
  // Asks the console where its cursor is; whether it answered in time.
  bool AskPosition();
  // With cells: after a new window size `width` x `height`, the picture placed where the
  // display centres it and the rest of the screen buffer made black.
  void PlaceCells(int width, int height);
  // Writes `text` (UTF-8) to the console.
  static void Write(std::string_view text);
  // Puts the console's own cursor at the start of `row` (from 1), where a piece is written.
  static void StartOfRow(int row);
  void PlayTones();

  const console::Console* console_ = nullptr;
  ConsoleOutput output_ = ConsoleOutput::kSequences;
  std::optional<Display> display_;
  PositionReportFilter filter_;             // takes the answer to `AskPosition` out of the keys
  unsigned long long asked_at_ = 0;         // when it asked (GetTickCount64), 0 once given up
  int cells_width_ = console::kMaxColumns;  // the window size the cells were placed for
  int cells_height_ = console::kRows;
  bool console_cursor_shown_ = true;  // the visibility last given to the console's own cursor
  ConsoleKeyReader reader_;
  std::deque<std::string> keys_;  // keys read and not yet taken

  std::mutex tone_mutex_;
  std::condition_variable tone_changed_;
  std::deque<console::Tone> tones_;  // waiting to play
  bool tone_playing_ = false;
  bool stopping_ = false;
  std::thread tone_player_;
};

// Keeps a message on screen until a key is pressed, when the program has a console window of
// its own (Windows opened one for it: a double-click) and its standard error is that console,
// so that the window does not vanish with the message. Does nothing in a console that other
// programs share (a command prompt).
void KeepMessageOnScreen();

}  // namespace terminal
