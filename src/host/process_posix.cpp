// The process on POSIX systems: the arguments and the environment as they come.
#include <cstdlib>

#include "host/process.h"

namespace host {

std::vector<std::string> StartProcess(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const char* Environment(const char* name) { return std::getenv(name); }

}  // namespace host
