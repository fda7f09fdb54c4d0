// The viewer's pages: the first page under its wide border, the second page between the
// heading and the narrow border, the middle view that scrolls in at the bottom, the last page
// and the text page. Which line goes where depends only on its place in the file and the layout.
#include "tables/viewer.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "console/text.h"
#include "program/table_columns.h"

namespace tables {

namespace {

// A border along the table's `junctions`: `left` and `right` at its edges, `junction` at the
// junctions between them, "─" elsewhere; in code page 437.
std::string Border(std::span<const int> junctions, std::string_view left, std::string_view junction,
                   std::string_view right) {
  std::string border;
  for (int col = 1; col <= junctions.back(); ++col) {
    const bool at_junction = std::find(junctions.begin(), junctions.end(), col) != junctions.end();
    border += col == 1 ? left : col == junctions.back() ? right : at_junction ? junction : "─";
  }
  return console::Cp437(border);
}

}  // namespace

const std::string& WideBottomBorder() {
  static const std::string border = Border(program::kWideJunctions, "└", "┴", "┘");
  return border;
}

const std::string& NarrowTopBorder() {
  static const std::string border = Border(program::kNarrowJunctions, "┌", "┬", "┐");
  return border;
}

const std::string& NarrowBottomBorder() {
  static const std::string border = Border(program::kNarrowJunctions, "└", "┴", "┘");
  return border;
}

void ViewTable(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(3000);
  auto& files = p.files;
  auto read = [&] { return files.FileReadLine(program::kTableFile); };
  auto print_line = [&](const std::string& line) {
    con.PrintText(line);
    con.PrintNewLine();
  };

  con.SetColour(0, 0);
  con.ClearScreen();
  con.SetColour(14, 0);
  con.PrintNewLine();

  if (files.FileAtEnd(program::kTableFile)) {
    program::KeypressWait(p);
    files.FileCloseAll();
    return;
  }

  if (p.TableLayout == 2) {
    p.TableLayout = 0;
    for (int k = 1; k <= 14; ++k) print_line(read());
    program::KeypressWait(p);
    files.FileCloseAll();
    return;
  }

  // First page: lines 1-23, then the wide border on row 24.
  for (int k = 1; k <= 23; ++k) {
    std::string line = read();
    if (k == 1) p.TableHeading = line;
    print_line(line);
  }
  con.MoveCursor(24, 1);
  con.PrintText(WideBottomBorder());
  program::KeypressWait(p);

  // Second page: the heading, the narrow border in place of line 24, lines 25-46.
  con.ClearScreen();
  print_line(p.TableHeading);
  for (int k = 1; k <= 22; ++k) {
    std::string line = read();
    if (k == 1) line = NarrowTopBorder();
    if (k == 22) {
      con.PrintText(line);
    } else {
      print_line(line);
    }
  }
  con.PrintText(read());
  program::KeypressWait(p);

  // The middle view scrolls in behind line 46; the last page follows the border. Counting the
  // lines of the last section from k = 1 (line 47): k = 16 is line 62, which layout 1 never
  // shows; k = 17 (line 63) gives way to the bottom border and ends the middle view with a
  // keypress wait; k = 18 (line 64) starts the last page under the heading and the top border.
  const int layout = p.TableLayout == 1 ? 1 : 0;
  p.TableLayout = 0;
  const int last_section = layout == 0 ? 37 : 38;
  for (int k = 1; k <= last_section; ++k) {
    std::string line = read();
    if (k == 17) line = NarrowBottomBorder();
    if (k == 18) {
      con.MoveCursor(1, 1);
      print_line(p.TableHeading);
      print_line(NarrowTopBorder());
    }
    if (!(k == 16 && layout == 1)) print_line(line);
    if (k == 17) {  // label 3030
      program::KeypressWait(p);
      con.ClearScreen();
    }
  }
  files.FileCloseAll();
  program::KeypressWait(p);
  con.ClearScreen();

  // The text page: at most 12 string fields, one per row. Blanks with nothing behind them hold
  // no field, so they end the page as the end of the file does (label 3100).
  files.FileOpenInput(program::kTextFile, p.TextFileName);
  p.AtLabel(3100);
  for (int row = 1;; ++row) {
    if (files.FileAtEndOfFields(program::kTextFile)) break;
    if (row == 13) {
      files.FileClose(program::kTextFile);
      break;
    }
    std::string field = files.FileReadString(program::kTextFile);
    con.MoveCursor(row, 1);
    print_line(field);
  }
  // The close below is for a page that ended at the end of the file; a page cut at row 13 has
  // closed the file already, before its wait, and closing a closed file does nothing.
  program::KeypressWait(p);  // label 3400
  files.FileClose(program::kTextFile);
}

}  // namespace tables
