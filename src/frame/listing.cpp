// The diocese list of the command line, built from the diocese name table.
#include "frame/listing.h"

#include "console/cp437.h"
#include "scopes/names.h"

namespace frame {

std::string DiocesiLine(int code) {
  return scopes::ListedCode(code) + console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(code));
}

int ListDiocesi(std::string_view text, std::ostream& out) {
  const auto codes = scopes::FindDiocesi(text);
  for (int code : codes) out << DiocesiLine(code) << '\n';
  return codes.empty() ? 1 : 0;
}

}  // namespace frame
