// The main menu, the table-action menu and the dispatch that carries out its answer.
#pragma once

#include "program/program.h"

namespace frame {

using program::Jump;
using program::Program;

// The main menu (label 420): redrawn on every arrival; asks until an answer of 1 to 5.
Jump MainMenu(Program& p);

// The table-action menu (label 2000): draws the menu over the scope screen, reads
// `ActionChoice` (2 becomes 3) and sends one end-of-line to the printer when printing was
// chosen.
void ActionMenu(Program& p);

// The table-action dispatch (labels 720, 830, 930, 1030): asks until an answer of 1 to 5, views
// and/or prints the table, and jumps back to the main menu or ends the program.
Jump Dispatch(Program& p);

}  // namespace frame
