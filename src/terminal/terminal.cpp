// The terminal front end: the terminal's capabilities read once from its terminfo description,
// frames diffed against the screen the terminal shows and sent in one write, keys read and
// decoded here. What a signal handler needs lives in terminal/signals.cpp.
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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "terminal/keys.h"
#include "terminal/signals.h"

namespace terminal {

using console::Cp437ToUnicode;
using console::kMaxColumns;
using console::kRows;

namespace {

// The terminal colour of each of the 16 text colours (blue and red, cyan and brown swap places).
constexpr int kTerminalColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The 40-column screen sits on terminal columns 21-60.
constexpr int kNarrowOffset = 20;

// What the cells around the 40-column screen hold: black spaces.
constexpr Cell kMargin{' ', 0x07};

// Blank runs at least this long are erased with ech rather than written (ech and the move after
// it cost about as much as ten spaces).
constexpr int kEraseRun = 11;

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
  const std::string named = std::string("(TERM=") + term + ")";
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
    if (const std::string why = Unusable(); !why.empty()) throw Ended{2, why};
  }
  ReadCapabilities();
  ReadSize();
  cup_.resize(kRows * kMaxColumns);
  cuf_.resize(kMaxColumns + 1);
  ech_.resize(kMaxColumns + 1);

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
  const std::string enter = caps_.smcup + caps_.smkx + caps_.civis;
  TakeOver(have_modes ? &found : nullptr, modes, enter, LeaveString());
  Put(enter);  // sent with the first frame, in its write
}

Terminal::~Terminal() { GiveBack(); }

void Terminal::ReadCapabilities() {
  Capabilities& c = caps_;
  c.cup = Capability("cup");
  c.cuf = Capability("cuf");
  c.cuf1 = Capability("cuf1");
  c.cr = Capability("cr");
  c.cud1 = Capability("cud1");
  c.clear = Capability("clear");
  c.ech = Capability("ech");
  c.el = Capability("el");
  c.ed = Capability("ed");
  c.sgr0 = Capability("sgr0");
  c.bold = Capability("bold");
  c.blink = Capability("blink");
  c.rev = Capability("rev");
  c.smcup = Capability("smcup");
  c.rmcup = Capability("rmcup");
  c.smkx = Capability("smkx");
  c.rmkx = Capability("rmkx");
  c.civis = Capability("civis");
  c.cnorm = Capability("cnorm");
  c.bel = Capability("bel");
  c.bce = Flag("bce");
  c.last_cell = !Flag("am") || Flag("xenl");

  const std::string setaf = Capability("setaf"), setab = Capability("setab");
  const int colours = tigetnum("colors"), pairs = tigetnum("pairs");
  const bool can_colour = !setaf.empty() && !setab.empty();
  enum { kMono, kEight, kSixteen } mode = kMono;
  if (can_colour && colours >= 16 && pairs >= 129)
    mode = kSixteen;
  else if (can_colour && colours >= 8 && pairs >= 64)
    mode = kEight;
  if (mode != kMono) {
    for (int i = 0; i < (mode == kSixteen ? 16 : 8); ++i) c.setaf[i] = tiparm(setaf.c_str(), i);
    for (int i = 0; i < 8; ++i) c.setab[i] = tiparm(setab.c_str(), i);
  }

  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    Style& s = styles_[a];
    s.blink = (a & 0x80) != 0 && !c.blink.empty();
    switch (mode) {
      case kSixteen:
        s.fg = kTerminalColour[fg];
        s.bg = kTerminalColour[bg];
        break;
      case kEight:
        // Bright foregrounds are the bold ones; black on black is drawn as spaces in light
        // grey on black (and dark grey on black as light grey).
        if ((fg & 7) == 0 && bg == 0) {
          s.fg = 7;
          s.bg = 0;
          s.blank = fg == 0;
          break;
        }
        s.fg = kTerminalColour[fg & 7];
        s.bg = kTerminalColour[bg];
        s.bold = fg >= 8 && !c.bold.empty();
        break;
      case kMono:
        s.reverse = bg != 0 && !c.rev.empty();
        s.bold = fg >= 8 && !c.bold.empty();
        break;
    }
  }
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    console::AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(b)), utf8);
    glyphs_[b].size = static_cast<std::uint8_t>(std::min(utf8.size(), sizeof glyphs_[b].bytes));
    std::memcpy(glyphs_[b].bytes, utf8.data(), glyphs_[b].size);
  }
}

