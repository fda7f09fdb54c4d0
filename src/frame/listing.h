// The list of the dioceses that `annuario --diocesi [PAROLE]` prints without a terminal: one
// line per diocese, its code right-aligned in three columns, a space and its name in UTF-8
// without fill, in code order.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// The line of diocese `code`, without its line end: for example "  1 Avezzano".
std::string DiocesiLine(int code);

// The codes, in increasing order, of the dioceses that `words` ask for: a word of digits names
// the diocese of that code, any other word a text that the name must contain (case and accents
// folded). A diocese is listed when it is one of those named by code, if any are, and its name
// contains every text; no words list every diocese.
std::vector<int> FindDiocesi(std::span<const std::string> words);

// Writes the lines of the dioceses that `words` ask for and gives back the exit status: 0, or
// 1 when none answers.
int ListDiocesi(std::span<const std::string> words, std::ostream& out);

// The line for standard error when no diocese answers `words`.
std::string NoDiocesiFound(std::span<const std::string> words);

}  // namespace frame
