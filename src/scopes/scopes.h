// The four scope screens, which name the chosen table's two files, set its layout, open the
// table data file and go on into the table-action dispatch, and the no-data screen.
#pragma once

#include <string_view>

#include "program/program.h"

namespace scopes {

// The national scope screen (label 710).
program::Jump NationalScope(program::Program& p);
// The area scope screen (label 800).
program::Jump AreaScope(program::Program& p);
// The pastoral-region scope screen (label 910).
program::Jump RegionScope(program::Program& p);
// The diocese scope screen (label 1000).
program::Jump DiocesiScope(program::Program& p);
// The no-data message screen (label 9500) for a diocese without a table.
program::Jump NoData(program::Program& p);

// Why diocese `code` has no table, as the no-data screen says it (44 characters, two blanks at
// each end): its data are in Rome's (codes 79, 85 and 86) or it sent none.
std::string_view NoDataMessage(float code);

}  // namespace scopes
