// The terminal front end: the terminal's capabilities read once from its terminfo description
// (the only file that uses the terminfo library), the terminal modes, the keys read and handed
// to terminal/keys.h to decode, the size, the tones; frames are turned into output by the
// display (terminal/display.h). What a signal handler needs lives in terminal/takeover.cpp; the
// handlers themselves are the host's (host/signals.h).
#include "terminal/terminal.h"

// term.h makes every long capability name a macro; the code below keeps clear of those names.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/messages.h"
#include "host/signals.h"
#include "terminal/keys.h"
#include "terminal/takeover.h"

namespace terminal {

using console::kMaxColumns;
using console::kRows;

namespace {

// How long to wait for the rest of a key's bytes when only its beginning has arrived.
constexpr int kCutWaitMs = 25;

// Whether the terminal description has been read (by `Unusable`, or by the first `Terminal`).
bool g_described = false;

// Terminfo string `name` without its padding marks; empty when the description lacks it.
std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (; *s != '\0'; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end != nullptr) {
        s = end;
        continue;
      }
    }
    text.push_back(*s);
  }
  return text;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

// `form` with its parameters: the ANSI forms of cup, cuf and ech, which nearly every description
// has, written out directly; any other through tiparm.
std::string FormatParameters(const std::string& form, int first, int second) {
  auto number = [](std::string& out, int n) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
  };
  std::string text = "\x1b[";
  if (form == "\x1b[%i%p1%d;%p2%dH") {
    number(text, first + 1);
    text += ';';
    number(text, second + 1);
    text += 'H';
    return text;
  }
  if (form == "\x1b[%p1%dC" || form == "\x1b[%p1%dX") {
    number(text, first);
    text += form.back();
    return text;
  }
  return tiparm(form.c_str(), first, second);
}

// Writes `bytes` to the terminal, all of them unless it is gone (which the next read tells).
void WriteAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Whether the process has no file descriptor left to open a file with.
bool NoDescriptorLeft() {
  const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

}  // namespace

bool Terminal::Available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::string Terminal::Unusable() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "annuario: terminale sconosciuto (TERM non impostata)";
  const std::string named = "(TERM=" + console::Printable(term) + ")";
  if (!g_described) {
    int error = 0;
    if (setupterm(term, STDOUT_FILENO, &error) != 0) {  // 0: OK
      if (NoDescriptorLeft())
        return "annuario: nessun descrittore di file libero per leggere la descrizione del "
               "terminale " +
               named;
      if (error == 1) return "annuario: il terminale non sa posizionare il cursore " + named;
      return "annuario: terminale sconosciuto " + named;
    }
    g_described = true;
  }
  if (Capability("cup").empty() || Flag("hc"))
    return "annuario: il terminale non sa posizionare il cursore " + named;
  return "";
}

Terminal::Terminal() {
  if (!g_described) {
    if (const std::string why = Unusable(); !why.empty()) throw console::ProgramEnd{2, why};
  }
  strings_ = ReadCapabilities();
  ReadSize();
  display_.emplace(strings_, FormatParameters, [](std::string_view bytes) { WriteAll(bytes); });

  // Raw input but for the signal keys (Ctrl+C, Ctrl+\, Ctrl+Z); output sent as it is.
  termios found{};
  const bool have_modes = tcgetattr(STDIN_FILENO, &found) == 0;
  termios modes = found;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  const std::string enter = smcup_ + smkx_ + strings_.civis;
  TakeOver(have_modes ? &found : nullptr, modes, enter, LeaveString());
  display_->Put(enter);  // sent with the first frame, in its write
}

Terminal::~Terminal() { GiveBack(); }

DisplayStrings Terminal::ReadCapabilities() {
  smcup_ = Capability("smcup");
  rmcup_ = Capability("rmcup");
  smkx_ = Capability("smkx");
  rmkx_ = Capability("rmkx");
  bel_ = Capability("bel");
  DisplayStrings d;
  d.cup = Capability("cup");
  d.cuf = Capability("cuf");
  d.cuf1 = Capability("cuf1");
  d.cr = Capability("cr");
  d.cud1 = Capability("cud1");
  d.clear = Capability("clear");
  d.ech = Capability("ech");
  d.el = Capability("el");
  d.ed = Capability("ed");
  d.sgr0 = Capability("sgr0");
  d.bold = Capability("bold");
  d.blink = Capability("blink");
  d.rev = Capability("rev");
  d.civis = Capability("civis");
  d.cnorm = Capability("cnorm");
  d.bce = Flag("bce");
  d.last_cell = !Flag("am") || Flag("xenl");
  // 16 colours where the description has them and the pairs for all 128 combinations, 8 where
  // it has 64 pairs, none otherwise.
  const std::string setaf = Capability("setaf"), setab = Capability("setab");
  const int colours = tigetnum("colors"), pairs = tigetnum("pairs");
  if (!setaf.empty() && !setab.empty()) {
    if (colours >= 16 && pairs >= 129)
      d.colours = 16;
    else if (colours >= 8 && pairs >= 64)
      d.colours = 8;
  }
  for (int i = 0; i < d.colours; ++i) d.setaf[i] = tiparm(setaf.c_str(), i);
  for (int i = 0; i < (d.colours > 0 ? 8 : 0); ++i) d.setab[i] = tiparm(setab.c_str(), i);
  return d;
}

