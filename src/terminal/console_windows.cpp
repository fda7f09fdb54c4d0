// The Windows console front end. Process-wide state that the Ctrl+C handler (which Windows runs
// on a thread of its own) and the crash hooks need lives here: the console found at start and
// the break request.
#include "terminal/console_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "host/standard_text.h"
#include "host/text_windows.h"
#include "terminal/console_choice.h"

namespace terminal {

namespace {

using console::kMaxColumns;
using console::kRows;

enum State : int { kIdle, kActive, kRestored };
std::atomic<int> g_state{kIdle};
std::atomic<bool> g_break{false};
HANDLE g_break_event = nullptr;  // set with the break request, to wake a wait

// The console as it was found.
HANDLE g_in = INVALID_HANDLE_VALUE;
HANDLE g_out = INVALID_HANDLE_VALUE;
// Drawn on cell by cell: the screen buffer of the program's own, shown while it runs.
HANDLE g_cells = INVALID_HANDLE_VALUE;
DWORD g_in_mode = 0;
DWORD g_out_mode = 0;
UINT g_input_code_page = 0;
UINT g_output_code_page = 0;
CONSOLE_CURSOR_INFO g_cursor{};
bool g_have_cursor = false;
wchar_t g_title[1024] = L"";
bool g_have_title = false;
std::terminate_handler g_previous_terminate = nullptr;

// How long a console that interprets sequences is given to answer the cursor-position question.
// Windows' own console answers as it takes the question; a terminal behind a pseudo console
// (Windows Terminal) in a few milliseconds more.
constexpr DWORD kAnswerWaitMs = 250;
// How long after the question an answer is still taken out of the keys.
constexpr ULONGLONG kLateAnswerMs = 3000;
// How long records that may begin the answer wait for the rest of it before they count as keys
// (an Esc typed by itself).
constexpr DWORD kHeldWaitMs = 30;

// The status of a program ended by the closing of its window, a logoff or a shutdown, as a
// hangup ends it elsewhere.
constexpr int kClosedStatus = 129;

// Leaves the alternate screen, in plain colours.
const std::string kLeave = "\x1b[0m\x1b[?1049l";

// The most characters of a piece of output, sequences and glyphs together: Wine's console passes
// the sequences on to its terminal but counts them as printed text, and must not take a piece
// for one that fills its row.
constexpr std::size_t kPieceLength = 72;

// The console's virtual-terminal sequences as the display's capabilities: 16 colours, no
// erasures (blanks are written as blanks, in their colours), and no moves but the cup.
DisplayStrings ConsoleStrings() {
  DisplayStrings s;
  s.cup = "cup";
  s.clear = "\x1b[H\x1b[2J";
  s.sgr0 = "\x1b[0m";
  s.bold = "\x1b[1m";
  s.blink = "\x1b[5m";
  s.rev = "\x1b[7m";
  s.civis = "\x1b[?25l";
  s.cnorm = "\x1b[?25h";
  s.colours = 16;
  for (int i = 0; i < 8; ++i) {
    s.setaf[i] = "\x1b[3" + std::to_string(i) + "m";
    s.setaf[i + 8] = "\x1b[9" + std::to_string(i) + "m";
    s.setab[i] = "\x1b[4" + std::to_string(i) + "m";
  }
  return s;
}

// The cup to `row`, `col` (from 0); the display formats nothing else.
std::string FormatMove(const std::string&, int row, int col) {
  char move[24];
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, col + 1);
  return move;
}

// Writes UTF-8 `text` to the console as wide characters, whatever the code pages.
void WriteWide(HANDLE out, std::string_view text) {
  const std::wstring wide = host::Wide(text);
  const wchar_t* p = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(out, p, left, &written, nullptr) || written == 0) break;
    p += written;
    left -= written;
  }
}

// Ctrl+C and Ctrl+Break are the break request; the closing of the window, a logoff and a
// shutdown give the console back and end the program.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_break.store(true);
      if (g_break_event != nullptr) SetEvent(g_break_event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      WindowsConsole::Restore();
      ExitProcess(kClosedStatus);
    default:
      return FALSE;
  }
}

// At the process's exit (after main's own end has given the console back, when it did), the
// console is given back.
struct RestoreAtExit {
  ~RestoreAtExit() { WindowsConsole::Restore(); }
};
void OnTerminate() {
  WindowsConsole::Restore();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

// A crash: the console is given back before the process dies.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  WindowsConsole::Restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

// The screen buffer being shown: the program's own when it draws cells.
HANDLE Shown() { return g_cells != INVALID_HANDLE_VALUE ? g_cells : g_out; }

// The window's size in character cells.
void WindowSize(int& width, int& height) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Shown(), &info)) {
    width = kMaxColumns;
    height = kRows;
    return;
  }
  width = info.srWindow.Right - info.srWindow.Left + 1;
  height = info.srWindow.Bottom - info.srWindow.Top + 1;
}

