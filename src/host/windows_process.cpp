// The process's arguments, standard streams and current folder on Windows.
#include "host/windows_process.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host/windows_text.h"

namespace host {

namespace {

// Stays 0 until a console's code page has been found, which is also how the exit handler knows
// there is nothing to restore.
UINT g_found_output_code_page = 0;

void GiveBackOutputCodePage() {
  if (g_found_output_code_page != 0) SetConsoleOutputCP(g_found_output_code_page);
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
  return arguments;
}

void UseUtf8StandardStreams() {
  // Text still buffered goes out under the old mode before the switch; binary mode then keeps "\n"
  // from becoming "\r\n".
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Saved only the first time: a second call would find CP_UTF8 and give that back at exit.
  if (g_found_output_code_page == 0) {
    g_found_output_code_page = GetConsoleOutputCP();
    if (g_found_output_code_page != 0) std::atexit(GiveBackOutputCodePage);
  }
  SetConsoleOutputCP(CP_UTF8);
}

int EnterFolderByName(const std::string& folder) {
  if (_wchdir(Wide(folder).c_str()) == 0) return 0;
  return errno;
}

}  // namespace host
