// The ncurses front end. Process-wide state that the signal handlers need lives here: the
// terminal settings found at start, the precomputed strings that give the terminal back and
// the curses-mode flag; the handlers themselves are the host layer's.
#define NCURSES_WIDECHAR 1
#include "terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "console/messages.h"
#include "host/signals.h"
#include "terminal/keys.h"

namespace terminal {

using console::Cp437ToUnicode;
using console::kMaxColumns;
using console::kRows;

namespace {

// Whether the terminal is in curses mode; once given back it stays given back.
enum TermState : int { kIdle, kActive, kRestored };
std::atomic<int> g_state{kIdle};
static_assert(std::atomic<int>::is_always_lock_free);

// The terminal settings found at start, and what to write to leave curses mode: reset the
// attributes, show the cursor, end keypad mode, leave the alternate screen.
termios g_saved_termios;
bool g_have_termios = false;
char g_leave[512];
std::size_t g_leave_length = 0;

std::terminate_handler g_previous_terminate = nullptr;

// The key codes given to the application-mode keypad sequences, one per entry of
// `kKeypadSequences`, above every code that curses gives on its own.
constexpr int kKeypadCode = 0x2000;
constexpr int kKeypadCount = static_cast<int>(std::size(kKeypadSequences));

// Curses colour numbers of the 16 text colours (blue and red, cyan and brown swap places).
constexpr short kCursesColour[16] = {
    COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
    COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
    COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8,  COLOR_CYAN + 8,
    COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};

// The 40-column screen sits on terminal columns 21-60.
constexpr int kNarrowOffset = 20;

// Appends the terminfo string `name` to the leave string, without its padding marks.
void AddLeaveString(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  for (; *s != '\0'; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    if (g_leave_length < sizeof g_leave) g_leave[g_leave_length++] = *s;
  }
}

// Gives the terminal back: with endwin normally, with write(2) and tcsetattr from a signal.
void GiveBack(bool from_signal) {
  if (g_state.exchange(kRestored) != kActive) return;
  if (from_signal) {
    std::size_t done = 0;
    while (done < g_leave_length) {
      ssize_t n = write(STDOUT_FILENO, g_leave + done, g_leave_length - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  } else {
    endwin();
  }
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

// Signals that end the process: give the terminal back first.
void OnFatalSignal() { GiveBack(true); }

// On an uncaught exception: give the terminal back.
void OnTerminate() {
  Terminal::Restore();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

bool Active() { return g_state.load() == kActive; }

}  // namespace

bool Terminal::Available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

Terminal::Terminal() {
  // Only the character set comes from the environment, for the UTF-8 glyphs; everything else
  // (numbers above all, read and written with a decimal point) stays in the C locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;

  if (newterm(nullptr, stdout, stdin) == nullptr) {
    // For a terminal that can be driven, what failed is memory.
    const std::string why = Unusable();
    if (why.empty()) throw std::bad_alloc();
    throw console::ProgramEnd{2, why};
  }
  g_leave_length = 0;
  AddLeaveString("sgr0");
  AddLeaveString("cnorm");
  AddLeaveString("rmkx");
  AddLeaveString("rmcup");
  g_state.store(kActive);
  // Until curses has once been left and resumed it takes the screen for one driven by a
  // low-level terminfo program and sends its output on at every cursor move: some 70 writes
  // for one screen. Left at once and resumed by the next update, it gathers each update in
  // its buffer and sends it in one write (two for the few updates of more than some 2300
  // bytes). Nothing has been drawn yet: what this sends is the clearing of the screen.
  endwin();
  doupdate();

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // the keys' definitions follow in `DefineKeys`
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  typeahead(-1);  // finish every update even while keys are arriving
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  leaveok(stdscr, TRUE);
  SetUpColours();
  // The screen cleared once more, now in the colours of the blank cells, so that curses holds
  // them as the terminal shows them: the first screen then sends only what differs from blank.
  wnoutrefresh(stdscr);
  doupdate();
  untouchwin(stdscr);  // nothing more is sent before the first `Present`, not even by get_wch

  host::CatchSignals(OnFatalSignal);
  static bool hooks_installed = false;
  if (!hooks_installed) {
    g_previous_terminate = std::set_terminate(OnTerminate);
    hooks_installed = true;
  }
}

Terminal::~Terminal() { Restore(); }

void Terminal::Restore() { GiveBack(false); }

void Terminal::SetUpColours() {
  enum { kMono, kEight, kSixteen } mode = kMono;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 129)
      mode = kSixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
      mode = kEight;
  }
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attr_t attrs = (a & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    bool blank = false;
    switch (mode) {
      case kSixteen:
        pair = static_cast<short>(1 + fg * 8 + bg);
        foreground_[a] = kCursesColour[fg];
        background_[a] = kCursesColour[bg];
        break;
      case kEight:
        // Bright foregrounds are the bold ones. Pair 0 cannot be set, so black on black is
        // drawn as spaces on black (and dark grey on black as light grey).
        pair = static_cast<short>((fg & 7) * 8 + bg);
        if (pair == 0) {
          pair = 7 * 8;
          blank = fg == 0;
          foreground_[a] = COLOR_WHITE;
          background_[a] = COLOR_BLACK;
          break;
        }
        foreground_[a] = kCursesColour[fg & 7];
        background_[a] = kCursesColour[bg];
        if (fg >= 8) attrs |= A_BOLD;
        break;
      case kMono:
        if (bg != 0) attrs |= A_REVERSE;
        if (fg >= 8) attrs |= A_BOLD;
        break;
    }
    pairs_[a] = pair;
    attrs_[a] = static_cast<unsigned>(attrs);
    blank_[a] = blank;
  }
  // What erasing leaves: black spaces.
  cchar_t blank;
  const wchar_t space[2] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, PairOf(0x07), nullptr);
  wbkgrndset(stdscr, &blank);
}

short Terminal::PairOf(std::uint8_t attr) {
  const short pair = pairs_[attr];
  if (pair != 0 && !pair_defined_[pair]) {
    init_pair(pair, foreground_[attr], background_[attr]);
    pair_defined_[pair] = true;
  }
  return pair;
}

void Terminal::DefineKeys() {
  // The keypad in application mode types what its keys show, whatever the terminal
  // description says of these sequences.
  for (int i = 0; i < kKeypadCount; ++i) {
    const char sequence[] = {'\x1b', 'O', kKeypadSequences[i].final, '\0'};
    define_key(sequence, kKeypadCode + i);
  }
  // Every key of the description that has a name, under the code that curses gives it.
  named_.clear();
  for (const KeyCapability& capability : KeyCapabilityTable()) {
    const char* sequence = tigetstr(capability.name.c_str());
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1) || *sequence == '\0')
      continue;
    const int code = key_defined(sequence);
    if (code <= 0 || (code >= kKeypadCode && code < kKeypadCode + kKeypadCount)) continue;
    named_.emplace(code, capability.key);
  }
  keys_defined_ = true;
}

