// Code page 437: the 256 glyphs the screen shows for its character bytes, as Unicode code
// points (the control bytes 0x01-0x1F and 0x7F have their pictures, 0x00 is a space and 0xFF a
// no-break space), the way back from a typed character to its byte, a UTF-8 rendering of
// byte strings for the terminal and for messages, and the one reading of UTF-8 texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph of byte `b`.
char32_t Cp437ToUnicode(std::uint8_t b);

// The byte whose glyph is `c`; ASCII characters (U+0000-U+007F) are their own byte. Nothing
// when the code page has no such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// Appends the UTF-8 encoding of `c` to `out`.
void AppendUtf8(char32_t c, std::string& out);

// Reads the UTF-8 code point that starts at `i` of `s` and moves `i` past it. A byte that does
// not start a whole sequence is read as the code point of the same value, as Latin-1 would
// have it, and `i` moves on by that one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

// The glyphs of every byte of `bytes`, encoded in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace console
