// The display: frames made from the console's screen, compared with what the terminal shows, and
// the changed cells gathered with the fewest plain moves, colours and erasures.
#include "terminal/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "console/cp437.h"

namespace terminal {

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

}  // namespace

Display::Display(DisplayStrings strings, Format format, Send send)
    : s_(std::move(strings)), format_(std::move(format)), send_(std::move(send)) {
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    Style& style = styles_[a];
    style.blink = (a & 0x80) != 0 && !s_.blink.empty();
    if (s_.colours >= 16) {
      style.fg = kTerminalColour[fg];
      style.bg = kTerminalColour[bg];
    } else if (s_.colours >= 8) {
      // Bright foregrounds are the bold ones; black on black is drawn as spaces in light
      // grey on black (and dark grey on black as light grey).
      if ((fg & 7) == 0 && bg == 0) {
        style.fg = 7;
        style.bg = 0;
        style.blank = fg == 0;
      } else {
        style.fg = kTerminalColour[fg & 7];
        style.bg = kTerminalColour[bg];
        style.bold = fg >= 8 && !s_.bold.empty();
      }
    } else {
      style.reverse = bg != 0 && !s_.rev.empty();
      style.bold = fg >= 8 && !s_.bold.empty();
    }
  }
  std::string utf8;
  for (int b = 0; b < 256; ++b) {
    utf8.clear();
    console::AppendUtf8(console::Cp437ToUnicode(static_cast<std::uint8_t>(b)), utf8);
    glyphs_[b].size = static_cast<std::uint8_t>(std::min(utf8.size(), sizeof glyphs_[b].bytes));
    std::memcpy(glyphs_[b].bytes, utf8.data(), glyphs_[b].size);
  }
  cup_.resize(kRows * kMaxColumns);
  cuf_.resize(kMaxColumns + 1);
  ech_.resize(kMaxColumns + 1);
  corner_scrolls_ = !s_.last_cell;
}

void Display::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  const bool fits = width >= kMaxColumns && height >= kRows;
  top_ = fits ? (height - kRows) / 2 : 0;
  left_ = fits ? (width - kMaxColumns) / 2 : 0;
  corner_scrolls_ = !s_.last_cell && top_ + kRows == height && left_ + kMaxColumns == width;
  std::fill(cup_.begin(), cup_.end(), std::string());
  full_redraw_ = true;
}

Display::Display(DisplayStrings strings, Format format, std::size_t max_piece, SendPiece send)
    : Display(std::move(strings), std::move(format), Send()) {
  max_piece_ = max_piece;
  send_piece_ = std::move(send);
}

Display::Display(SendRow send) : Display(DisplayStrings{}, Format(), Send()) {
  // The cells' attribute bytes are the console's own: no pen, no glyphs to choose.
  send_row_ = std::move(send);
}

void Display::Flush() {
  if (out_size_ == 0) return;
  if (max_piece_ > 0) {
    // A piece that ends on a blank is closed with sgr0: Wine's console sends the blanks at the
    // end of what it was given as an erasure to the end of the row, taking the cells after them.
    if (EndsOnBlank()) {
      Put(s_.sgr0);
      pen_ = -1;
    }
    send_piece_(piece_row_, std::string_view(out_, out_size_));
    // Where the console's cursor stands after a piece is not known: the next cell is placed.
    at_row_ = at_col_ = 0;
  } else {
    send_(std::string_view(out_, out_size_));
  }
  out_size_ = 0;
}

void Display::StartPiece(int row) {
  Flush();
  piece_row_ = row;
  ++pieces_started_;
}

std::size_t Display::PieceChars() const {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < out_size_; ++i)
    chars += (static_cast<unsigned char>(out_[i]) & 0xC0) != 0x80;  // UTF-8 lead bytes
  return chars;
}

bool Display::EndsOnBlank() const { return out_size_ > 0 && out_[out_size_ - 1] == ' '; }

void Display::PutMode(const std::string& mode) {
  if (max_piece_ > 0 && PieceChars() + mode.size() > max_piece_) StartPiece(piece_row_);
  Put(mode);
}

void Display::Put(std::string_view bytes) {
  if (out_size_ + bytes.size() > sizeof out_) Flush();  // only a frame far beyond any screen's
  const std::size_t n = std::min(bytes.size(), sizeof out_);
  std::memcpy(out_ + out_size_, bytes.data(), n);
  out_size_ += n;
}

