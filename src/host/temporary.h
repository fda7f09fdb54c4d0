// The export's temporary files and its folder, where the systems differ: a temporary file made
// safely under a name no one can guess, its removal when a signal ends the program, and why a
// folder or a file could not be made, in the words a user can act on.
#pragma once

#include <string>

#include "host/output.h"

namespace host {

// Makes a new, empty file in `folder` for writing, hidden and named after `name` with a part
// no one can guess ("." + name + "." + random letters + ".tmp"), never taking a file or a
// symbolic link that is there already: its descriptor, with its path in `path`, or -1 with the
// error in `error`. From then on, until `KeepOnSignal`, a Ctrl+C, SIGTERM or SIGHUP (one that
// the program was not started with ignored) removes the file before it ends the program as it
// would have.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& path,
                    int& error);

// Tells the removal on a signal that the file is now open as `fd` (-1: closed), on the systems
// where an open file cannot be removed.
void RemoveOnSignal(const std::string& path, int fd);

// Tells the removal on a signal to take away, from now until `KeepOnSignal`, the file `file`
// that a library writes by its name and then the folder `folder` made for it alone (the
// workbook's scratch folder).
void RemoveOnSignal(const std::string& file, const std::string& folder);

// Ends the removal on a signal: the file has its final name, or is gone.
void KeepOnSignal();

// The failure to tell for a file that could not be made in `folder` with `error`.
WriteFailure NoFileIn(const std::string& folder, int error);

// The failure to tell for the folder `folder` that could not be made with `error` (EEXIST when
// something that is no folder is there).
WriteFailure NoFolder(const std::string& folder, int error);

}  // namespace host
