// The lines of a table data file cut into cells: which bytes are rules, which lines hold cells,
// and the columns at which a line is cut. Lines are code page 437 as the table files hold them,
// one byte a column. Nothing here reads a file.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "program/table_columns.h"

namespace model {

// The junctions a full table's lines are cut at (the viewer's borders follow them), and the
// line from which they are the narrow ones.
using program::kNarrowJunctions;
using program::kWideJunctions;
inline constexpr std::size_t kNarrowFrom = program::kNarrowFromLine;

// Whether byte `b` is a box-drawing character (0xB3 to 0xDA).
bool IsBoxDrawing(unsigned char b);

// Whether byte `b` is a vertical rule between cells: every box-drawing character but the two
// horizontals, ─ and ═.
bool IsVerticalRule(unsigned char b);

// Whether `line` holds any cell: a byte that is neither a blank nor a box-drawing character.
// Empty lines and rule lines hold none.
bool HoldsCells(std::string_view line);

// Whether `line` is a rule between runs of rows: it holds no cell and draws a horizontal (─ or
// ═). A line of vertical rules and blanks alone is an empty row of a table, not a rule.
bool IsRuleLine(std::string_view line);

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

}  // namespace model
