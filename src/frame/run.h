// The whole program: start-up, then the main loop over screens.
#pragma once

#include "program/program.h"

namespace frame {

// Start-up, the title screen and then the main loop over screens; ends only through the end of
// the program.
[[noreturn]] void Run(program::Program& p);

}  // namespace frame
