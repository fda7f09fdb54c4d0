// The process's arguments and standard streams on Windows.
#include "host/process_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "host/text_windows.h"

namespace host {

namespace {

// The console's output code page as the process found it, given back at the process's exit.
struct FoundOutputCodePage {
  UINT page = 0;
  ~FoundOutputCodePage() {
    if (page != 0) SetConsoleOutputCP(page);
  }
};

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return arguments;
}

void UseUtf8StandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  static FoundOutputCodePage found{GetConsoleOutputCP()};
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace host
