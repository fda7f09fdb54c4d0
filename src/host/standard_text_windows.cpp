// The program's text on a standard handle: a console gets its characters through WriteConsoleW
// (the C runtime writes a console byte by byte, and a console shows the halves of a UTF-8
// letter as two wrong ones), a file or a pipe the UTF-8 bytes with WriteFile.
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/standard_text.h"
#include "host/text_windows.h"

namespace host {

namespace {

// The most characters or bytes of one call: old consoles refuse very long writes.
constexpr std::size_t kMostAtOnce = 8192;

}  // namespace

bool WriteText(StandardStream stream, std::string_view text) {
  const HANDLE out = GetStdHandle(stream == kStandardOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = Wide(text);
    std::wstring_view left = wide;
    while (!left.empty()) {
      std::size_t chunk = std::min(left.size(), kMostAtOnce);
      // A surrogate pair stays whole.
      if (chunk < left.size() && left[chunk - 1] >= 0xD800 && left[chunk - 1] <= 0xDBFF) --chunk;
      DWORD written = 0;
      if (!WriteConsoleW(out, left.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
          written == 0)
        return false;
      left.remove_prefix(written);
    }
    return true;
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(std::min(text.size(), kMostAtOnce)),
                   &written, nullptr) ||
        written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace host