void Display::PutGlyph(const Cell& cell) {
  if (out_size_ + 4 > sizeof out_) Flush();
  if (styles_[cell.attr].blank) {
    out_[out_size_++] = ' ';
    return;
  }
  const Glyph& glyph = glyphs_[cell.ch];
  std::memcpy(out_ + out_size_, glyph.bytes, 4);
  out_size_ += glyph.size;
}

const std::string& Display::Counted(std::vector<std::string>& cache, const std::string& form,
                                    int count) {
  std::string& formatted = cache[static_cast<std::size_t>(count)];
  if (formatted.empty()) formatted = format_(form, count, 0);
  return formatted;
}

const std::string& Display::CursorTo(int row, int col) {
  std::string& formatted = cup_[static_cast<std::size_t>((row - 1) * kMaxColumns + col - 1)];
  if (formatted.empty()) formatted = format_(s_.cup, top_ + row - 1, left_ + col - 1);
  return formatted;
}

void Display::MoveTo(int row, int col) {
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
    if (max_piece_ > 0) {
      // In pieces every other move is a cup.
    } else if (gap == 1 && !s_.cuf1.empty()) {
      Put(s_.cuf1);
      at_col_ = col;
      return;
    } else if (!s_.cuf.empty()) {
      Put(Counted(cuf_, s_.cuf, gap));
      at_col_ = col;
      return;
    }
  }
  if (max_piece_ == 0 && at_row_ > 0 && row == at_row_ + 1 && col == 1 && left_ == 0 &&
      !s_.cr.empty() && !s_.cud1.empty()) {
    Put(s_.cr);
    Put(s_.cud1);
  } else {
    if (max_piece_ > 0) StartPiece(top_ + row);
    Put(CursorTo(row, col));
  }
  at_row_ = row;
  at_col_ = col;
}

void Display::SetPen(std::uint8_t attr) {
  if (pen_ == attr) return;
  const Style& want = styles_[attr];
  Style have = pen_ >= 0 ? styles_[pen_] : Style{};
  if ((have.bold && !want.bold) || (have.blink && !want.blink) || (have.reverse && !want.reverse) ||
      (have.fg >= 0 && want.fg < 0) || (have.bg >= 0 && want.bg < 0)) {
    Put(s_.sgr0);
    have = Style{};
  }
  if (want.bold && !have.bold) Put(s_.bold);
  if (want.blink && !have.blink) Put(s_.blink);
  if (want.reverse && !have.reverse) Put(s_.rev);
  if (want.fg >= 0 && want.fg != have.fg) Put(s_.setaf[want.fg]);
  if (want.bg >= 0 && want.bg != have.bg) Put(s_.setab[want.bg]);
  pen_ = attr;
}

void Display::ClearAll() {
  if (max_piece_ > 0) StartPiece(1);
  Put(s_.sgr0);
  pen_ = -1;
  if (s_.bce && !s_.clear.empty()) {
    // Cleared in the colours of the margins, the terminal holds black spaces everywhere.
    SetPen(kMargin.attr);
    Put(s_.clear);
    for (auto& row : shown_) std::fill(std::begin(row), std::end(row), kMargin);
    all_ = false;
  } else {
    Put(s_.clear);
    all_ = true;
  }
  at_row_ = at_col_ = s_.clear.empty() || top_ > 0 || left_ > 0 ? 0 : 1;
  if (max_piece_ > 0) Flush();  // the clear by itself; the first cell is placed
  if (!all_) return;
  DrawMargins();
}

void Display::DrawMargins() {
  const int right = width_ - left_ - kMaxColumns;
  const int below = height_ - top_ - kRows;
  if (left_ == 0 && top_ == 0 && right <= 0 && below <= 0) return;
  for (int row = 0; row < height_; ++row) {
    if (row < top_ || row >= top_ + kRows) {
      PutMarginRun(row, 0, width_);
    } else {
      PutMarginRun(row, 0, left_);
      PutMarginRun(row, left_ + kMaxColumns, right);
    }
  }
  at_row_ = at_col_ = 0;
}

