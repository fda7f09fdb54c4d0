// Start-up and the title screen.
#pragma once

#include "program/program.h"

namespace frame {

using program::Program;

// Prepares the program, loads the diocese register under the start-up handler, draws the
// 40-column title screen and waits for a key.
void StartUp(Program& p);

// Draws the title screen (labels 20 to 190).
void TitleScreen(Program& p);

}  // namespace frame
