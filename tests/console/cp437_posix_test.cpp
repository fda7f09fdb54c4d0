// Every glyph of the code page 437 table fills exactly one terminal cell, as the C library's
// wcwidth (POSIX's) measures it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>

#include "console/cp437.h"

namespace {

using console::Cp437ToUnicode;

TEST(Cp437, EveryGlyphIsOneCellWide) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(b)))), 1)
        << "byte " << b;
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
