// The columns of a full table's lines, which the viewer's borders follow and the export cuts the
// lines at: a first column of 21 characters and five value columns down to line 23, the rule
// of line 24 where the columns change, then a first column of 21 characters and eight value
// columns of 6.
#pragma once

namespace program {

// The columns (counted from 1) of the junctions of the rules: above line 24 (the first and the
// last are the table's edges) and from line 24 on.
inline constexpr int kWideJunctions[] = {1, 23, 34, 45, 56, 67, 79};
inline constexpr int kNarrowJunctions[] = {1, 23, 30, 37, 44, 51, 58, 65, 72, 79};

// The line of a full table from which its columns are the narrow ones.
inline constexpr int kNarrowFromLine = 24;

}  // namespace program