bool Active() { return g_state.load() == kActive; }

// With cells: where the picture's top-left cell stands in the program's screen buffer.
COORD g_picture_origin{0, 0};

// Writes frame row `row` (from 1) into the program's screen buffer: each character byte as its
// code page 437 glyph, each attribute byte as the console's own, which has the same bits; the
// blink bit is the console's bright background, as on a PC with blink turned off.
void WriteCellRow(int row, const console::Cell* cells) {
  if (!Active()) return;
  CHAR_INFO out[kMaxColumns];
  for (int c = 0; c < kMaxColumns; ++c) {
    out[c].Char.UnicodeChar = static_cast<WCHAR>(console::Cp437ToUnicode(cells[c].ch));
    out[c].Attributes = cells[c].attr;
  }
  const SHORT x = g_picture_origin.X;
  const SHORT y = static_cast<SHORT>(g_picture_origin.Y + row - 1);
  SMALL_RECT region{x, y, static_cast<SHORT>(x + kMaxColumns - 1), y};
  WriteConsoleOutputW(g_cells, out, COORD{kMaxColumns, 1}, COORD{0, 0}, &region);
}

// The value of ANNUARIO_CONSOLE, or null.
const char* ForcedOutputName() {
  static char value[32];
  const DWORD n = GetEnvironmentVariableA("ANNUARIO_CONSOLE", value, sizeof value);
  return n > 0 && n < sizeof value ? value : nullptr;
}

}  // namespace

bool WindowsConsole::Available() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

