// The terminal front end: the terminal's capabilities read once from its terminfo description
// (read and checked by terminal/terminfo_posix.h; this is the only file that uses the terminfo
// library: for the names of the capabilities and to expand the parameters of checked ones), the
// terminal modes, the keys read and handed to terminal/keys.h to decode, the size, the tones;
// frames are turned into output by the display (terminal/display.h). What a signal handler
// needs lives in terminal/takeover_posix.cpp; the handlers themselves are the host's
// (host/signals.h).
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
#include <cctype>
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
#include "terminal/terminfo_posix.h"

namespace terminal {

using console::kMaxColumns;
using console::kRows;

namespace {

// How long to wait for the rest of a key's bytes when only its beginning has arrived.
constexpr int kCutWaitMs = 25;
// How long to sleep between looks at a terminal the program cannot take while it runs in the
// background and cannot stop.
constexpr int kAwayWaitMs = 250;

// The terminal's description, once read (by `Unusable`, or by the first `Terminal`).
std::optional<Description> g_description;

// Terminfo string `name` without its padding marks; empty when the description lacks it.
std::string Capability(const char* name) {
  const std::string* s = g_description->String(name);
  if (s == nullptr) return {};
  std::string text;
  for (std::size_t i = 0; i < s->size(); ++i) {
    if ((*s)[i] == '$' && i + 1 < s->size() && (*s)[i + 1] == '<') {
      const std::size_t end = s->find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    text.push_back((*s)[i]);
  }
  return text;
}

bool Flag(const char* name) { return g_description->Flag(name); }
int Number(const char* name) { return g_description->Number(name); }

// Whether `form` is a parametrised string that takes numbers alone: every % code one of the
// terminfo language's numeric ones. A string code (%s, %l) would have the expansion take a
// number for a pointer.
bool NumericForm(std::string_view form) {
  constexpr std::string_view kOperators = "%cdoxXi+-*/m&|^=<>AO!~?te;";
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%') continue;
    if (++i == form.size()) return false;
    const char code = form[i];
    auto next = [&](std::size_t k) { return i + k < form.size() ? form[i + k] : '\0'; };
    if (code == 'p') {
      if (next(1) < '1' || next(1) > '9') return false;
      i += 1;
    } else if (code == 'P' || code == 'g') {
      if (!std::isalpha(static_cast<unsigned char>(next(1)))) return false;
      i += 1;
    } else if (code == '\'') {
      if (next(1) == '\0' || next(2) != '\'') return false;
      i += 2;
    } else if (code == '{') {
      std::size_t k = 1;
      while (std::isdigit(static_cast<unsigned char>(next(k)))) ++k;
      if (k == 1 || next(k) != '}') return false;
      i += k;
    } else if (code == ':' || code == '#' || code == ' ' || code == '.' ||
               std::isdigit(static_cast<unsigned char>(code))) {
      // printf-like flags, width and precision before d, o, x or X.
      std::size_t k = 0;
      if (next(k) == ':') ++k;
      while (next(k) == '-' || next(k) == '+' || next(k) == '#' || next(k) == ' ') ++k;
      while (std::isdigit(static_cast<unsigned char>(next(k)))) ++k;
      if (next(k) == '.') {
        ++k;
        while (std::isdigit(static_cast<unsigned char>(next(k)))) ++k;
      }
      if (std::string_view("doxX").find(next(k)) == std::string_view::npos || next(k) == '\0')
        return false;
      i += k;
    } else if (kOperators.find(code) == std::string_view::npos) {
      return false;  // %s, %l, or no code at all
    }
  }
  return true;
}

// Parametrised capability `name` when its parameters are numbers alone; empty otherwise, as
// when the description lacks it.
std::string NumericCapability(const char* name) {
  std::string form = Capability(name);
  if (!NumericForm(form)) form.clear();
  return form;
}

// `form` (a checked numeric form) with its parameters: the ANSI forms of cup, cuf and ech,
// which nearly every description has, written out directly; any other through tiparm, given
// all nine parameters it may refer to.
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
  if (form.empty()) return {};
  const char* expanded = tiparm(form.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return expanded != nullptr ? expanded : "";
}

// Every frame goes out whole; the first one carries the enter string.
void Send(std::string_view bytes) {
  WriteToTerminal(bytes.data(), bytes.size());
  Entered();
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
  if (!g_description) {
    TerminfoLookup found = FindDescription(term, CapabilityNames{boolnames, numnames, strnames});
    if (!found.description) {
      if (found.no_descriptor || NoDescriptorLeft())
        return "annuario: nessun descrittore di file libero per leggere la descrizione del "
               "terminale " +
               named;
      return "annuario: terminale sconosciuto " + named;
    }
    g_description = std::move(found.description);
  }
  // A generic description, unless it can place the cursor and clear the screen after all.
  if (Flag("gn") && (NumericCapability("cup").empty() || Capability("clear").empty()))
    return "annuario: terminale sconosciuto " + named;
  if (NumericCapability("cup").empty() || Flag("hc"))
    return "annuario: il terminale non sa posizionare il cursore " + named;
  return "";
}

Terminal::Terminal() {
  if (const std::string why = Unusable(); !why.empty()) throw console::ProgramEnd{2, why};
  strings_ = ReadCapabilities();
  ReadSize();
  display_.emplace(strings_, FormatParameters, Send);
  display_->Resize(columns_, rows_);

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
  d.cup = NumericCapability("cup");
  d.cuf = NumericCapability("cuf");
  d.cuf1 = Capability("cuf1");
  d.cr = Capability("cr");
  d.cud1 = Capability("cud1");
  d.clear = Capability("clear");
  d.ech = NumericCapability("ech");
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
  const std::string setaf = NumericCapability("setaf"), setab = NumericCapability("setab");
  const int colours = Number("colors"), pairs = Number("pairs");
  if (!setaf.empty() && !setab.empty()) {
    if (colours >= 16 && pairs >= 129)
      d.colours = 16;
    else if (colours >= 8 && pairs >= 64)
      d.colours = 8;
  }
  for (int i = 0; i < d.colours; ++i) d.setaf[i] = FormatParameters(setaf, i, 0);
  for (int i = 0; i < (d.colours > 0 ? 8 : 0); ++i) d.setab[i] = FormatParameters(setab, i, 0);
  return d;
}

std::string Terminal::LeaveString() const {
  std::string leave = FormatParameters(strings_.cup, std::max(rows_ - 1, 0), 0);
  leave += strings_.sgr0 + strings_.cnorm + rmkx_ + rmcup_;
  return leave;
}

void Terminal::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    // As the terminfo library tells it: LINES and COLUMNS, else the description's own.
    auto size = [](const char* variable, const char* capability) {
      const char* value = std::getenv(variable);
      const int given = value != nullptr ? std::atoi(value) : 0;
      return std::max(given > 0 ? given : Number(capability), 1);
    };
    rows_ = size("LINES", "lines");
    columns_ = size("COLUMNS", "cols");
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
  display_->Resize(columns_, rows_);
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
  if (!TakenOver() && !TakeBack()) {
    // In the background after a stop: the program stops as a read of the terminal would have
    // it stop, but asking for it, with the terminal left as the shell has it; continued in the
    // foreground (`fg`) it takes the terminal over again. Where the stop cannot be (SIGTTIN
    // ignored, or no shell to continue the program), a short sleep before looking again.
    if (!InForeground()) raise(SIGTTIN);
    if (!TakenOver() && !TakeBack()) poll(nullptr, 0, kAwayWaitMs);
    return;
  }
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
