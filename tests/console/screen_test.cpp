// Cell storage of the text screen.
#include "console/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(Screen, ScrollMovesRowsOneToTwentyFourAndKeepsRowTwentyFive) {
  console::Screen s;
  s.Reset(80, 0x07);
  s.At(1, 1).ch = 'a';
  s.At(2, 1).ch = 'b';
  s.At(24, 80).ch = 'c';
  s.At(25, 1).ch = 'd';
  s.ScrollUp(0x1E);
  EXPECT_EQ(s.At(1, 1).ch, 'b');
  EXPECT_EQ(s.At(23, 80).ch, 'c');
  // The vacated row 24 is blanked in the attribute handed to ScrollUp, 0x1E, and not in the 0x07
  // that Reset used.
  EXPECT_EQ(s.At(24, 80), (console::Cell{' ', 0x1E}));
  EXPECT_EQ(s.At(25, 1).ch, 'd');
}

TEST(Screen, EqualityLooksOnlyAtTheColumnsInUse) {
  console::Screen a, b;
  a.Reset(40, 0x30);
  b.Reset(40, 0x30);
  b.At(1, 41).ch = 'x';  // beyond the 40 columns in use
  EXPECT_EQ(a, b);
  b.At(1, 40).ch = 'x';
  EXPECT_NE(a, b);
  // Widths count too: a 40-column screen and an 80-column one differ.
  b.Reset(80, 0x30);
  EXPECT_NE(a, b);
}

}  // namespace