WindowsConsole::WindowsConsole() {
  g_in = GetStdHandle(STD_INPUT_HANDLE);
  g_out = GetStdHandle(STD_OUTPUT_HANDLE);
  GetConsoleMode(g_in, &g_in_mode);
  GetConsoleMode(g_out, &g_out_mode);
  g_input_code_page = GetConsoleCP();
  g_output_code_page = GetConsoleOutputCP();
  g_have_cursor = GetConsoleCursorInfo(g_out, &g_cursor) != 0;
  g_have_title = GetConsoleTitleW(g_title, static_cast<DWORD>(std::size(g_title))) != 0;
  if (g_break_event == nullptr) g_break_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  // Keys as records, Ctrl+C to the handler, size changes as events; the user's quick-edit
  // choice stays.
  const DWORD keep = g_in_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  SetConsoleMode(g_in, keep | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  SetConsoleTitleW(L"ANNUARIO 2006");
  SetConsoleCtrlHandler(OnControl, TRUE);
  g_state.store(kActive);

  // Sequences where the console interprets them, without a wrap or a scroll at the last column;
  // the console's cells elsewhere.
  const ConsoleOutput* forced = ForcedConsoleOutput(ForcedOutputName());
  constexpr DWORD kSequenceMode =
      ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  const bool accepted = forced == nullptr || *forced == ConsoleOutput::kSequences
                            ? SetConsoleMode(g_out, kSequenceMode) != 0
                            : false;
  output_ = forced != nullptr ? *forced : ChooseConsoleOutput(accepted, accepted && AskPosition());
  if (output_ == ConsoleOutput::kSequences) {
    display_.emplace(ConsoleStrings(), FormatMove, kPieceLength,
                     [](int row, std::string_view piece) {
                       StartOfRow(row);
                       Write(piece);
                     });
    // The alternate screen, the cursor hidden.
    StartOfRow(1);
    Write("\x1b[?1049h\x1b[?25l");
  } else {
    if (accepted) SetConsoleMode(g_out, g_out_mode);
    // The cells are written wide; a raster font (Windows 7's default) shows them right only in
    // the OEM code page it is made for, never in UTF-8.
    SetConsoleOutputCP(GetOEMCP());
    // A screen buffer of the program's own, shown instead of the one found, which keeps what it
    // held; no wrap at the last column, the cursor hidden.
    g_cells =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (g_cells != INVALID_HANDLE_VALUE) {
      SetConsoleMode(g_cells, ENABLE_PROCESSED_OUTPUT);
      CONSOLE_CURSOR_INFO hidden{g_have_cursor ? g_cursor.dwSize : 25, FALSE};
      SetConsoleCursorInfo(g_cells, &hidden);
      SetConsoleActiveScreenBuffer(g_cells);
    }
    display_.emplace(WriteCellRow);
  }
  console_cursor_shown_ = output_ == ConsoleOutput::kSequences;

  static bool hooks_installed = false;
  if (!hooks_installed) {
    static RestoreAtExit restore_at_exit;
    g_previous_terminate = std::set_terminate(OnTerminate);
    SetUnhandledExceptionFilter(OnCrash);
    hooks_installed = true;
  }
  tone_player_ = std::thread([this] { PlayTones(); });
}

WindowsConsole::~WindowsConsole() {
  {
    std::lock_guard<std::mutex> lock(tone_mutex_);
    stopping_ = true;
  }
  tone_changed_.notify_all();
  if (tone_player_.joinable()) tone_player_.join();
  Restore();
}

void WindowsConsole::Restore() {
  if (g_state.exchange(kRestored) != kActive) return;
  if (g_cells != INVALID_HANDLE_VALUE) {
    SetConsoleActiveScreenBuffer(g_out);
    CloseHandle(g_cells);
    g_cells = INVALID_HANDLE_VALUE;
  } else {
    WriteWide(g_out, kLeave);
  }
  SetConsoleMode(g_in,
                 g_in_mode | (g_in_mode & ENABLE_QUICK_EDIT_MODE ? ENABLE_EXTENDED_FLAGS : 0));
  SetConsoleMode(g_out, g_out_mode);
  if (g_input_code_page != 0) SetConsoleCP(g_input_code_page);
  if (g_output_code_page != 0) SetConsoleOutputCP(g_output_code_page);
  if (g_have_cursor) SetConsoleCursorInfo(g_out, &g_cursor);
  if (g_have_title) SetConsoleTitleW(g_title);
}

void WindowsConsole::Write(std::string_view text) {
  if (Active()) WriteWide(g_out, text);
}

void WindowsConsole::Attach(const console::Console& console) {
  console_ = &console;
  display_->Invalidate(false);
}

bool WindowsConsole::AskPosition() {
  CONSOLE_SCREEN_BUFFER_INFO before;
  const bool placed = GetConsoleScreenBufferInfo(g_out, &before) != 0;
  filter_.Expect();
  WriteWide(g_out, "\x1b[6n");
  asked_at_ = GetTickCount64();
  const ULONGLONG deadline = asked_at_ + kAnswerWaitMs;
  while (!filter_.Answered()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    if (WaitForSingleObject(g_in, static_cast<DWORD>(deadline - now)) != WAIT_OBJECT_0) break;
    ReadInput();
  }
  if (filter_.Answered()) return true;
  // A console that showed the question as text: it is taken off again.
  CONSOLE_SCREEN_BUFFER_INFO after;
  if (placed && GetConsoleScreenBufferInfo(g_out, &after)) {
    const auto at = [](const CONSOLE_SCREEN_BUFFER_INFO& info) {
      return static_cast<long>(info.dwCursorPosition.Y) * info.dwSize.X + info.dwCursorPosition.X;
    };
    if (at(after) > at(before)) {
      DWORD written = 0;
      FillConsoleOutputCharacterW(g_out, L' ', static_cast<DWORD>(at(after) - at(before)),
                                  before.dwCursorPosition, &written);
    }
    SetConsoleCursorPosition(g_out, before.dwCursorPosition);
  }
  return false;
}

void WindowsConsole::PlaceCells(int width, int height) {
  if (width == cells_width_ && height == cells_height_) return;
  cells_width_ = width;
  cells_height_ = height;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (g_cells == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(g_cells, &info)) return;
  // The picture stands where the display puts it in the window; the whole buffer is black
  // around it (the display draws every row anew after a new size).
  g_picture_origin = COORD{static_cast<SHORT>(info.srWindow.Left + display_->Left()),
                           static_cast<SHORT>(info.srWindow.Top + display_->Top())};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(g_cells, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(g_cells, 0, cells, COORD{0, 0}, &written);
}

void WindowsConsole::Present() {
  if (!Active()) return;
  int width, height;
  WindowSize(width, height);
  bool visible = false;
  display_->Resize(width, height);
  if (output_ == ConsoleOutput::kCells) PlaceCells(width, height);
  if (width < kMaxColumns || height < kRows) {
    display_->Notice(width, height);
  } else if (console_ != nullptr) {
    visible = console_->CursorVisible();
    display_->Draw(console_->screen(), CursorState{std::clamp(console_->CursorRow(), 1, kRows),
                                                   console_->CursorColumn(), visible});
  }
  display_->Flush();
  if (output_ == ConsoleOutput::kCells) {
    // The cursor is the screen buffer's own.
    const CursorState& at = display_->Cursor();
    if (at.visible)
      SetConsoleCursorPosition(g_cells, COORD{static_cast<SHORT>(g_picture_origin.X + at.col - 1),
                                              static_cast<SHORT>(g_picture_origin.Y + at.row - 1)});
    if (at.visible != console_cursor_shown_) {
      CONSOLE_CURSOR_INFO info{g_have_cursor ? g_cursor.dwSize : 25, at.visible ? TRUE : FALSE};
      SetConsoleCursorInfo(g_cells, &info);
      console_cursor_shown_ = at.visible;
    }
    return;
  }
  // The console's own cursor shown or hidden with the one of the sequences: Wine's console shows
  // its own after every write, whatever the sequences said.
  if (g_have_cursor && visible != console_cursor_shown_) {
    CONSOLE_CURSOR_INFO info = g_cursor;
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(g_out, &info);
    console_cursor_shown_ = visible;
  }
}

void WindowsConsole::StartOfRow(int row) {
  SetConsoleCursorPosition(g_out, COORD{0, static_cast<SHORT>(row - 1)});
}

void WindowsConsole::ReadInput() {
  if (asked_at_ != 0 && GetTickCount64() - asked_at_ > kLateAnswerMs) {
    filter_.GiveUp();
    asked_at_ = 0;
  }
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(g_in, &waiting)) return;
    if (waiting == 0) {
      // What may have begun the answer to the cursor-position question and was not followed
      // by the rest of it soon is keys.
      if (!filter_.Holding()) return;
      if (WaitForSingleObject(g_in, kHeldWaitMs) == WAIT_OBJECT_0) continue;
      for (const ConsoleKeyRecord& held : filter_.Release()) TakeKey(held);
      return;
    }
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(g_in, records, static_cast<DWORD>(std::size(records)), &read) ||
        read == 0)
      return;
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        if (display_) {
          display_->Invalidate(false);
          Present();
        }
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const ConsoleKeyRecord copy{key.bKeyDown != 0,
                                  key.wRepeatCount,
                                  key.wVirtualKeyCode,
                                  key.wVirtualScanCode,
                                  static_cast<char16_t>(key.uChar.UnicodeChar),
                                  key.dwControlKeyState};
      for (const ConsoleKeyRecord& passed : filter_.Pass(copy)) TakeKey(passed);
    }
  }
}

