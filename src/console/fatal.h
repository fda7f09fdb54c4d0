// The fatal report: the one line written when an error may not be handled, and the end.
#pragma once

#include <string>

#include "console/console.h"

namespace console {

// The report's text: "Error", the number, one space, " at pgm-ctr:", the location, one space.
std::string FatalReportText(int number, int location);

// Writes the report in light grey on black after a line break and ends the program with status
// 1; the same line is written on standard error once the terminal is given back, followed by
// `explanation` on a line of its own when there is one (it never shows on the screen).
[[noreturn]] void FatalReport(Console& console, int number, int location,
                              const std::string& explanation = "");

}  // namespace console
