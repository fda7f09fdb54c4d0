// The process on Windows: its arguments in UTF-8, standard output and error that carry UTF-8
// to a console or a pipe.
#pragma once

#include <string>
#include <vector>

namespace host {

// The wide arguments of wmain in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);

// Makes standard output and standard error carry the program's bytes unchanged (binary mode)
// and a console show them as UTF-8; the console's output code page is given back when the
// process ends.
void UseUtf8StandardStreams();

}  // namespace host
