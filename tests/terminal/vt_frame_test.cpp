// Cases of the frames sent to a console that takes virtual-terminal sequences: which cells each
// frame writes, where, in which colours, and the size notice.
#include "terminal/vt_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace {

using console::MakeAttribute;
using console::Screen;
using terminal::VtFrames;
using terminal::VtRun;

// The glyphs a run shows, without its sequences.
std::u32string Glyphs(const std::string& text) {
  std::u32string glyphs;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\x1b') {
      // Continues just past the letter that ends the sequence, so none of its digits count as
      // glyphs.
      i = text.find_first_of("Hm", i) + 1;  // the program sends CUP and SGR only
      continue;
    }
    glyphs += console::NextCodePoint(text, i);
  }
  return glyphs;
}

// How many UTF-16 units a run takes, as a Windows console counts them.
std::size_t Units(const std::string& text) {
  // Sequences are counted as well as glyphs. A code point above 0xFFFF takes a surrogate pair,
  // hence 2; `NextCodePoint` moves `i` on.
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();)
    units += console::NextCodePoint(text, i) > 0xFFFF ? 2 : 1;
  return units;
}

TEST(VtFrames, FirstFrameWritesEveryCellOfTheCornerInShortRuns) {
  for (int width : {80, 40}) {
    Screen screen;
    screen.Reset(width, MakeAttribute(4, 0));
    screen.At(1, 1) = {0xC9, MakeAttribute(14, 4)};
    VtFrames frames;
    const std::vector<VtRun> runs = frames.Frame(screen);
    std::vector<std::u32string> rows(25);
    for (const VtRun& run : runs) {
      // `rfind` from position 0 can match only at the start, so each run must begin by placing the
      // cursor.
      EXPECT_EQ(run.text.rfind(VtFrames::Place(run.row, run.col), 0), 0u) << run.text;
      EXPECT_LE(Units(run.text), 72u) << run.text;
      // Runs of a row must come from left to right without gaps: after 30 glyphs the next starts
      // at column 31.
      EXPECT_EQ(rows[run.row - 1].size() + 1, static_cast<std::size_t>(run.col));
      rows[run.row - 1] += Glyphs(run.text);
    }
    for (const std::u32string& row : rows) EXPECT_EQ(row.size(), 80u) << width;
    // A 40-column screen stands in the middle of the 80 columns: (80 - 40) / 2 = 20 blank cells
    // come before it.
    const std::size_t corner = width == 40 ? 20 : 0;
    EXPECT_EQ(rows[0][corner], U'\u2554') << width;
  }
}

TEST(VtFrames, ColoursAreSgrInThePcPaletteOrder) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  // PC colours have blue as 1 and red as 4, SGR the reverse: 1 becomes 34, and background 4
  // becomes 41. Colours from 8 up use the 90s, so 14 is 6 + 8, giving 93.
  for (const Case& c :
       {Case{MakeAttribute(7, 0), "\x1b[0;37;40m"}, Case{MakeAttribute(14, 4), "\x1b[0;93;41m"},
        Case{MakeAttribute(1, 6), "\x1b[0;34;43m"}, Case{MakeAttribute(9, 3), "\x1b[0;94;46m"},
        Case{MakeAttribute(12, 0, true), "\x1b[0;91;40;5m"}}) {
    Screen screen;
    screen.Reset(80, c.attr);
    VtFrames frames;
    // `c.sgr + 1` leaves the Esc out of the failure message.
    EXPECT_NE(frames.Frame(screen).front().text.find(c.sgr), std::string::npos) << c.sgr + 1;
  }
}

TEST(VtFrames, LaterFramesWriteOnlyWhatChanged) {
  Screen screen;
  screen.Reset(80, MakeAttribute(7, 0));
  VtFrames frames;
  // Sets the state that the following frames are compared with.
  frames.Frame(screen);
  EXPECT_TRUE(frames.Frame(screen).empty());
  screen.At(21, 13) = {'I', MakeAttribute(9, 0)};
  screen.At(21, 14) = {'n', MakeAttribute(9, 0)};
  screen.At(25, 80) = {'x', MakeAttribute(7, 0)};
  const std::vector<VtRun> runs = frames.Frame(screen);
  // The two neighbouring cells of one colour share a run.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (VtRun{21, 13, "\x1b[21;13H\x1b[0;94;40mIn"}));
  EXPECT_EQ(runs[1], (VtRun{25, 80, "\x1b[25;80H\x1b[0;37;40mx"}));
  // A new width, or a frame after `Invalidate`, writes everything again.
  screen.Reset(40, MakeAttribute(7, 0));
  // 25 rows of 80 cells, each in two runs because of the length limit.
  EXPECT_EQ(frames.Frame(screen).size(), 50u);
  frames.Invalidate();
  EXPECT_TRUE(frames.FullNext());
  EXPECT_EQ(frames.Frame(screen).size(), 50u);
}

TEST(VtFrames, CursorStandsOnTheScreensPlaceInTheWindow) {
  Screen screen;
  screen.Reset(40, MakeAttribute(7, 0));
  int row = 22, col = 40;
  VtFrames::CursorPlace(screen, row, col);
  // The place is changed through the arguments: column 40 moves right by 20.
  EXPECT_EQ(row, 22);
  EXPECT_EQ(col, 60);
  screen.Reset(80, MakeAttribute(7, 0));
  row = 21, col = 81;  // past the last column after an answer of 255 characters
  VtFrames::CursorPlace(screen, row, col);
  EXPECT_EQ(col, 80);
}

TEST(VtFrames, SizeNoticeIsCentredAndBrokenAtSpaces) {
  VtFrames frames;
  const std::vector<VtRun> wide = frames.SizeNotice(79, 25);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].row, 13);
  EXPECT_NE(wide[0].text.find("Il terminale deve avere almeno 80x25 caratteri (ora 79x25)"),
            std::string::npos);
  const std::vector<VtRun> narrow = frames.SizeNotice(30, 10);
  // The first 30 characters, up to "almeno", fill the width exactly, and the other 27 go below.
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_EQ(narrow[0].row, 5);
  EXPECT_NE(narrow[1].text.find("caratteri (ora 30x10)"), std::string::npos);
  for (const VtRun& run : narrow) EXPECT_LE(run.col - 1 + Glyphs(run.text).size(), 30u);
  // The notice has overwritten the window, so the next frame must be complete.
  EXPECT_TRUE(frames.FullNext());
}

}  // namespace
