// Cases of the printout laid out on pages for the print spooler: the font for a page, the lines
// that fit, and where lines and pages break.
#include "console/printer_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

using console::LayOutPages;
using console::PrintedPage;

// The expected cell width is the printable width over 80 columns, rounded down but at least 1:
// 4760 / 80 gives 59, and 40 / 80 gives 1 instead of 0. The expected heights are 5/3 of the cell
// width, scaled by vertical over horizontal density and rounded down: 59 gives 98, and 30 at 300
// by 600 dpi gives 100.
TEST(PrinterPages, FontFillsThePrintableWidthWithEightyColumns) {
  struct Case {
    const char* name;
    console::PrintableArea area;
    int cell_width;
    int height;
  };
  for (const Case& c : {
           // A4 at 600 dpi, less the margins a laser printer keeps.
           Case{"A4 at 600 dpi", {4760, 6814, 600, 600}, 59, 98},
           Case{"Letter at 300 dpi", {2400, 3150, 300, 300}, 30, 50},
           Case{"twice as dense downwards", {2400, 6300, 300, 600}, 30, 100},
           Case{"narrower than the columns", {40, 100, 72, 72}, 1, 1},
       }) {
    const console::PrintFont font = console::FontFor(c.area);
    EXPECT_EQ(font.cell_width, c.cell_width) << c.name;
    EXPECT_EQ(font.height, c.height) << c.name;
    // An area under 80 units wide is exempt: with the smallest cell, 1, the line still needs 80
    // units and cannot fit in 40.
    if (c.area.width >= console::kPrintedColumns) {
      EXPECT_LE(font.cell_width * console::kPrintedColumns, c.area.width) << c.name;
    }
  }
}

TEST(PrinterPages, LinesPerPageAreTheWholeLinesThatFit) {
  // 61 lines take 61 * 111 = 6771 units; a 62nd would need 6882, more than the 6814 there are.
  EXPECT_EQ(console::LinesPerPage(6814, 111), 61);
  EXPECT_EQ(console::LinesPerPage(6660, 111), 60);  // exactly 60 lines
  EXPECT_EQ(console::LinesPerPage(50, 111), 1);     // a line taller than the page still prints
  // A line height of 0 must give one line, not a division by zero.
  EXPECT_EQ(console::LinesPerPage(100, 0), 1);
}

// The pages of `printout` as UTF-8 lines, for readable expectations; blocks begin at the
// printed lines `openings`.
std::vector<std::vector<std::string>> Pages(const std::string& printout, int lines_per_page,
                                            std::vector<std::size_t> openings = {}) {
  std::vector<std::vector<std::string>> pages;
  console::BlockOpenings find;
  // Without openings `find` stays an empty function, so the same helper also covers layout without
  // blocks. Otherwise the lambda ignores the lines it is handed and returns its own copy of the
  // fixed list.
  if (!openings.empty()) find = [openings](std::span<const std::string>) { return openings; };
  for (const PrintedPage& page : LayOutPages(printout, lines_per_page, find)) {
    pages.emplace_back();
    for (const std::u16string& line : page) {
      std::string utf8;
      // Each UTF-16 unit is converted by itself, which is enough here because the expected glyphs,
      // box lines and accented letters, take one unit each.
      for (char16_t c : line) console::AppendUtf8(c, utf8);
      pages.back().push_back(utf8);
    }
  }
  return pages;
}

