// The console layer's one look at the system it is built for: the few facts of the system that
// its portable code depends on.
#pragma once

namespace console {

#ifdef _WIN32
// On Windows a backslash separates the folders of a path (and is no character of a name).
inline constexpr bool kBackslashSeparatesFolders = true;
#else
inline constexpr bool kBackslashSeparatesFolders = false;
#endif

}  // namespace console