void Display::PutMarginRun(int row, int col, int count) {
  // The terminal's bottom-right cell stays as the clear left it where writing it scrolls.
  if (row == height_ - 1 && col + count == width_ && !s_.last_cell) --count;
  while (count > 0) {
    if (max_piece_ > 0) StartPiece(row + 1);
    Put(format_(s_.cup, row, col));
    SetPen(kMargin.attr);
    int n = count;
    if (max_piece_ > 0) {
      const std::size_t used = PieceChars() + s_.sgr0.size();
      n = std::min<int>(n, used < max_piece_ ? static_cast<int>(max_piece_ - used) : 1);
    }
    for (int i = 0; i < n; ++i) PutGlyph(kMargin);
    col += n;
    count -= n;
  }
}

bool Display::Erasable(const Cell& cell) const {
  const Style& style = styles_[cell.attr];
  return s_.bce && (cell.ch == ' ' || style.blank) && !style.bold && !style.blink && !style.reverse;
}

bool Display::ErasesAsMargin(const Cell& cell) const {
  return (top_ == 0 && left_ == 0 && width_ == kMaxColumns && height_ == kRows) ||
         styles_[cell.attr].bg == styles_[kMargin.attr].bg;
}

int Display::BlankTail() const {
  if (s_.ed.empty()) return kRows * kMaxColumns;
  const Cell* cells = &frame_[0][0];
  int start = kRows * kMaxColumns;
  const Cell last = cells[start - 1];
  if (!Erasable(last) || !ErasesAsMargin(last)) return start;
  while (start > 0 && cells[start - 1] == last) --start;
  return start;
}

bool Display::DrawRow(int r, int tail) {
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
      Put(s_.ed);
      std::fill(&shown_[r][c], &shown_[0][0] + kRows * kMaxColumns, cell);
      return false;
    }
    if (r == kRows - 1 && c == kMaxColumns - 1 && corner_scrolls_) {
      shown[c] = cell;  // writing it would scroll the screen
      continue;
    }
    if (s_.bce && Erasable(cell)) {
      // A run of the same blank, erased to the end of the row or by a count.
      int end = c;
      while (end + 1 < kMaxColumns && want[end + 1] == cell) ++end;
      const int n = end - c + 1;
      const bool to_the_end =
          end == kMaxColumns - 1 && (r < kRows - 1 || !corner_scrolls_) && ErasesAsMargin(cell);
      if ((to_the_end && !s_.el.empty() && n >= 3) || (n >= kEraseRun && !s_.ech.empty())) {
        MoveTo(r + 1, c + 1);
        SetPen(cell.attr);
        if (to_the_end && !s_.el.empty())
          Put(s_.el);
        else
          Put(Counted(ech_, s_.ech, n));
        std::fill(shown + c, shown + end + 1, cell);
        c = end;
        continue;
      }
    }
    const std::size_t mark = out_size_;
    const int pen = pen_;
    if (at_row_ != r + 1 || at_col_ != c + 1) MoveTo(r + 1, c + 1);
    if (pen_ != cell.attr) SetPen(cell.attr);
    PutGlyph(cell);
    if (max_piece_ > 0 && PieceChars() + (EndsOnBlank() ? s_.sgr0.size() : 0) > max_piece_) {
      // Too long for one piece: the cell begins the next one instead.
      out_size_ = mark;
      pen_ = pen;
      at_row_ = at_col_ = 0;
      MoveTo(r + 1, c + 1);
      SetPen(cell.attr);
      PutGlyph(cell);
    }
    shown[c] = cell;
    if (++at_col_ > kMaxColumns) at_row_ = at_col_ = 0;  // at the margin: not known where
  }
  return true;
}

void Display::Draw(const console::Screen& screen, const CursorState& cursor) {
  if (notice_width_ != 0) {
    notice_width_ = notice_height_ = 0;
    full_redraw_ = true;
  }
  const int width = screen.Width();
  const int offset = Compose(screen);
  if (send_row_) {
    SendRows();
    const int col = offset + std::min(std::max(cursor.col, 1), width);
    cursor_ = CursorState{cursor.row, col, cursor.visible};
    return;
  }
  if (full_redraw_) ClearAll();
  const int tail = BlankTail();
  for (int r = 0; r < kRows && DrawRow(r, tail); ++r) {
  }
  all_ = false;
  full_redraw_ = false;
  PlaceCursor(cursor, offset, width);
}

