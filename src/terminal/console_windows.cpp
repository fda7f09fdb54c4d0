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

#include "console/screen.h"
#include "host/text_windows.h"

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
DWORD g_in_mode = 0;
DWORD g_out_mode = 0;
UINT g_input_code_page = 0;
UINT g_output_code_page = 0;
CONSOLE_CURSOR_INFO g_cursor{};
bool g_have_cursor = false;
wchar_t g_title[1024] = L"";
bool g_have_title = false;
std::terminate_handler g_previous_terminate = nullptr;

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

// The window's size in character cells.
void WindowSize(int& width, int& height) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(g_out, &info)) {
    width = kMaxColumns;
    height = kRows;
    return;
  }
  width = info.srWindow.Right - info.srWindow.Left + 1;
  height = info.srWindow.Bottom - info.srWindow.Top + 1;
}

bool Active() { return g_state.load() == kActive; }

}  // namespace

bool WindowsConsole::Available() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

WindowsConsole::WindowsConsole()
    : display_(ConsoleStrings(), FormatMove, kPieceLength, [](int row, std::string_view piece) {
        StartOfRow(row);
        Write(piece);
      }) {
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
  // choice stays. Output through virtual-terminal sequences, without a wrap or a scroll at the
  // last column.
  const DWORD keep = g_in_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  SetConsoleMode(g_in, keep | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT);
  SetConsoleMode(g_out, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                            DISABLE_NEWLINE_AUTO_RETURN);
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  SetConsoleTitleW(L"ANNUARIO 2006");
  SetConsoleCtrlHandler(OnControl, TRUE);
  g_state.store(kActive);
  // The alternate screen, the cursor hidden.
  StartOfRow(1);
  Write("\x1b[?1049h\x1b[?25l");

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
  WriteWide(g_out, kLeave);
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
  display_.Invalidate(false);
}

void WindowsConsole::Present() {
  if (!Active()) return;
  int width, height;
  WindowSize(width, height);
  bool visible = false;
  if (width < kMaxColumns || height < kRows) {
    display_.Notice(width, height);
  } else if (console_ != nullptr) {
    visible = console_->CursorVisible();
    display_.Draw(console_->screen(), CursorState{std::clamp(console_->CursorRow(), 1, kRows),
                                                  console_->CursorColumn(), visible});
  }
  display_.Flush();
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
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(g_in, &waiting) || waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(g_in, records, static_cast<DWORD>(std::size(records)), &read) ||
        read == 0)
      return;
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        display_.Invalidate(false);
        Present();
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
      for (std::string& k : reader_.Keys(copy)) keys_.push_back(std::move(k));
    }
  }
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
  std::fputs("Premere un tasto per chiudere la finestra.\n", stderr);
  std::fflush(stderr);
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