void Terminal::Attach(const Console& console) {
  console_ = &console;
  full_redraw_ = true;
}

void Terminal::DrawRun(int row, int first, int last, int offset) {
  cchar_t run[kMaxColumns];
  const Screen& screen = console_->screen();
  for (int c = first; c <= last; ++c) {
    const Cell& cell = screen.At(row, c);
    cchar_t& cc = run[c - first];
    if (c > first && cell == screen.At(row, c - 1)) {  // a run of equal cells: spaces, rules
      cc = run[c - first - 1];
      continue;
    }
    const char32_t glyph = blank_[cell.attr] ? U' ' : Cp437ToUnicode(cell.ch);
    const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    setcchar(&cc, text, static_cast<attr_t>(attrs_[cell.attr]), PairOf(cell.attr), nullptr);
  }
  mvwadd_wchnstr(stdscr, row - 1, offset + first - 1, run, last - first + 1);
}

void Terminal::ShowSizeNotice(int width, int height) {
  if (width == notice_width_ && height == notice_height_) return;
  notice_width_ = width;
  notice_height_ = height;
  full_redraw_ = true;
  char text[96];
  std::snprintf(text, sizeof text, "Il terminale deve avere almeno 80x25 caratteri (ora %dx%d)",
                width, height);
  // Broken into lines at spaces where the terminal is too narrow for it, each line centred.
  std::vector<std::string> lines{""};
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > std::size_t(width))
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  werase(stdscr);
  const int top = std::max(0, (height - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int x = std::max(0, (width - static_cast<int>(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), x, lines[i].c_str(), width);
  }
  if (cursor_shown_) {
    curs_set(0);
    cursor_shown_ = false;
  }
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::Present() {
  if (!Active()) return;
  RingDue();
  int height, width;
  getmaxyx(stdscr, height, width);
  if (height < kRows || width < kMaxColumns) {
    ShowSizeNotice(width, height);
    return;
  }
  notice_width_ = notice_height_ = 0;
  if (console_ == nullptr) return;

  const Screen& screen = console_->screen();
  const int offset = screen.Width() == 40 ? kNarrowOffset : 0;
  const bool all = full_redraw_ || screen.Width() != last_.Width();
  if (all) werase(stdscr);
  const int columns = screen.Width();
  auto changed = [&](int r, int c) { return all || screen.At(r, c) != last_.At(r, c); };
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      if (!changed(r, c)) continue;
      int end = c;
      while (end < columns && changed(r, end + 1)) ++end;
      DrawRun(r, c, end, offset);
      c = end;
    }
  }
  last_ = screen;
  full_redraw_ = false;
  PlaceCursor(offset);
}

