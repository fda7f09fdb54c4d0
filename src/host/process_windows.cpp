// The process on Windows: its arguments read wide, standard streams that carry UTF-8, and
// the environment in UTF-8.
#include "host/process.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <memory>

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

std::vector<std::string> StartProcess(int, char**) {
  // Standard output and standard error carry the program's bytes unchanged (binary mode) and a
  // console shows them as UTF-8; its output code page is given back when the process ends.
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  static FoundOutputCodePage found{GetConsoleOutputCP()};
  SetConsoleOutputCP(CP_UTF8);

  // The narrow arguments are in the ANSI code page, which cannot hold every name: the wide
  // command line is read again.
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

const char* Environment(const char* name) {
  static std::vector<std::unique_ptr<std::string>> values;  // kept for the callers' pointers
  std::string value;
  if (!EnvironmentValue(Wide(name).c_str(), value)) return nullptr;
  values.push_back(std::make_unique<std::string>(std::move(value)));
  return values.back()->c_str();
}

}  // namespace host
