// Messages formatted for standard error.
#include "host/standard_text.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace host {

void Tell(const char* format, ...) {
  // A message of usual length is made without taking memory: it may tell that there is none.
  char line[1024];
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int n = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof line) {
    WriteText(kStandardError, std::string_view(line, static_cast<std::size_t>(n)));
  } else if (n > 0) {
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    WriteText(kStandardError, text);
  }
  va_end(again);
}

}  // namespace host
