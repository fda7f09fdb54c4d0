// The diocese list of the command line, built from the diocese name table.
#include "frame/listing.h"

#include <cstdio>

#include "console/cp437.h"
#include "scopes/names.h"

namespace frame {

std::string DioceseLine(int code) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d ", code);
  return number + console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(code));
}

int ListDioceses(std::string_view text, std::ostream& out) {
  const auto codes = scopes::FindDioceses(text);
  for (int code : codes) out << DioceseLine(code) << '\n';
  return codes.empty() ? 1 : 0;
}

}  // namespace frame
