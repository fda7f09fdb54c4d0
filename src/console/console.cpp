// The console model's operations: the cursor and attribute rules, the byte writer with its
// control bytes, the line break and scroll of rows 1-24, the wrap check, print zones, the
// answer line of `AskNumber`, tones and the end of the program.
#include "console/console.h"

#include <cmath>

#include "console/number.h"
#include "console/strings.h"

namespace console {

namespace {

// A tone of the 1 193 182 Hz timer divided by 1492, for 144 ticks of 1 193 182 / 2048 Hz.
constexpr Tone kBeepTone{1193182.0 / 1492.0, 144.0 * 2048.0 / 1193182.0};
// `Beep` waits while this many tones are pending, so a run of bells slows the program down and no
// tone is dropped.
constexpr std::size_t kToneQueueSize = 32;
constexpr std::size_t kAnswerLimit = kMaxStringBytes;

}  // namespace

Console::Console(KeySource& keys, ToneSink& tones) : keys_(keys), tones_(tones) {
  screen_.Reset(80, attr_);
}

// The text screen is the only screen there is: nothing to select.
void Console::SelectTextMode(int /*colour_switch*/, int /*active_page*/) {}

void Console::SetWidth(int w) {
  if (w != 40 && w != 80) Raise(kIllegalArgument);
  // Asking for the current width changes nothing: the text, attribute and cursor stay as they are.
  // Only a real change clears the screen.
  if (w == screen_.Width()) return;
  attr_ = MakeAttribute(7, 0);
  screen_.Reset(w, attr_);
  row_ = col_ = 1;
}

void Console::ClearScreen() {
  screen_.Fill(attr_);
  row_ = col_ = 1;
}

// The low four bits of `attr_` hold the foreground, bits 4 to 6 the background, and the top bit is
// set for foregrounds above 15. A negative `bg` keeps the background. For example, 20 on 1 gives
// 0x84, then 0x94.
void Console::SetColour(int fg, int bg) {
  if (fg < 0 || fg > 31 || bg > 15) Raise(kIllegalArgument);
  std::uint8_t attr =
      static_cast<std::uint8_t>((attr_ & 0x70) | (fg & 0x0F) | (fg > 15 ? 0x80 : 0));
  if (bg >= 0) attr = static_cast<std::uint8_t>((attr & 0x8F) | ((bg & 0x07) << 4));
  attr_ = attr;
}

void Console::MoveCursor(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > screen_.Width()) Raise(kIllegalArgument);
  row_ = row;
  col_ = col;
}

void Console::PrintText(std::string_view s) {
  CheckBreak();
  // Text that would pass the right edge starts on a new row instead of being split. At width 80
  // and column 75, six bytes still fit (74 + 6 = 80) but seven break first. Control bytes count as
  // one column each here.
  if (static_cast<std::size_t>(col_ - 1) + s.size() > static_cast<std::size_t>(screen_.Width()))
    LineBreak();
  WriteBytes(s);
}

void Console::PrintNewLine() { LineBreak(); }

void Console::PrintNextZone() {
  const int c = col_ - 1;
  // Zones are 14 columns wide, and one is used only if it ends before the last column. At width
  // 80, column 45 moves on to 57 (56 + 14 = 70), while column 57 breaks the line (70 + 14 = 84).
  const int n = 14 - (c % 14);
  if (c + n + 14 >= screen_.Width()) {
    LineBreak();
    return;
  }
  for (int i = 0; i < n; ++i) WriteByte(' ');
}

void Console::Beep() {
  while (tones_.Pending() >= kToneQueueSize) tones_.WaitOne();
  tones_.Queue(kBeepTone);
}

std::string Console::PollKey() { return keys_.Poll(); }

void Console::WaitForKey() { keys_.Wait(); }

float Console::AskNumber(std::string_view prompt) {
  WriteBytes(prompt);
  cursor_visible_ = true;
  std::string line;
  // Needs a non-empty `line`. Each accepted key filled one cell, so one step left, across a row
  // edge if need be, finds the cell to blank.
  auto rub_out = [&] {
    line.pop_back();
    CursorLeft();
    screen_.At(row_, col_) = Cell{' ', attr_};
  };
  for (;;) {
    const std::string key = keys_.Poll();
    if (key.empty()) {
      keys_.Wait();
      continue;
    }
    const auto first = static_cast<unsigned char>(key[0]);
    if (key.size() == 1 && first >= 32 && first <= 126) {
      // At the limit a key is neither stored nor echoed, which keeps `line` and the screen in
      // step.
      if (line.size() < kAnswerLimit) {
        line.push_back(key[0]);
        WriteByte(first);
      }
    } else if ((key.size() == 1 && first == 8) || key == std::string("\0K", 2)) {
      // Backspace, or Left arrow: 0 and scan code 75, the letter K.
      if (!line.empty()) rub_out();
    } else if (key.size() == 1 && first == 27) {
      while (!line.empty()) rub_out();
    } else if (key.size() == 1 && first == 13) {
      break;
    }
  }
  cursor_visible_ = false;
  LineBreak();

  // An empty or blank answer counts as 0.
  std::size_t start = line.find_first_not_of(" \t\n");
  const float value =
      start == std::string::npos ? 0.0f : ParseNumber(std::string_view(line).substr(start));
  if (std::isinf(value)) Raise(kOverflow);
  return value;
}

std::string Console::TextFrom(std::string_view s, int n) {
  if (n < 1) Raise(kIllegalArgument);
  // `n` counts from 1, so "ABC" from 3 gives "C" and from 4 gives an empty string.
  if (static_cast<std::size_t>(n) > s.size()) return {};
  return std::string(s.substr(n - 1));
}

void Console::EndProgram(int status, const std::string& note) {
  while (tones_.Pending() > 0) tones_.WaitOne();
  throw ProgramEnd{status, note};
}

ProgramEnd Console::BreakEnd() {
  break_requested_ = false;
  keys_.Flush();
  while (tones_.Pending() > 0) tones_.WaitOne();
  return ProgramEnd{};
}

void Console::WriteBytes(std::string_view bytes) {
  for (char b : bytes) WriteByte(static_cast<std::uint8_t>(b));
}

// Rows 24 and 25 both scroll and leave the cursor on row 24.
void Console::LineBreak() {
  col_ = 1;
  if (row_ < 24) {
    ++row_;
    return;
  }
  screen_.ScrollUp(attr_);
  row_ = 24;
}

void Console::WriteByte(std::uint8_t b) {
  const int width = screen_.Width();
  switch (b) {
    case 7:
      Beep();
      return;
    case 9:
      // Writes at least one blank, stopping at columns 1, 9, 17 and so on. A wrap ends the loop
      // too, since it lands on column 1.
      do WriteByte(' ');
      while ((col_ - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      LineBreak();
      return;
    case 11:
      row_ = col_ = 1;
      return;
    case 12:
      ClearScreen();
      return;
    case 28:
      if (col_ < width) {
        ++col_;
      } else if (row_ < kRows) {
        ++row_;
        col_ = 1;
      }
      return;
    case 29:
      CursorLeft();
      return;
    case 30:
      if (row_ > 1) --row_;
      return;
    case 31:
      if (row_ < kRows) ++row_;
      return;
    default:
      screen_.At(row_, col_) = Cell{b, attr_};
      // Wraps as soon as the last column is filled, so `col_` never rests beyond the width.
      if (++col_ > width) LineBreak();
  }
}

void Console::CursorLeft() {
  if (col_ > 1) {
    --col_;
  } else if (row_ > 1) {
    --row_;
    col_ = screen_.Width();
  }
}

}  // namespace console
