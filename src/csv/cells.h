// A table line turned into the cells of a CSV row, and a row written out. Lines come in code
// page 437 as the table files hold them, one byte a column; rows go out in UTF-8. Nothing here
// reads or writes a file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/lines.h"

namespace csv {

// The cutting of lines, the model's.
using model::HoldsCells;
using model::IsBoxDrawing;
using model::IsVerticalRule;
using model::kNarrowJunctions;
using model::kWideJunctions;
using model::SplitCells;
using model::TrimBlanks;

// A cell's figure as a spreadsheet takes it: "-" as empty, a whole number written with
// thousands points ("1.204", "-12.345.678") as plain digits; any other text as it is.
std::string CleanNumber(std::string_view cell);

// Whether the UTF-8 `text`, written as a field, would begin like a spreadsheet's formula: with
// "=", "+", "-", "@", a tab or a carriage return (or the glyph the screen shows for a tab or a
// carriage return byte of a table); a number ("-12", "1.204") and the symbol "-" alone do not.
bool BeginsLikeFormula(std::string_view text);

// Appends the UTF-8 `text` to `out` as one CSV field: after a "'" when it begins like a formula
// (so that a spreadsheet shows it as text and runs nothing); enclosed in double quotes, with
// each double quote doubled, when it holds `separator`, a double quote or a line end.
void AppendText(std::string& out, std::string_view text, char separator);

// Appends the code-page-437 `text` to `out` in UTF-8 as one CSV field, as `AppendText` does.
// Each byte becomes the glyph the screen shows for it, so a control byte becomes its picture
// and no line end can stand inside a field.
void AppendField(std::string& out, std::string_view text, char separator);

// Appends one row: the fields of `cells` (each cleaned by `CleanNumber` first when `figures`),
// separated by `separator`, and the line end CR LF.
void AppendRow(std::string& out, std::span<const std::string_view> cells, char separator,
               bool figures);

}  // namespace csv
