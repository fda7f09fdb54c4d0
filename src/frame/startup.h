// Start-up, the title screen and the keypress wait.
#pragma once

#include "frame/program.h"

namespace frame {

// Prepares the program, loads the diocese register under the start-up handler, draws the
// 40-column title screen and waits for a key.
void StartUp(Program& p);

// Draws the title screen (labels 20 to 190).
void TitleScreen(Program& p);

// The keypress wait (label 8260): holds until a key is pressed, then installs the handler at
// label 8300.
void KeypressWait(Program& p);

}  // namespace frame
