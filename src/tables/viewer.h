// The screen table viewer (label 3000) and its three borders.
#pragma once

#include <string>

#include "program/program.h"

namespace tables {

// The borders the viewer draws in place of lines of the table, 79 code page 437 bytes each.
const std::string& WideBottomBorder();
const std::string& NarrowTopBorder();
const std::string& NarrowBottomBorder();

// Shows the table data file open as file #1 page by page in its layout, then the table text
// file on a page of its own, with a keypress wait after each screen.
void ViewTable(program::Program& p);

}  // namespace tables
