// Cell storage of the text screen: filling, the scroll of rows 1-24 and comparison.
#include "console/screen.h"

#include <algorithm>

namespace console {

void Screen::Reset(int width, std::uint8_t attr) {
  width_ = width;
  Fill(attr);
}

void Screen::Fill(std::uint8_t attr) { cells_.fill(Cell{' ', attr}); }

// Each stored row is `kMaxColumns` cells long whatever the width. `row(25)` serves only as the
// exclusive end, so row 25 stays as it is. Copying forwards is sound because each row's
// destination lies before its source.
void Screen::ScrollUp(std::uint8_t attr) {
  auto row = [this](int r) { return cells_.begin() + (r - 1) * kMaxColumns; };
  std::copy(row(2), row(25), row(1));
  std::fill(row(24), row(25), Cell{' ', attr});
}

std::string Screen::RowBytes(int row) const {
  std::string bytes;
  for (int col = 1; col <= width_; ++col) bytes.push_back(static_cast<char>(At(row, col).ch));
  return bytes;
}

bool Screen::operator==(const Screen& other) const {
  if (width_ != other.width_) return false;
  // Only the columns in use count: at width 40, cells in columns 41-80 may differ.
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= width_; ++c)
      if (At(r, c) != other.At(r, c)) return false;
  return true;
}

}  // namespace console
