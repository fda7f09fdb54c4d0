// A table line turned into the cells of a CSV row, and a row written out. Lines come in code
// page 437 as the table files hold them, one byte a column; rows go out in UTF-8. Nothing here
// reads or writes a file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/table_columns.h"

namespace csv {

// The junctions a full table's lines are cut at.
using program::kNarrowJunctions;
using program::kWideJunctions;

// Whether byte `b` is a box-drawing character (0xB3 to 0xDA).
bool IsBoxDrawing(unsigned char b);

// Whether byte `b` is a vertical rule between cells: every box-drawing character but the two
// horizontals, ─ and ═.
bool IsVerticalRule(unsigned char b);

// Whether `line` holds any cell: a byte that is neither a blank nor a box-drawing character.
// Empty lines and rule lines hold none.
bool HoldsCells(std::string_view line);

// `text` without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// Splits `line` into `cells`, each a trimmed view into `line`. The line is cut at each of its
// vertical rules and at each column of `junctions`; the byte at a cut is dropped when it is a
// rule or a blank, and otherwise begins the cell on the right, so that no text is lost. The
// stretch before the first cut and the one behind the last are cells only when they hold
// something; every stretch between two cuts is a cell, an empty one too (so that a line too
// short for its junctions still fills every column).
void SplitCells(std::string_view line, std::span<const int> junctions,
                std::vector<std::string_view>& cells);

// A cell's figure as a spreadsheet takes it: "-" as empty, a whole number written with
// thousands points ("1.204", "-12.345.678") as plain digits; any other text as it is.
std::string CleanNumber(std::string_view cell);

// Appends the code-page-437 `text` to `out` in UTF-8 as one CSV field: enclosed in double
// quotes, with each double quote doubled, when it holds `separator` or a double quote. Each
// byte becomes the glyph the screen shows for it, so a control byte becomes its picture and
// no line end can stand inside a field.
void AppendField(std::string& out, std::string_view text, char separator);

// Appends one row: the fields of `cells` (each cleaned by `CleanNumber` first when `figures`),
// separated by `separator`, and the line end CR LF.
void AppendRow(std::string& out, std::span<const std::string_view> cells, char separator,
               bool figures);

}  // namespace csv
