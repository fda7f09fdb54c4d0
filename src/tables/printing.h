// The table printing routine (label 4000).
#pragma once

#include "program/program.h"

namespace tables {

// Sends every line of the table data file open as file #1 without its line end, one
// end-of-line, then every line of the table text file each followed by an end-of-line, and
// ends the printout.
void PrintTable(program::Program& p);

}  // namespace tables