std::string Terminal::LeaveString() const {
  std::string leave;
  if (rows_ > 0) leave += tiparm(caps_.cup.c_str(), rows_ - 1, 0);
  leave += caps_.sgr0 + caps_.cnorm + caps_.rmkx + caps_.rmcup;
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
  if (!EventWaiting()) return;
  const int events = TakeEvents(kResizeEvent | kResumeEvent);
  if (events == 0) return;
  if (events & kResumeEvent) {
    // The modes and screen were entered again: nothing of the terminal's state is known.
    pen_ = -1;
    at_row_ = at_col_ = 0;
    cursor_shown_ = false;
  }
  const int rows = rows_;
  ReadSize();
  if (rows != rows_) SetLeave(LeaveString());
  full_redraw_ = true;
  notice_width_ = notice_height_ = 0;
}

void Terminal::Attach(const Console& console) {
  console_ = &console;
  full_redraw_ = true;
}

// --- output ----------------------------------------------------------------------------------

void Terminal::Send() {
  std::size_t done = 0;
  while (done < out_size_) {
    const ssize_t n = write(STDOUT_FILENO, out_ + done, out_size_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone; the next read tells
    done += static_cast<std::size_t>(n);
  }
  out_size_ = 0;
}

void Terminal::Put(std::string_view bytes) {
  if (out_size_ + bytes.size() > sizeof out_) Send();  // only a frame far beyond any screen's
  const std::size_t n = std::min(bytes.size(), sizeof out_);
  std::memcpy(out_ + out_size_, bytes.data(), n);
  out_size_ += n;
}

void Terminal::PutGlyph(const Cell& cell) {
  if (out_size_ + 4 > sizeof out_) Send();
  if (styles_[cell.attr].blank) {
    out_[out_size_++] = ' ';
    return;
  }
  const Glyph& glyph = glyphs_[cell.ch];
  std::memcpy(out_ + out_size_, glyph.bytes, 4);
  out_size_ += glyph.size;
}

const std::string& Terminal::Counted(std::vector<std::string>& cache, const std::string& form,
                                     int count) {
  std::string& formatted = cache[static_cast<std::size_t>(count)];
  if (formatted.empty()) formatted = tiparm(form.c_str(), count);
  return formatted;
}

const std::string& Terminal::CursorTo(int row, int col) {
  std::string& formatted = cup_[static_cast<std::size_t>((row - 1) * kMaxColumns + col - 1)];
  if (formatted.empty()) formatted = tiparm(caps_.cup.c_str(), row - 1, col - 1);
  return formatted;
}

void Terminal::MoveTo(int row, int col) {
  if (at_row_ == row && at_col_ == col) return;
  if (at_row_ == row && at_col_ > 0 && col > at_col_) {
    const int gap = col - at_col_;
    // The cells in between written again, when they are in the pen's attribute and cost no
    // more than the shortest move.
    if (gap <= 3 && pen_ >= 0 && !all_) {
      std::size_t bytes = 0;
      bool same_pen = true;
      for (int k = at_col_; k < col && same_pen; ++k) {
        const Cell& cell = shown_[row - 1][k - 1];
        same_pen = cell.attr == pen_;
        bytes += styles_[cell.attr].blank ? 1 : glyphs_[cell.ch].size;
      }
      if (same_pen && bytes <= 3) {
        for (int k = at_col_; k < col; ++k) {
          const Cell& cell = shown_[row - 1][k - 1];
          PutGlyph(cell);
        }
        at_col_ = col;
        return;
      }
    }
    if (gap == 1 && !caps_.cuf1.empty()) {
      Put(caps_.cuf1);
      at_col_ = col;
      return;
    }
    if (!caps_.cuf.empty()) {
      Put(Counted(cuf_, caps_.cuf, gap));
      at_col_ = col;
      return;
    }
  }
  if (at_row_ > 0 && row == at_row_ + 1 && col == 1 && !caps_.cr.empty() && !caps_.cud1.empty()) {
    Put(caps_.cr);
    Put(caps_.cud1);
  } else {
    Put(CursorTo(row, col));
  }
  at_row_ = row;
  at_col_ = col;
}

void Terminal::ResetPen() {
  Put(caps_.sgr0);
  pen_ = -1;
}

void Terminal::SetPen(std::uint8_t attr) {
  if (pen_ == attr) return;
  const Style& want = styles_[attr];
  Style have = pen_ >= 0 ? styles_[pen_] : Style{};
  if ((have.bold && !want.bold) || (have.blink && !want.blink) || (have.reverse && !want.reverse) ||
      (have.fg >= 0 && want.fg < 0) || (have.bg >= 0 && want.bg < 0)) {
    Put(caps_.sgr0);
    have = Style{};
  }
  if (want.bold && !have.bold) Put(caps_.bold);
  if (want.blink && !have.blink) Put(caps_.blink);
  if (want.reverse && !have.reverse) Put(caps_.rev);
  if (want.fg >= 0 && want.fg != have.fg) Put(caps_.setaf[want.fg]);
  if (want.bg >= 0 && want.bg != have.bg) Put(caps_.setab[want.bg]);
  pen_ = attr;
}

void Terminal::ClearAll() {
  ResetPen();
  if (caps_.bce && !caps_.clear.empty()) {
    // Cleared in the colours of the margins, the terminal holds black spaces everywhere.
    SetPen(kMargin.attr);
    Put(caps_.clear);
    for (auto& row : shown_) std::fill(std::begin(row), std::end(row), kMargin);
    all_ = false;
  } else {
    Put(caps_.clear);
    all_ = true;
  }
  at_row_ = at_col_ = caps_.clear.empty() ? 0 : 1;
}

bool Terminal::Erasable(const Cell& cell) const {
  const Style& style = styles_[cell.attr];
  return caps_.bce && (cell.ch == ' ' || style.blank) && !style.bold && !style.blink &&
         !style.reverse;
}

int Terminal::BlankTail() const {
  if (caps_.ed.empty()) return kRows * kMaxColumns;
  const Cell* cells = &frame_[0][0];
  int start = kRows * kMaxColumns;
  const Cell last = cells[start - 1];
  if (!Erasable(last)) return start;
  while (start > 0 && cells[start - 1] == last) --start;
  return start;
}

bool Terminal::DrawRow(int r, int tail) {
  Cell* shown = shown_[r];
  const Cell* want = frame_[r];
  static_assert(sizeof(Cell) == 2, "cells compared as bytes");
  if (!all_ && std::memcmp(shown, want, sizeof frame_[r]) == 0) return true;
  for (int c = 0; c < kMaxColumns; ++c) {
    const Cell cell = want[c];
    if (!all_ && cell == shown[c]) continue;
    if (r * kMaxColumns + c >= tail) {
      // Everything from here to the end of the screen is one blank: erased at once.
      MoveTo(r + 1, c + 1);
      SetPen(cell.attr);
      Put(caps_.ed);
      std::fill(&shown_[r][c], &shown_[0][0] + kRows * kMaxColumns, cell);
      return false;
    }
    if (r == kRows - 1 && c == kMaxColumns - 1 && !caps_.last_cell) {
      shown[c] = cell;  // writing it would scroll the screen
      continue;
    }
    if (caps_.bce && Erasable(cell)) {
      // A run of the same blank, erased to the end of the row or by a count.
      int end = c;
      while (end + 1 < kMaxColumns && want[end + 1] == cell) ++end;
      const int n = end - c + 1;
      const bool to_the_end = end == kMaxColumns - 1 && (r < kRows - 1 || caps_.last_cell);
      if ((to_the_end && !caps_.el.empty() && n >= 3) || (n >= kEraseRun && !caps_.ech.empty())) {
        MoveTo(r + 1, c + 1);
        SetPen(cell.attr);
        if (to_the_end && !caps_.el.empty())
          Put(caps_.el);
        else
          Put(Counted(ech_, caps_.ech, n));
        std::fill(shown + c, shown + end + 1, cell);
        c = end;
        continue;
      }
    }
    if (at_row_ != r + 1 || at_col_ != c + 1) MoveTo(r + 1, c + 1);
    if (pen_ != cell.attr) SetPen(cell.attr);
    PutGlyph(cell);
    shown[c] = cell;
    if (++at_col_ > kMaxColumns) at_row_ = at_col_ = 0;  // at the margin: not known where
  }
  return true;
}

void Terminal::DrawFrame() {
  const Screen& screen = console_->screen();
  const int width = screen.Width();
  const int offset = width == 40 ? kNarrowOffset : 0;
  for (int r = 0; r < kRows; ++r) {
    Cell* row = frame_[r];
    std::fill(row, row + offset, kMargin);
    std::copy_n(&screen.At(r + 1, 1), width, row + offset);
    std::fill(row + offset + width, row + kMaxColumns, kMargin);
  }
  if (full_redraw_) ClearAll();
  const int tail = BlankTail();
  for (int r = 0; r < kRows && DrawRow(r, tail); ++r) {
  }
  all_ = false;
  full_redraw_ = false;
  PlaceCursor(offset);
}

void Terminal::ShowSizeNotice() {
  if (columns_ == notice_width_ && rows_ == notice_height_) return;
  notice_width_ = columns_;
  notice_height_ = rows_;
  full_redraw_ = true;
  char text[96];
  std::snprintf(text, sizeof text, "Il terminale deve avere almeno 80x25 caratteri (ora %dx%d)",
                columns_, rows_);
  // Broken into lines at spaces where the terminal is too narrow for it, each line centred.
  std::vector<std::string> broken{""};
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    if (!broken.back().empty() && broken.back().size() + 1 + word.size() > std::size_t(columns_))
      broken.emplace_back();
    if (!broken.back().empty()) broken.back() += ' ';
    broken.back() += word;
  }
  ClearAll();
  SetPen(kMargin.attr);
  const int top = std::max(0, (rows_ - static_cast<int>(broken.size())) / 2);
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const int x = std::max(0, (columns_ - static_cast<int>(broken[i].size())) / 2);
    Put(tiparm(caps_.cup.c_str(), top + static_cast<int>(i), x));
    Put(std::string_view(broken[i]).substr(0, static_cast<std::size_t>(columns_)));
  }
  at_row_ = at_col_ = 0;
  if (cursor_shown_) {
    Put(caps_.civis);
    cursor_shown_ = false;
  }
  Send();
}

