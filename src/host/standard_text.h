// Usage: host::WriteText(host::kStandardOutput, help); host::Tell("annuario: %s\n", why);
//
// The program's text outside the screen: the help, the version, the list of the dioceses, the
// export's progress and summary, and every message. It is UTF-8 inside; a console shows it as
// its characters whatever the console's code page (on Windows it is written as UTF-16 with
// WriteConsoleW), and a file or a pipe gets the UTF-8 bytes as they are, the same on every
// system.
#pragma once

#include <string_view>

namespace host {

enum StandardStream { kStandardOutput, kStandardError };

// Writes all of `text` on `stream`; false when it cannot be written whole (a full disk, a
// closed pipe).
bool WriteText(StandardStream stream, std::string_view text);

// Writes the message that `format` and the arguments make (as printf does) on standard error;
// nowhere else is left to tell it when that fails.
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
