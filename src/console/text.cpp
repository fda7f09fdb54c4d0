// UTF-8 source texts turned into code page 437 bytes.
#include "console/text.h"

#include <cstdint>

#include "console/cp437.h"

namespace console {

std::string Cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    i += length;
    out.push_back(static_cast<char>(UnicodeToCp437(c).value_or('?')));
  }
  return out;
}

}  // namespace console
