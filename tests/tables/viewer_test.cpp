// The screen table viewer on small fixtures: the five screens of the long layouts, the short
// layout, files too short for their layout, an empty file, short lines 45 and 46, and the text
// page read as string fields.
#include "tables/viewer.h"

#include <gtest/gtest.h>

#include "console/text.h"
#include "frame/menus.h"
#include "support/folders.h"
#include "support/program_rig.h"

namespace {

using testing_support::ProgramRig;
using testing_support::RowText;
using testing_support::TableLine;
using testing_support::TableLines;

// Bright yellow on black: foreground 14 in the low four bits, background 0, no blink.
constexpr int kYellow = 0x0E;

// What one viewer run left behind. `error` is empty when the routine ran to its end; `screens`
// holds one copy of the screen per key taken, in order, so its size is also the number of
// keypresses the view waited for and got.
struct View {
  std::optional<console::TrapError> error;
  std::vector<console::Screen> screens;
};

// Opens `data` as the table data file of a table in `layout` with `text` as its text file
// (none when null) and runs the viewer with `keys` keypresses ready.
View RunViewer(ProgramRig& rig, const std::string& data, const char* text, int layout,
               int keys = 5) {
  // The keypress handler has to be active before the viewer runs, as it is in the program once the
  // title is past.
  rig.PastTitle();
  rig.dir.Write("N061", data);
  // The rig's folder is fresh, so with a null `text` there is no NT061 at all, which is a
  // different case from an empty one: opening it gives error 53, while an empty file gives an
  // empty text page.
  if (text) rig.dir.Write("NT061", text);
  rig.p.TableFileName = "N061";
  rig.p.TextFileName = "NT061";
  rig.p.TableLayout = static_cast<float>(layout);
  // The viewer expects its table already open and closes it itself; the tests check file 1
  // afterwards.
  rig.files.FileOpenInput(program::kTableFile, "N061");
  // Five keys are enough for the long layouts: four table pages and the text page. Keys the view
  // does not take stay queued, so a test can count them with `Left`.
  rig.keys.Type(std::string(keys, 'k'));
  View view;
  view.error = program::CallRoutine(rig.p, [&] { tables::ViewTable(rig.p); });
  // The rig's list is never cleared, so a second run on the same rig would also return the screens
  // of the first.
  view.screens = rig.keys.screens;
  return view;
}

// Expects rows `first`..`first + count - 1` of `screen` to show lines `line`.. of the fixture.
void ExpectLines(const console::Screen& screen, int first, int line, int count,
                 const std::string& where) {
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(RowText(screen, first + i), TableLine(line + i)) << where << " row " << first + i;
}

// The borders' junctions stand where the sample yearbook's national table has its vertical
// rules: on a line of the first page (3) for the wide border, on a line of the eight value
// columns (25) for the narrow ones.
TEST(Viewer, BordersHaveTheirJunctionsInTheTableColumns) {
  const std::string table = testing_support::Contents(ANNUARIO_SOURCE_DIR "/data/N061");
  std::vector<std::string> lines;
  // Splits at CR LF; a last piece without one is dropped.
  for (std::size_t from = 0, end; (end = table.find("\r\n", from)) != std::string::npos;
       from = end + 2)
    lines.push_back(table.substr(from, end - from));
  ASSERT_GE(lines.size(), 25u);
  // The rule is several bytes in UTF-8 but a single byte in code page 437, so converting it first
  // lets the table be searched byte by byte.
  const char rule = console::Cp437("│")[0];
  // Takes a line number from 1 and gives columns from 1, to match the screen's own counting.
  auto rules_of = [&](int line) {
    std::vector<int> columns;
    for (std::size_t i = 0; i < lines[line - 1].size(); ++i)
      if (lines[line - 1][i] == rule) columns.push_back(static_cast<int>(i) + 1);
    return columns;
  };
  struct Case {
    const std::string& border;
    std::vector<int> junctions;
    std::string corners, junction;
  };
  for (const Case& c : {Case{tables::WideBottomBorder(), rules_of(3), "└┘", "┴"},
                        Case{tables::NarrowTopBorder(), rules_of(25), "┌┐", "┬"},
                        Case{tables::NarrowBottomBorder(), rules_of(25), "└┘", "┴"}}) {
    ASSERT_EQ(c.border.size(), 79u);
    // The outer rules must stand in columns 1 and 79, because that is where the border has its
    // corners.
    ASSERT_EQ(c.junctions.front(), 1);
    ASSERT_EQ(c.junctions.back(), 79);
    const std::string corners = console::Cp437(c.corners);
    for (int col = 1; col <= 79; ++col) {
      const bool junction =
          std::find(c.junctions.begin(), c.junctions.end(), col) != c.junctions.end();
      // Columns 1 and 79 are in the junction list too, so the corners have to be chosen before the
      // junctions.
      const char expected = col == 1    ? corners[0]
                            : col == 79 ? corners[1]
                            : junction  ? console::Cp437(c.junction)[0]
                                        : console::Cp437("─")[0];
      EXPECT_EQ(c.border[col - 1], expected) << "column " << col;
    }
  }
}

TEST(Viewer, LayoutZeroShowsItsFiveScreens) {
  ProgramRig rig;
  const View view = RunViewer(rig, TableLines(83), "Nota uno\r\nNota due\r\n", 0);
  ASSERT_FALSE(view.error);
  // Asserted, not just expected, since the next statement indexes all five screens.
  ASSERT_EQ(view.screens.size(), 5u);
  const auto& [first, second, middle, last, text] =
      std::tie(view.screens[0], view.screens[1], view.screens[2], view.screens[3], view.screens[4]);

  ExpectLines(first, 1, 1, 23, "first page");
  // A border is 79 bytes, so the row's column 80 is left out of the comparison.
  EXPECT_EQ(first.RowBytes(24).substr(0, 79), tables::WideBottomBorder());
  EXPECT_EQ(RowText(first, 25), "");
  testing_support::ExpectCells(first, 1, 1, TableLine(1), kYellow);
  testing_support::ExpectBlank(first, 25, 1, 80, 0x00);

  EXPECT_EQ(RowText(second, 1), TableLine(1));
  EXPECT_EQ(second.RowBytes(2).substr(0, 79), tables::NarrowTopBorder());
  ExpectLines(second, 3, 25, 22, "second page");

  ExpectLines(middle, 1, 41, 22, "middle view");
  EXPECT_EQ(middle.RowBytes(23).substr(0, 79), tables::NarrowBottomBorder());
  EXPECT_EQ(RowText(middle, 24), "");

  EXPECT_EQ(RowText(last, 1), TableLine(1));
  EXPECT_EQ(last.RowBytes(2).substr(0, 79), tables::NarrowTopBorder());
  ExpectLines(last, 3, 64, 20, "last page");
  EXPECT_EQ(RowText(last, 23), "");

  EXPECT_EQ(RowText(text, 1), "Nota uno");
  EXPECT_EQ(RowText(text, 2), "Nota due");
  EXPECT_EQ(RowText(text, 3), "");

  // The layout was 0 going in, so this only shows it unchanged; the tests of layouts 1 and 2 show
  // it being reset.
  EXPECT_EQ(rig.p.TableLayout, 0);
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_FALSE(rig.files.IsOpen(5));
  EXPECT_EQ(rig.p.TableHeading, TableLine(1));
}

TEST(Viewer, LayoutOneLeavesOutLineSixtyTwoAndEndsWithLineEightyFour) {
  ProgramRig rig;
  const View view = RunViewer(rig, TableLines(84), "", 1);
  ASSERT_FALSE(view.error);
  ASSERT_EQ(view.screens.size(), 5u);
  const auto& middle = view.screens[2];
  const auto& last = view.screens[3];
  ExpectLines(middle, 1, 40, 22, "middle view");
  EXPECT_EQ(middle.RowBytes(23).substr(0, 79), tables::NarrowBottomBorder());
  ExpectLines(last, 3, 64, 21, "last page");
  for (const auto& screen : view.screens)
    for (int row = 1; row <= 25; ++row) EXPECT_NE(RowText(screen, row), TableLine(62));
  EXPECT_EQ(rig.p.TableLayout, 0);
  EXPECT_FALSE(rig.files.IsOpen(1));
}

TEST(Viewer, LinesNeverShownAreReadAndSkipped) {
  ProgramRig rig;
  const View view = RunViewer(rig, TableLines(90), "", 0);
  ASSERT_FALSE(view.error);
  for (const auto& screen : view.screens)
    for (int row = 1; row <= 25; ++row)
      for (int never : {24, 63, 84, 90}) EXPECT_NE(RowText(screen, row), TableLine(never));
}

// Files shorter than their layout: the view ends with error 62 at the first missing line.
TEST(Viewer, TooShortFilesEndTheViewAtTheFirstMissingLine) {
  struct Case {
    int lines, layout;
    std::size_t keypresses;   // screens seen before the view ended
    int last_row, last_line;  // what the screen shows when the view ends
  };
  for (const Case& c : {Case{82, 0, 3, 21, 82}, Case{83, 1, 3, 22, 83}, Case{50, 0, 2, 23, 50},
                        Case{23, 1, 1, 1, 1}}) {
    ProgramRig rig;
    const View view = RunViewer(rig, TableLines(c.lines), "", c.layout);
    ASSERT_TRUE(view.error) << c.lines;
    EXPECT_EQ(view.error->number, 62);
    EXPECT_EQ(view.screens.size(), c.keypresses) << c.lines;
    // Read from the live console, because the last captured screen dates from the last key and
    // lacks the lines printed since.
    EXPECT_EQ(RowText(rig.con.screen(), c.last_row), TableLine(c.last_line)) << c.lines;
    EXPECT_EQ(rig.trap.ErrorNumber(), 0) << "the handler resumed";
    EXPECT_FALSE(rig.trap.Handling());
  }
}

TEST(Viewer, ShortLayoutShowsFourteenLinesOnOnePage) {
  ProgramRig rig;
  const View view = RunViewer(rig, TableLines(20), nullptr, 2);
  ASSERT_FALSE(view.error) << "the text file is not needed";
  ASSERT_EQ(view.screens.size(), 1u);
  EXPECT_EQ(RowText(view.screens[0], 1), "");
  ExpectLines(view.screens[0], 2, 1, 14, "short page");
  EXPECT_EQ(RowText(view.screens[0], 16), "");
  EXPECT_EQ(rig.p.TableLayout, 0);
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_EQ(rig.keys.Left(), 4u);
}

TEST(Viewer, EmptyDataFileGivesOneBlackScreen) {
  ProgramRig rig;
  // The register is opened so that the test can see the view close it along with the table.
  rig.dir.Write("ANAG06", testing_support::Register());
  rig.files.FileOpenInput(program::kRegisterFile, "ANAG06");
  const View view = RunViewer(rig, "", "text", 1);
  ASSERT_FALSE(view.error);
  ASSERT_EQ(view.screens.size(), 1u);
  for (int row = 1; row <= 25; ++row) testing_support::ExpectBlank(view.screens[0], row, 1, 80, 0);
  EXPECT_EQ(rig.p.TableLayout, 1) << "an empty file leaves the layout as it was";
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_FALSE(rig.files.IsOpen(2));
}

TEST(Viewer, ShortLinesFortyFiveAndFortySixShareRowTwentyThree) {
  ProgramRig rig;
  std::string data;
  for (int k = 1; k <= 83; ++k) data += TableLine(k, k == 45 || k == 46 ? 40 : 79) + "\r\n";
  const View view = RunViewer(rig, data, "", 0);
  ASSERT_FALSE(view.error);
  const auto& second = view.screens[1];
  EXPECT_EQ(RowText(second, 23), TableLine(45, 40) + TableLine(46, 40));
  EXPECT_EQ(RowText(second, 24), "");
}

// The text page: string fields, one per row, at most 12.
TEST(Viewer, TextPageShowsStringFields) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;  // rows 1.. ; the rest up to 13 empty
  };
  std::string twenty;
  std::vector<std::string> first_twelve;
  // All twenty lines go into the file but only the first twelve are expected.
  for (int k = 1; k <= 20; ++k) {
    twenty += "riga " + std::to_string(k) + "\r\n";
    if (k <= 12) first_twelve.push_back("riga " + std::to_string(k));
  }
  for (const Case& c : {
           Case{"one comma", "Roma, Lazio\r\n", {"Roma", "Lazio"}},
           Case{"two commas", "uno,due,tre\r\nquattro\r\n", {"uno", "due", "tre", "quattro"}},
           Case{"quoted with commas", "\"a, b, c\"\r\nfine\r\n", {"a, b, c", "fine"}},
           Case{"empty first line", "\r\nseconda\r\n", {"", "seconda"}},
           Case{"leading blanks dropped", "   Nota\r\n", {"Nota"}},
           Case{"no bytes", "", {}},
           Case{"blanks after the last line end",
                "Nota uno\r\nNota due\r\n   ",
                {"Nota uno", "Nota due"}},
           Case{"blanks before the end-of-file mark", "Nota\r\n  \x1A\r\naltro\r\n", {"Nota"}},
           Case{"only blanks", "    ", {}},
           Case{"twenty lines", twenty, first_twelve},
       }) {
    ProgramRig rig;
    const View view = RunViewer(rig, TableLines(83), c.text.c_str(), 0);
    ASSERT_FALSE(view.error) << c.name;
    ASSERT_EQ(view.screens.size(), 5u) << c.name;
    // Row 13 is one past the most the page can show, so it must be empty even for the twenty-line
    // file.
    for (int row = 1; row <= 13; ++row) {
      const std::string expected = row <= static_cast<int>(c.rows.size()) ? c.rows[row - 1] : "";
      EXPECT_EQ(RowText(view.screens[4], row), expected) << c.name << " row " << row;
    }
    EXPECT_FALSE(rig.files.IsOpen(5)) << c.name;
  }
}

