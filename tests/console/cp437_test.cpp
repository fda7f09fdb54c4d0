// The code page 437 glyph table: known bytes, the way back for typed characters, the UTF-8
// rendering (that every glyph fills exactly one terminal cell: cp437_posix_test.cpp).
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/text.h"

namespace {

using console::Cp437ToUnicode;
using console::Cp437ToUtf8;
using console::UnicodeToCp437;

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  for (int b = 1; b < 256; ++b) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b) << "byte " << b;
  }
  // Byte 0 is shown as a space, so its glyph reads back as the space byte.
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x0A, U'◙'}, {0x1F, U'▼'},      {0x20, U' '}, {0x41, U'A'},
      {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x85, U'à'},      {0x8A, U'è'}, {0x8D, U'ì'},
      {0x95, U'ò'}, {0x97, U'ù'}, {0x9E, U'₧'}, {0xB0, U'░'},      {0xBA, U'║'}, {0xBB, U'╗'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDA, U'┌'},      {0xDB, U'█'}, {0xE1, U'ß'},
      {0xE6, U'µ'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(c.byte)),
              static_cast<std::uint32_t>(c.glyph))
        << "byte " << int{c.byte};
}

TEST(Cp437, TypedCharacters) {
  EXPECT_EQ(UnicodeToCp437(U'\t'), 0x09);
  EXPECT_EQ(UnicodeToCp437(U'\x7F'), 0x7F);
  EXPECT_EQ(UnicodeToCp437(U'à'), 0x85);
  EXPECT_EQ(UnicodeToCp437(U'ä'), 0x84);
  EXPECT_EQ(UnicodeToCp437(U'♥'), 0x03);
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  // Characters the code page lacks.
  for (char32_t c : {U'€', U'À', U'ő', U'中', U'\U0001F600', U'\u0080'})
    EXPECT_FALSE(UnicodeToCp437(c).has_value()) << static_cast<std::uint32_t>(c);
}

TEST(Cp437, Utf8Rendering) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Cp437ToUtf8("Citt\x85 di Forl\x8D"), "Città di Forlì");
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "a b");
  EXPECT_EQ(Cp437ToUtf8("\x01\x7F\xFF"), "☺⌂\u00A0");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

// The code points `NextCodePoint` reads from `utf8`, one after another.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string points;
  for (std::size_t i = 0; i < utf8.size();) points += console::NextCodePoint(utf8, i);
  return points;
}

TEST(Cp437, Utf8Reading) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u32string points;
  };
  const Case cases[] = {
      {"sequences of one to four bytes", "a\u00E0\u2550\U0001F600", U"a\u00E0\u2550\U0001F600"},
      {"a Latin-1 byte reads as its letter", "citt\xE0", U"citt\u00E0"},
      {"a lone continuation byte", "a\x80z", U"a\u0080z"},
      {"a lead byte cut off by the end", "ab\xE2\x95", U"ab\u00E2\u0095"},
      {"a lead byte before a byte that does not continue it", "\xC3z", U"\u00C3z"},
      {"a byte that leads no sequence", "\xF8\xFF", U"\u00F8\u00FF"},
      {"nothing", "", U""},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePoints(c.utf8), c.points) << c.what;
  // The screen's texts read the same way: a Latin-1 letter becomes its byte, a point the code
  // page lacks a '?'.
  EXPECT_EQ(console::Cp437("\xE0 \u2550 \x80 \xE2\x95"), "\x85 \xCD ? \x83?");
}

}  // namespace
