// Frames as virtual-terminal sequences: each changed run of cells after one cursor move, the
// colours set only when they change.
#include "terminal/vt_frame.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "console/cp437.h"

namespace terminal {

namespace {

using console::kMaxColumns;
using console::kRows;

// SGR colour numbers of the 16 PC colours, as offsets from 30 (foreground) or 40 (background);
// 60 more for the bright ones.
constexpr int kSgrColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 60, 64, 62, 66, 61, 65, 63, 67};

// The 40-column screen stands on window columns 21-60.
constexpr int kNarrowOffset = 20;

// The most characters of a run, sequences and glyphs together: a console that counts the
// sequences as printed text (Wine's) must not take a run for one that fills its row.
constexpr int kRunLength = 72;

}  // namespace

std::string VtFrames::Place(int row, int col) {
  char move[24];
  std::snprintf(move, sizeof move, "\x1b[%d;%dH", row, col);
  return move;
}

namespace {}  // namespace

void VtFrames::SetPen(std::string& out, std::uint8_t attr) {
  if (pen_ == attr) return;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  char sgr[32];
  std::snprintf(sgr, sizeof sgr, "\x1b[0;%d;%d%sm", 30 + kSgrColour[fg], 40 + kSgrColour[bg],
                (attr & 0x80) ? ";5" : "");
  out += sgr;
  pen_ = attr;
}

std::vector<VtRun> VtFrames::Frame(const console::Screen& screen) {
  std::vector<VtRun> runs;
  const bool all = !known_ || screen.Width() != shown_.Width();
  const int offset = screen.Width() == 40 ? kNarrowOffset : 0;
  const int columns = screen.Width();
  // The window's cell at `row`, `col`: the screen's, or a blank of the margins.
  auto cell = [&](int row, int col) {
    const int c = col - offset;
    return c >= 1 && c <= columns ? screen.At(row, c) : console::Cell{};
  };
  auto changed = [&](int row, int col) {
    const int c = col - offset;
    return all || (c >= 1 && c <= columns && screen.At(row, c) != shown_.At(row, c));
  };
  for (int r = 1; r <= kRows; ++r) {
    int c = 1;
    while (c <= kMaxColumns) {
      if (!changed(r, c)) {
        ++c;
        continue;
      }
      // One run of changed cells, placed with CUP, of at most kRunLength characters.
      VtRun run{r, c, Place(r, c)};
      int length = static_cast<int>(run.text.size());
      for (; c <= kMaxColumns && changed(r, c); ++c) {
        const console::Cell at = cell(r, c);
        const std::size_t before = run.text.size();
        SetPen(run.text, at.attr);
        length += static_cast<int>(run.text.size() - before) + 1;
        if (length > kRunLength) {
          run.text.resize(before);
          pen_ = -1;
          break;
        }
        console::AppendUtf8(console::Cp437ToUnicode(at.ch), run.text);
      }
      runs.push_back(std::move(run));
    }
  }
  shown_ = screen;
  known_ = true;
  return runs;
}

void VtFrames::CursorPlace(const console::Screen& screen, int& row, int& col) {
  const int offset = screen.Width() == 40 ? kNarrowOffset : 0;
  row = std::clamp(row, 1, kRows);
  col = offset + std::clamp(col, 1, screen.Width());
}

std::vector<VtRun> VtFrames::SizeNotice(int width, int height) {
  char text[96];
  std::snprintf(text, sizeof text, "Il terminale deve avere almeno 80x25 caratteri (ora %dx%d)",
                width, height);
  // Broken into lines at spaces where the window is too narrow for it.
  std::vector<std::string> lines{""};
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view word = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), word.size() + 1));
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > std::size_t(width))
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  std::vector<VtRun> runs;
  const int top = std::max(0, (height - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int x = std::max(0, (width - static_cast<int>(lines[i].size())) / 2);
    const int row = top + static_cast<int>(i) + 1;
    runs.push_back(VtRun{row, x + 1,
                         Place(row, x + 1) + Leave() +
                             lines[i].substr(0, static_cast<std::size_t>(std::max(width, 1)))});
  }
  known_ = false;
  pen_ = -1;
  return runs;
}

}  // namespace terminal