// The text file is opened only after the table pages, so all four are seen before error 53 ends
// the view.
TEST(Viewer, MissingTextFileEndsTheViewAfterTheTable) {
  ProgramRig rig;
  const View view = RunViewer(rig, TableLines(83), nullptr, 0);
  ASSERT_TRUE(view.error);
  EXPECT_EQ(view.error->number, 53);
  EXPECT_EQ(view.screens.size(), 4u);
  EXPECT_FALSE(rig.files.IsOpen(1));
}

// Through the dispatch: a view ended by an error leaves no file open, so the next scope opens
// its table normally.
TEST(Viewer, AViewEndedByAnErrorClosesItsFiles) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", testing_support::Register());
  rig.files.FileOpenInput(program::kRegisterFile, "ANAG06");
  // Answer 1 on the action menu is viewing without printing.
  rig.keys.Answer("1");
  rig.dir.Write("N061", TableLines(50));
  rig.p.TableFileName = "N061";
  rig.p.TextFileName = "NT061";
  rig.files.FileOpenInput(program::kTableFile, "N061");
  rig.PastTitle();
  // Two keys are all a 50-line table needs: the file runs out after the second page, before the
  // middle view can wait.
  rig.keys.Type("kk");
  // The failed view still leads back to the main menu, just as a complete one does.
  EXPECT_EQ(frame::Dispatch(rig.p), program::Jump::MainMenu);
  EXPECT_FALSE(rig.files.IsOpen(1));
  EXPECT_FALSE(rig.files.IsOpen(2));
  EXPECT_EQ(rig.keys.Left(), 0u) << "no further keypress after the failed view";
}

}  // namespace
