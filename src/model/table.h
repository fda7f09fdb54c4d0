// A table of the yearbook as a value: its heading, its blocks of header rows and data rows, its
// cells as figures, the symbol "-" or text, and the lines of its table text file as notes. The
// structure comes from the rules of the table data file, the indentation of the row labels and
// whether a cell holds a figure; no word of a heading or a label is looked at. A table whose
// lines do not make blocks says why, and keeps every line's cells as the page shows them.
// Texts are UTF-8 (each code-page-437 byte as the glyph the screen shows for it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "model/scope.h"

namespace model {

enum class CellKind {
  kEmpty,   // nothing but blanks
  kFigure,  // a whole number: digits, with "." between groups of three
  kNone,    // the symbol "-": no figure
  kText,    // anything else ("1°", "(1)", "Totale")
};

struct Cell {
  CellKind kind = CellKind::kEmpty;
  std::int64_t figure = 0;  // the number of a kFigure cell
  std::string text;         // the trimmed cell as the table shows it ("1.204", "-", "1°")
};

// The cell whose trimmed code-page-437 bytes are `cp437`.
Cell MakeCell(std::string_view cp437);

// `text` as single words: its runs of blanks made one blank, none at either end.
std::string JoinWords(std::string_view text);

struct Row {
  std::size_t line = 0;  // its line in the table data file, from 1
  std::string label;     // the first column, trimmed
  int indent = 0;        // the blanks before the label
  // The row of the same block (an index into `Block::rows`) whose label this one's is indented
  // under, or -1: "statali" under "Scuola primaria".
  int parent = -1;
  std::vector<Cell> cells;  // the value columns, one cell each

  bool IsSubRow() const { return parent >= 0; }
};

struct Block {
  int number = 0;                                // from 1, in the order of the table
  std::size_t first_line = 0;                    // the line of its first header row
  std::vector<std::vector<std::string>> header;  // the header rows' cells, first column first
  std::string section;                           // the first column's header words joined
  std::vector<std::string> columns;              // each value column's header words joined
  std::vector<Row> rows;                         // the data rows

  // The label of the row that row `index` belongs to at the top: its own when it is no
  // sub-row.
  const std::string& TopLabel(std::size_t index) const;
};

// A line of the table data file that holds cells, cut as the page shows it (the heading
// excepted): the first cell is the row label's column.
struct Line {
  std::size_t number = 0;
  std::vector<Cell> cells;
};

// Why a table does not make blocks, and from which line (0: the table as a whole). `reason`
// is said in Italian, to be told to the user.
struct Misfit {
  std::size_t line = 0;
  std::string reason;
};

struct Table {
  std::string heading;             // line 1, trimmed
  std::vector<Block> blocks;       // empty when the table does not fit
  std::optional<Misfit> misfit;    // set when the table does not fit
  std::vector<Line> lines;         // every line that holds cells, but the heading
  std::vector<std::string> notes;  // the table text file's lines, trailing blanks taken off
  std::size_t line_count = 0;      // the lines of the table data file

  bool Fits() const { return !misfit; }
};

// The table made of the lines of its table data file (`data`, code page 437, without their
// line ends) and of its table text file (`text`), the rows cut as `form` wants.
Table MakeTable(std::span<const std::string> data, std::span<const std::string> text, Form form);

// The lines of the file open as file `number`, read to its end.
std::vector<std::string> ReadAllLines(console::Files& files, int number);

// The table whose table data file is open as file #1 and whose table text file is open as
// file #5, both read to their end. Errors of the files go up as numbered errors.
Table ReadTable(console::Files& files, Form form);

// The lines of a printout of tables (code page 437, as printed) at which a block begins: each
// rule directly above a run of rows that holds no figure behind its first column, the block's
// header. The lines are cut at their vertical rules alone, since a printed line is not always
// one line of a table data file.
std::vector<std::size_t> BlockOpenings(std::span<const std::string> lines);

// The year of the yearbook that `heading` names: its first number of four digits, standing
// alone; nothing when it has none.
std::optional<int> YearOf(std::string_view heading);

}  // namespace model