TEST(PrinterPages, LinesAndPagesBreak) {
  using Lines = std::vector<std::vector<std::string>>;
  const std::string eighty(80, 'x');
  struct Case {
    const char* name;
    std::string printout;
    int lines_per_page;
    Lines pages;
  };
  // A full page stays open until something follows it. That is why three lines at three per page
  // leave no empty page behind, and a form feed right after a full page only closes it, while each
  // form feed on a fresh page yields an empty one. In the same way, a line of exactly 80 columns
  // gains no empty line from its CR LF.
  for (const Case& c : {
           Case{"empty printout", "", 3, {}},
           Case{"lines end at CR LF", "\r\nab\r\ncd\r\n", 3, {{"", "ab", "cd"}}},
           Case{"a full page, then a new one", "1\r\n2\r\n3\r\n4\r\n", 3, {{"1", "2", "3"}, {"4"}}},
           Case{"exactly one page", "1\r\n2\r\n3\r\n", 3, {{"1", "2", "3"}}},
           Case{"last line without its end", "ab\r\ncd", 3, {{"ab", "cd"}}},
           Case{"LF alone ends a line too", "ab\ncd\n", 3, {{"ab", "cd"}}},
           Case{"eighty columns stay one line", eighty + "\r\n", 3, {{eighty}}},
           Case{"a longer line goes on", eighty + "yz\r\n", 3, {{eighty, "yz"}}},
           Case{"form feed ends the page", "a\r\n\fb\r\n", 3, {{"a"}, {"b"}}},
           Case{"form feed in a line", "a\fb\r\n", 3, {{"a"}, {"b"}}},
           Case{"form feed on a fresh page", "\f\fa\r\n", 3, {{}, {}, {"a"}}},
           Case{"form feed after a full page", "1\r\n2\r\n\f3\r\n", 2, {{"1", "2"}, {"3"}}},
           Case{"code page 437 glyphs", "\xDA\xC4\xBF Citt\x85\r\n", 3, {{"┌─┐ Città"}}},
       }) {
    EXPECT_EQ(Pages(c.printout, c.lines_per_page), c.pages) << c.name;
  }
}

// A page breaks early only before a block that fits on a page but not on what is left of it.
TEST(PrinterPages, PagesBreakBetweenBlocks) {
  using Lines = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string printout;
    int lines_per_page;
    std::vector<std::size_t> openings;
    Lines pages;
  };
  const std::string six = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  // With openings {0, 3} and four lines per page, the second block needs three lines where one is
  // left, so it moves to a new page. With {2}, the two lines ahead of the first opening count as
  // part of its block; the six together exceed a page, so they simply flow on and the heading is
  // not left alone.
  for (const Case& c : {
           Case{"no block: pages fill", six, 4, {}, {{"1", "2", "3", "4"}, {"5", "6"}}},
           Case{"the next block fits", six, 4, {0, 2, 4}, {{"1", "2", "3", "4"}, {"5", "6"}}},
           Case{"the next block does not fit", six, 4, {0, 3}, {{"1", "2", "3"}, {"4", "5", "6"}}},
           Case{"a block as long as a page", six, 4, {0, 2}, {{"1", "2"}, {"3", "4", "5", "6"}}},
           Case{"a block at the top of a page stays",
                six,
                3,
                {0, 3},
                {{"1", "2", "3"}, {"4", "5", "6"}}},
           Case{"the heading stays with the first block",
                six,
                4,
                {2},
                {{"1", "2", "3", "4"}, {"5", "6"}}},
           Case{"a block longer than a page goes on",
                six,
                3,
                {0, 1},
                {{"1", "2", "3"}, {"4", "5", "6"}}},
           Case{"a long block after a short one",
                six,
                3,
                {0, 2},
                {{"1", "2", "3"}, {"4", "5", "6"}}},
           Case{"blocks one after another",
                six,
                4,
                {0, 2, 3, 5},
                {{"1", "2", "3"}, {"4", "5", "6"}}},
           Case{"a wrapped line counts twice",
                std::string(81, 'x') + "\r\ny\r\nz\r\n",
                3,
                {0, 2},
                {{std::string(80, 'x'), "x"}, {"y", "z"}}},
           Case{"a form feed ends the block",
                "1\r\n2\r\n3\r\n\f4\r\n",
                4,
                {0, 1},
                {{"1", "2", "3"}, {"4"}}},
       }) {
    EXPECT_EQ(Pages(c.printout, c.lines_per_page, c.openings), c.pages) << c.name;
  }
}

// A table as the printing routine sends it: every line in order, none lost at the breaks.
TEST(PrinterPages, EveryLineOfALongPrintoutIsPrintedInOrder) {
  std::string printout = "\r\n";
  for (int i = 1; i <= 97; ++i) printout += "line " + std::to_string(i) + "\r\n";
  const auto pages = Pages(printout, 60);
  // Stops the test on a wrong page count, since the checks below index both pages.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), 60u);
  EXPECT_EQ(pages[1].size(), 38u);
  EXPECT_EQ(pages[0][1], "line 1");
  EXPECT_EQ(pages[1].front(), "line 60");
  EXPECT_EQ(pages[1].back(), "line 97");
}

}  // namespace
