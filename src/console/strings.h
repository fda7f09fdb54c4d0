// The longest string the program holds: a line or a field read from a file, an answer typed at
// a prompt, a file name.
#pragma once

#include <cstddef>

namespace console {

inline constexpr std::size_t kMaxStringBytes = 255;

}  // namespace console