void Terminal::PlaceCursor(int offset) {
  const bool visible = console_->CursorVisible();
  if (!visible && cursor_shown_) {
    curs_set(0);
    cursor_shown_ = false;
  }
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) {
    const int width = console_->screen().Width();
    const int col = std::min(std::max(console_->CursorColumn(), 1), width);
    wmove(stdscr, console_->CursorRow() - 1, offset + col - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (visible && !cursor_shown_) {
    curs_set(1);
    cursor_shown_ = true;
  }
}

std::string Terminal::Poll() {
  if (!Active()) return "";
  const bool read_ahead = put_back_.has_value();
  int waiting = 0;  // bytes that had arrived and that curses had not read yet
  if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) waiting = 0;
  // Until the keys are defined nothing has been read, so with nothing waiting there is no key
  // to take; their definition then waits until the first screen is shown.
  if (!keys_defined_) {
    if (waiting == 0) return "";
    DefineKeys();
  }
  const std::optional<Input> first = Next();
  if (!first) return "";
  // An Esc that arrived by itself is Esc, whatever arrives while curses waits for the rest of
  // a sequence: only what came in the same input goes with it.
  if (!read_ahead && waiting == 1 && *first == Input{Typed{0x1b}}) return "\x1b";
  return ReadKey(*first, *this);
}

std::optional<Input> Terminal::Next() {
  if (put_back_) {
    const Input input = *put_back_;
    put_back_.reset();
    return input;
  }
  for (;;) {
    wint_t ch = 0;
    const int kind = wget_wch(stdscr, &ch);
    if (kind == ERR) return std::nullopt;
    if (kind != KEY_CODE_YES) return Typed{static_cast<char32_t>(ch)};
    const int code = static_cast<int>(ch);
    if (code == KEY_RESIZE) {
      full_redraw_ = true;
      notice_width_ = notice_height_ = 0;
      clearok(curscr, TRUE);
      Present();
      continue;
    }
    if (code >= kKeypadCode && code < kKeypadCode + kKeypadCount)
      return Keypad{kKeypadSequences[code - kKeypadCode].shows};
    if (const auto it = named_.find(code); it != named_.end()) return it->second;
    return Unnamed{};
  }
}

void Terminal::PutBack(const Input& input) { put_back_ = input; }

void Terminal::Wait() {
  if (!Active()) return;
  Present();
  if (!keys_defined_) DefineKeys();  // while the first screen is being looked at
  for (;;) {
    int wait_ms = -1;
    if (!tones_.empty()) {
      const auto left = std::chrono::duration<double, std::milli>(playing_until_ - Clock::now());
      wait_ms = std::max(0, static_cast<int>(std::ceil(left.count())));
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, wait_ms);
    if (ready == 0) {
      RingDue();
      continue;
    }
    // The terminal is gone: end as a hangup does rather than wait on it for ever, with the
    // status of one where hangups were ignored when the program started.
    const bool gone =
        ready > 0 ? (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 : errno != EINTR;
    if (gone) {
      raise(SIGHUP);
      throw console::ProgramEnd{128 + SIGHUP, ""};
    }
    return;  // input is readable, or a signal came in
  }
}

bool Terminal::TakeBreak() { return host::TakeBreak(); }

void Terminal::Flush() {
  if (Active()) flushinp();
}

void Terminal::Queue(const Tone& tone) {
  RingDue();
  if (tones_.empty() && Clock::now() >= playing_until_)
    Ring(tone.seconds);
  else
    tones_.push_back(tone.seconds);
}

std::size_t Terminal::Pending() {
  RingDue();
  return tones_.size() + (Clock::now() < playing_until_ ? 1 : 0);
}

void Terminal::WaitOne() {
  RingDue();
  if (Clock::now() >= playing_until_) return;
  std::this_thread::sleep_until(playing_until_);
  RingDue();
}

void Terminal::RingDue() {
  if (!tones_.empty() && Clock::now() >= playing_until_) {
    const double seconds = tones_.front();
    tones_.pop_front();
    Ring(seconds);
  }
}

void Terminal::Ring(double seconds) {
  if (Active()) beep();  // beep sends the bell at once
  playing_until_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
}

}  // namespace terminal

// term.h makes every capability name a macro, so it comes after all other code, for the one
// function that reads the terminal description without taking the terminal over.
#include <term.h>

namespace terminal {

std::string Terminal::Unusable() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "annuario: terminale sconosciuto (TERM non impostata)";
  const std::string named = "(TERM=" + console::Printable(term) + ")";
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    if (error == 1) return "annuario: il terminale non sa posizionare il cursore " + named;
    return "annuario: terminale sconosciuto " + named;
  }
  const char* address = tigetstr("cup");
  const bool can_address = address != nullptr && address != reinterpret_cast<char*>(-1) &&
                           *address != '\0' && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!can_address) return "annuario: il terminale non sa posizionare il cursore " + named;
  return "";
}

}  // namespace terminal
