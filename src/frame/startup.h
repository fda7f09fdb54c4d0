// Start-up and the title screen.
#pragma once

#include <string>

#include "program/program.h"

namespace frame {

using program::Program;

// Prepares the program, loads the diocese register under the start-up handler, draws the
// 40-column title screen and waits for a key. When the register cannot be opened, the fatal
// report is followed on standard error by `MissingRegisterNote`.
void StartUp(Program& p);

// The line that says which file could not be opened in which folder (error 53: it is missing)
// and how to name the yearbook's folder instead.
std::string MissingRegisterNote(int number, const std::string& folder);

// Draws the title screen (labels 20 to 190).
void TitleScreen(Program& p);

}  // namespace frame
