// The process as the program starts: its arguments and its environment, in UTF-8 on every
// system (process_posix.cpp, process_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace host {

// Makes ready the standard output and error (on Windows: the program's bytes unchanged, and a
// console that shows them as UTF-8) and gives the arguments after the program's name, in
// UTF-8 (on Windows read wide from the command line, in any language; `argv` is then passed
// over).
std::vector<std::string> StartProcess(int argc, char** argv);

// The value of the environment variable `name` in UTF-8, or null when it is not set. It stays
// valid until the program ends.
const char* Environment(const char* name);

}  // namespace host