void WindowsConsole::TakeKey(const ConsoleKeyRecord& record) {
  for (std::string& k : reader_.Keys(record)) keys_.push_back(std::move(k));
}

std::string WindowsConsole::Poll() {
  if (!Active()) return "";
  if (keys_.empty()) ReadInput();
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void WindowsConsole::Wait() {
  if (!Active()) return;
  Present();
  // Ctrl+C while the window is too small for the screen ends the program: nothing is printed
  // that would honour the request.
  if (display_->NoticeShown() && TakeBreak()) throw console::ProgramEnd{};
  const HANDLE handles[2] = {g_in, g_break_event};
  WaitForMultipleObjects(2, handles, FALSE, INFINITE);
}

bool WindowsConsole::TakeBreak() {
  return g_break.load(std::memory_order_relaxed) && g_break.exchange(false);
}

void WindowsConsole::Flush() {
  keys_.clear();
  if (Active()) FlushConsoleInputBuffer(g_in);
}

void WindowsConsole::Queue(const console::Tone& tone) {
  {
    std::lock_guard<std::mutex> lock(tone_mutex_);
    tones_.push_back(tone);
  }
  tone_changed_.notify_all();
}

std::size_t WindowsConsole::Pending() {
  std::lock_guard<std::mutex> lock(tone_mutex_);
  return tones_.size() + (tone_playing_ ? 1 : 0);
}

void WindowsConsole::WaitOne() {
  std::unique_lock<std::mutex> lock(tone_mutex_);
  const std::size_t before = tones_.size() + (tone_playing_ ? 1 : 0);
  if (before == 0) return;
  tone_changed_.wait(lock, [&] { return tones_.size() + (tone_playing_ ? 1 : 0) < before; });
}

void WindowsConsole::PlayTones() {
  std::unique_lock<std::mutex> lock(tone_mutex_);
  for (;;) {
    tone_changed_.wait(lock, [&] { return stopping_ || !tones_.empty(); });
    if (stopping_) return;
    const console::Tone tone = tones_.front();
    tones_.pop_front();
    tone_playing_ = true;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    Beep(static_cast<DWORD>(tone.hertz + 0.5), static_cast<DWORD>(tone.seconds * 1000 + 0.5));
    // Where Beep returns at once (no tone generator), the tone still takes its time.
    std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::duration<double>(tone.seconds)));
    lock.lock();
    tone_playing_ = false;
    tone_changed_.notify_all();
  }
}

void KeepMessageOnScreen() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return;
  // The message went to standard error: only there on the console is it seen.
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) || !GetConsoleMode(in, &mode)) return;
  host::Tell("Premere un tasto per chiudere la finestra.\n");
  FlushConsoleInputBuffer(in);
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(in, &record, 1, &read) || read == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
  }
  SetConsoleMode(in, mode);
}

}  // namespace terminal
