// The frames of a `Console` screen for a console that takes virtual-terminal sequences (the
// Windows console with ENABLE_VIRTUAL_TERMINAL_PROCESSING): the runs of cells that changed since
// the last frame, each placed with CUP, its glyphs in UTF-8 behind the SGR colours they need
// (the PC palette's blue and red, cyan and brown trade places; bright foregrounds are 90-97,
// blink is SGR 5); the 80 columns from the top-left corner, the 40-column title on columns
// 21-60 between blank margins; and the notice shown while the window is smaller than 80x25.
// Runs are kept short and each is written by itself at the start of its row: Wine's console
// passes the sequences on to its terminal but counts them as printed text, and must never see
// a row overflow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

namespace terminal {

// Text to write at a place of the window: row and column from 1.
struct VtRun {
  int row;
  int col;
  std::string text;
  bool operator==(const VtRun&) const = default;
};

class VtFrames {
 public:
  // Forgets what the window shows: the next frame draws every cell of the 80x25 corner.
  void Invalidate() { known_ = false; }
  // Whether the next frame draws every cell.
  bool FullNext() const { return !known_; }

  // The runs that bring the window from the last frame to `screen`.
  std::vector<VtRun> Frame(const console::Screen& screen);

  // Where the console's cursor `row`, `col` stands on the window.
  static void CursorPlace(const console::Screen& screen, int& row, int& col);
  // The CUP sequence to `row`, `col` of the window.
  static std::string Place(int row, int col);

  // The lines of the notice that a window of `width` x `height` must be at least 80x25, each
  // centred; the next frame is a full one.
  std::vector<VtRun> SizeNotice(int width, int height);

  // What gives the window back its plain colours.
  static std::string Leave() { return "\x1b[0m"; }

 private:
  void SetPen(std::string& out, std::uint8_t attr);

  console::Screen shown_;
  bool known_ = false;
  int pen_ = -1;  // the attribute in force, -1 when unknown
};

}  // namespace terminal