std::string Terminal::LeaveString() const {
  std::string leave = tiparm(strings_.cup.c_str(), std::max(rows_ - 1, 0), 0);
  leave += strings_.sgr0 + strings_.cnorm + rmkx_ + rmcup_;
  return leave;
}

void Terminal::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = std::max(tigetnum("lines"), 1);
    columns_ = std::max(tigetnum("cols"), 1);
  }
}

void Terminal::TakeScreenEvents() {
  if (!host::EventWaiting()) return;
  const int events = host::TakeEvents(host::kResizeEvent | host::kResumeEvent);
  if (events == 0) return;
  // After Ctrl+Z the modes and the screen were entered again: nothing of the terminal's state
  // is known.
  display_->Invalidate((events & host::kResumeEvent) != 0);
  const int rows = rows_;
  ReadSize();
  if (rows != rows_) SetLeave(LeaveString());
}

void Terminal::Attach(const Console& console) {
  console_ = &console;
  display_->Invalidate(false);
}

// --- output ----------------------------------------------------------------------------------

void Terminal::Present() {
  if (!TakenOver()) return;
  RingDue();
  TakeScreenEvents();
  if (rows_ < kRows || columns_ < kMaxColumns) {
    display_->Notice(columns_, rows_);
  } else if (console_ != nullptr) {
    display_->Draw(console_->screen(), CursorState{console_->CursorRow(), console_->CursorColumn(),
                                                   console_->CursorVisible()});
  }
  display_->Flush();
}

// --- input -----------------------------------------------------------------------------------

bool Terminal::Fill(int wait_ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, wait_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  if (input.revents & POLLIN) {
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      if (in_at_ == in_.size()) {
        in_.clear();
        in_at_ = 0;
      }
      in_.append(bytes, static_cast<std::size_t>(n));
      return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
  }
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void Terminal::Gone() {
  // As a hangup ends the program, with the status of one where hangups were ignored when the
  // program started.
  raise(SIGHUP);
  throw console::ProgramEnd{128 + SIGHUP, ""};
}

void Terminal::DefineKeys() {
  sequences_ = KeySequences([](const char* name) { return Capability(name); });
  keys_defined_ = true;
}

std::optional<Input> Terminal::Next() {
  if (put_back_) {
    const Input input = *put_back_;
    put_back_.reset();
    return input;
  }
  if (in_at_ == in_.size() && !Fill(0)) Gone();
  if (in_at_ == in_.size()) return std::nullopt;
  auto rest = [this] { return std::string_view(in_).substr(in_at_); };
  std::optional<Decoded> decoded = DecodeInput(rest(), sequences_, false);
  if (!decoded) {
    // Only the beginning of a key has come: a short wait for the rest.
    if (!Fill(kCutWaitMs)) Gone();
    decoded = DecodeInput(rest(), sequences_, true);
  }
  in_at_ += decoded->size;
  return decoded->input;
}

void Terminal::PutBack(const Input& input) { put_back_ = input; }

std::string Terminal::Poll() {
  if (!TakenOver()) return "";
  const bool read_ahead = put_back_.has_value();
  if (!Fill(0)) Gone();
  if (!read_ahead && in_at_ == in_.size()) return "";
  if (!keys_defined_) DefineKeys();
  // An Esc that arrived by itself is Esc: only what came with it goes with it.
  if (!read_ahead && in_.size() - in_at_ == 1 && in_[in_at_] == '\x1b') {
    ++in_at_;
    return "\x1b";
  }
  const std::optional<Input> first = Next();
  if (!first) return "";
  return ReadKey(*first, *this);
}

void Terminal::Wait() {
  if (!TakenOver()) return;
  Present();
  // Ctrl+C while the terminal is too small for the screen ends the program: nothing is printed
  // that would honour the request.
  if (display_->NoticeShown() && host::TakeEvents(host::kBreakEvent) != 0)
    throw console::ProgramEnd{};
  if (!keys_defined_) DefineKeys();  // while the first screen is being looked at
  for (;;) {
    if (put_back_ || in_at_ < in_.size()) return;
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
    const bool gone =
        ready > 0 ? (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 : errno != EINTR;
    if (gone) Gone();
    return;  // input is readable, or a signal came in
  }
}

bool Terminal::TakeBreak() {
  if (!host::EventWaiting()) return false;
  if (host::g_events.load() & (host::kResizeEvent | host::kResumeEvent)) Present();
  return host::TakeEvents(host::kBreakEvent) != 0;
}

void Terminal::Flush() {
  if (!TakenOver()) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  in_.clear();
  in_at_ = 0;
  put_back_.reset();
}

// --- tones -----------------------------------------------------------------------------------

void Terminal::Queue(const Tone& next) {
  RingDue();
  if (tones_.empty() && Clock::now() >= playing_until_)
    Ring(next.seconds);
  else
    tones_.push_back(next.seconds);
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
  if (TakenOver()) {
    display_->Put(bel_);  // sent at once
    display_->Flush();
  }
  playing_until_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
}

}  // namespace terminal
