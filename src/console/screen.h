// The text screen as a value: 25 rows of cells, each a code page 437 byte and an attribute
// byte (bits 0-3 foreground, 4-6 background, 7 blink), at a width of 40 or 80 columns. Rows
// and columns count from 1. Two screens are equal when their width and every cell agree.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kMaxColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Builds an attribute byte from a foreground (0-15), a background (0-7) and the blink bit.
constexpr std::uint8_t MakeAttribute(int fg, int bg, bool blink = false) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | (blink ? 0x80 : 0));
}

class Screen {
 public:
  // The number of columns in use, 40 or 80.
  int Width() const { return width_; }

  // The cell at `row`, `col` (both from 1).
  Cell& At(int row, int col) { return cells_[(row - 1) * kMaxColumns + (col - 1)]; }
  const Cell& At(int row, int col) const { return cells_[(row - 1) * kMaxColumns + (col - 1)]; }

  // Sets the width and fills every cell with a space in `attr`.
  void Reset(int width, std::uint8_t attr);
  // Fills every cell of the screen with a space in `attr`.
  void Fill(std::uint8_t attr);
  // Moves rows 2-24 up to rows 1-23 and fills row 24 with spaces in `attr`.
  void ScrollUp(std::uint8_t attr);

  // The characters of one row as raw bytes, `Width()` of them.
  std::string RowBytes(int row) const;

  bool operator==(const Screen& other) const;

 private:
  int width_ = 80;
  std::array<Cell, kRows * kMaxColumns> cells_{};
};

}  // namespace console
