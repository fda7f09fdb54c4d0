// Code page 437 texts written in the source as UTF-8: box-drawing characters and accented
// letters stay readable in the code and become the single bytes the screen and printer use.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The code page 437 bytes of a UTF-8 text, read by `NextCodePoint`; a character the code page
// lacks becomes '?'.
std::string Cp437(std::string_view utf8);

}  // namespace console
