// The list of the dioceses that `annuario --diocesi [TESTO]` prints without a terminal: one
// line per diocese, its code right-aligned in three columns, a space and its name in UTF-8
// without fill, in code order.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace frame {

// The line of diocese `code`, without its line end: for example "  1 Avezzano".
std::string DiocesiLine(int code);

// Writes the lines of the dioceses whose names contain `text` (case and accents folded; every
// diocese when `text` is empty) and gives back the exit status: 0, or 1 when none matches.
int ListDiocesi(std::string_view text, std::ostream& out);

}  // namespace frame
