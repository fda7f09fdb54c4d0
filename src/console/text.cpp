// UTF-8 source texts turned into code page 437 bytes.
#include "console/text.h"

#include "console/cp437.h"

namespace console {

std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();)
    out.push_back(static_cast<char>(UnicodeToCp437(NextCodePoint(utf8, i)).value_or('?')));
  return out;
}

}  // namespace console