int Display::Compose(const console::Screen& screen) {
  const int width = screen.Width();
  const int offset = width == 40 ? kNarrowOffset : 0;
  for (int r = 0; r < kRows; ++r) {
    Cell* row = frame_[r];
    std::fill(row, row + offset, kMargin);
    std::copy_n(&screen.At(r + 1, 1), width, row + offset);
    std::fill(row + offset + width, row + kMaxColumns, kMargin);
  }
  return offset;
}

void Display::SendRows() {
  for (int r = 0; r < kRows; ++r) {
    if (!full_redraw_ && !all_ && std::memcmp(shown_[r], frame_[r], sizeof frame_[r]) == 0)
      continue;
    send_row_(r + 1, frame_[r]);
    std::copy_n(frame_[r], kMaxColumns, shown_[r]);
  }
  all_ = false;
  full_redraw_ = false;
}

void Display::Notice(int width, int height) {
  if (width == notice_width_ && height == notice_height_) return;
  notice_width_ = width;
  notice_height_ = height;
  full_redraw_ = true;
  char text[96];
  std::snprintf(text, sizeof text, "Il terminale deve avere almeno 80x25 caratteri (ora %dx%d)",
                width, height);
  // Broken into lines at spaces where the terminal is too narrow for it, each line centred.
  std::vector<std::string> broken{""};
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    if (!broken.back().empty() && broken.back().size() + 1 + word.size() > std::size_t(width))
      broken.emplace_back();
    if (!broken.back().empty()) broken.back() += ' ';
    broken.back() += word;
  }
  const int top = std::max(0, (height - static_cast<int>(broken.size())) / 2);
  if (send_row_) {
    // The same lines in the frame's cells, the rest black spaces.
    for (auto& row : frame_) std::fill(std::begin(row), std::end(row), kMargin);
    for (std::size_t i = 0; i < broken.size(); ++i) {
      const int r = top + static_cast<int>(i);
      const int x = std::max(0, (width - static_cast<int>(broken[i].size())) / 2);
      if (r >= kRows) break;
      for (int k = 0;
           k < static_cast<int>(broken[i].size()) && x + k < std::min(width, kMaxColumns); ++k)
        frame_[r][x + k] = Cell{static_cast<std::uint8_t>(broken[i][k]), kMargin.attr};
    }
    full_redraw_ = true;
    SendRows();
    cursor_.visible = false;
    return;
  }
  ClearAll();
  SetPen(kMargin.attr);
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const int x = std::max(0, (width - static_cast<int>(broken[i].size())) / 2);
    if (max_piece_ > 0) StartPiece(top + static_cast<int>(i) + 1);
    Put(format_(s_.cup, top + static_cast<int>(i), x));
    Put(std::string_view(broken[i]).substr(0, static_cast<std::size_t>(width)));
  }
  at_row_ = at_col_ = 0;
  if (cursor_shown_) {
    PutMode(s_.civis);
    cursor_shown_ = false;
  }
}

void Display::PlaceCursor(const CursorState& cursor, int offset, int width) {
  if (cursor.visible) {
    const int col = offset + std::min(std::max(cursor.col, 1), width);
    if (max_piece_ > 0) {
      // Placed by a piece of its own whenever anything was written since it was placed.
      if (pieces_started_ == cursor_piece_ && cursor.row == cursor_row_ && col == cursor_col_ &&
          cursor_shown_)
        return;
      at_row_ = at_col_ = 0;
      MoveTo(cursor.row, col);
      cursor_piece_ = pieces_started_;
      cursor_row_ = cursor.row;
      cursor_col_ = col;
    } else {
      MoveTo(cursor.row, col);
    }
    if (!cursor_shown_) {
      Put(s_.cnorm);
      cursor_shown_ = true;
    }
  } else if (cursor_shown_) {
    PutMode(s_.civis);
    cursor_shown_ = false;
  }
}

void Display::Invalidate(bool modes_lost) {
  full_redraw_ = true;
  notice_width_ = notice_height_ = 0;
  if (modes_lost) {
    pen_ = -1;
    at_row_ = at_col_ = 0;
    cursor_shown_ = false;
  }
}

}  // namespace terminal
