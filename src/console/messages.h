// Pieces of the program's messages on standard error: a name or a value quoted in a message,
// made harmless to the terminal, and the cause of a failed system call in Italian words.
#pragma once

#include <string>
#include <string_view>

namespace console {

// `text` as it may stand in a message: the control bytes (C0, DEL, and the C1 controls written
// in UTF-8) as \e for ESC, \a for BEL and \xHH for the others, each byte that is no part of a
// UTF-8 character as \xHH, and a backslash doubled; everything else unchanged. A folder named
// "/tmp/\e]2;x\a" can then neither retitle nor recolour the terminal that shows the message.
std::string Printable(std::string_view text);

// Why a system call failed with `error` (errno's numbers, on Windows also its own codes turned
// into them): Italian words for what a user can meet (no such file or folder, not a folder, a
// folder, permission denied, a full disk, a read-only file system, a loop of symbolic links, a
// name too long, too many open files, out of memory, a closed pipe...), otherwise the system's
// own text after an Italian lead. The one table of these words, for every message.
std::string SystemErrorText(int error);

}  // namespace console