void Terminal::PlaceCursor(int offset) {
  if (console_->CursorVisible()) {
    const int width = console_->screen().Width();
    const int col = std::min(std::max(console_->CursorColumn(), 1), width);
    MoveTo(console_->CursorRow(), offset + col);
    if (!cursor_shown_) {
      Put(caps_.cnorm);
      cursor_shown_ = true;
    }
  } else if (cursor_shown_) {
    Put(caps_.civis);
    cursor_shown_ = false;
  }
}

void Terminal::Present() {
  if (!TakenOver()) return;
  RingDue();
  TakeScreenEvents();
  if (rows_ < kRows || columns_ < kMaxColumns) {
    ShowSizeNotice();
    return;
  }
  if (console_ == nullptr) return;
  DrawFrame();
  Send();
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
  throw Ended{128 + SIGHUP, ""};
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
  if (!EventWaiting()) return false;
  if (g_events.load() & (kResizeEvent | kResumeEvent)) Present();
  return TakeEvents(kBreakEvent) != 0;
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
    Put(caps_.bel);  // sent at once, with whatever is gathered
    Send();
  }
  playing_until_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
}

void Terminal::Exit(int status, const std::string& note) {
  Present();  // the last screen, a fatal report included, reaches the terminal before it goes
  throw Ended{status, note};
}

}  // namespace terminal
