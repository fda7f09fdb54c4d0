// The four scope screens, which name the chosen table's two files, set its layout, open the
// table data file and go on into the table-action dispatch, and the no-data screen.
#pragma once

#include "frame/program.h"

namespace scopes {

// The national scope screen (label 710).
frame::Jump NationalScope(frame::Program& p);
// The area scope screen (label 800).
frame::Jump AreaScope(frame::Program& p);
// The pastoral-region scope screen (label 910).
frame::Jump RegionScope(frame::Program& p);
// The diocese scope screen (label 1000).
frame::Jump DioceseScope(frame::Program& p);
// The no-data message screen (label 9500) for a diocese without a table.
frame::Jump NoData(frame::Program& p);

}  // namespace scopes
