// The step the screens take for each of their lines: the cursor to a place, a text, the end of
// the line.
#pragma once

#include <string_view>

#include "console/console.h"

namespace console {

// Moves the cursor to `row`, `col`, prints `text` and ends the line, so that the cursor then
// stands at column 1 of the next row.
inline void PrintAt(Console& con, int row, int col, std::string_view text) {
  con.MoveCursor(row, col);
  con.PrintText(text);
  con.PrintNewLine();
}

}  // namespace console
