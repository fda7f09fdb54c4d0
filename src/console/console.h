// The console model: the screen, the cursor, the current attribute, the break request, and the
// keyboard and tone generator behind the `KeySource` and `ToneSink`. It does no input or output
// of its own; a front end shows `screen()` and feeds the keys. `EndProgram` ends the program by
// throwing `ProgramEnd`, which is caught once, by `program::RunToEnd`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"
#include "console/trap.h"

namespace console {

// The end of the program on its way out: thrown by `EndProgram` (the end option, the fatal
// report) and for a break request, caught once. What the end must still do (send out what the
// printer holds, close the files, give the terminal back) is done by the destructors of the
// services it unwinds, in the reverse order of their construction. `note`, when not empty, goes
// on standard error once the terminal has been given back.
struct ProgramEnd {
  int status = 0;
  std::string note;
};

class Console {
 public:
  Console(KeySource& keys, ToneSink& tones);

  // What the front end shows.
  const Screen& screen() const { return screen_; }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return col_; }
  bool CursorVisible() const { return cursor_visible_; }
  std::uint8_t Attribute() const { return attr_; }

  // Makes sure the text screen is shown at the current width; nothing visible changes. Kept
  // because the screens' step lists begin with it.
  void SelectTextMode(int colour_switch = 0, int active_page = 0);
  // Switches to `w` (40 or 80) columns, clearing to 7 on 0; nothing when already `w` wide.
  void SetWidth(int w);
  // Fills rows 1-25 with spaces in the current attribute; the cursor goes home.
  void ClearScreen();
  // Changes the foreground (16-31 blink) and, when given, the background (8-15 act as 0-7).
  void SetColour(int fg, int bg = -1);
  // Hides the function-key line. This program never shows it, so row 25 is always free and
  // nothing changes; kept because the title screen's step list begins with it.
  void HideKeyLine() {}
  // Puts the cursor at `row` (1-25), `col` (1-width).
  void MoveCursor(int row, int col);
  // Prints `s` after the break check and the wrap check.
  void PrintText(std::string_view s);
  // One line break.
  void PrintNewLine();
  // Moves on to the next 14-column print zone.
  void PrintNextZone();
  // Queues one tone of about 800 Hz for about 0.247 s.
  void Beep();
  // Takes the first waiting key, or nothing.
  std::string PollKey();
  // Blocks until a key may be waiting (the front end sleeps here).
  void WaitForKey();
  // Shows `prompt`, edits an answer line and returns its value.
  float AskNumber(std::string_view prompt);
  // The bytes of `s` from position `n` (from 1); error 5 below 1.
  std::string TextFrom(std::string_view s, int n);
  // Plays out the tones and ends the program with `status`: throws `ProgramEnd`.
  [[noreturn]] void EndProgram(int status = 0, const std::string& note = "");
  // Ends the program as `EndProgram` does when a break request (Ctrl+C) is pending.
  void CheckBreak() {
    if (BreakPending()) throw BreakEnd();
  }
  // The end of the program for the pending break request, for the printer and the file reader
  // to throw when they see one: clears the request, drops the typed keys and plays out the
  // tones.
  ProgramEnd BreakEnd();
  // Whether a break request is pending; it stays pending. Inline, for the printer asks before
  // every line it prints.
  bool BreakPending() {
    if (keys_.TakeBreak()) break_requested_ = true;
    return break_requested_;
  }

  // Writes bytes at the cursor with their control meanings, without the wrap check.
  void WriteBytes(std::string_view bytes);
  // A `line break`: column 1 of the next row, scrolling rows 1-24 on rows 24 and 25.
  void LineBreak();

 private:
  void WriteByte(std::uint8_t b);
  void CursorLeft();

  KeySource& keys_;
  ToneSink& tones_;
  Screen screen_;
  int row_ = 1;
  int col_ = 1;
  std::uint8_t attr_ = 0x07;
  bool cursor_visible_ = false;
  bool break_requested_ = false;  // a break request taken from the keys and not yet honoured
};

}  // namespace console
