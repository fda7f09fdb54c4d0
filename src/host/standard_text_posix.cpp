// The program's text on a descriptor: the bytes as they are, whatever it is.
#include <unistd.h>

#include <cerrno>

#include "host/standard_text.h"

namespace host {

bool WriteText(StandardStream stream, std::string_view text) {
  const int fd = stream == kStandardOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace host
