// The code page 437 glyph table, sixteen bytes a line, and its reverse lookup.
#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace console {
namespace {

// Converts between single bytes, Unicode code points and UTF-8. A byte indexes `kGlyphs` directly,
// so an entry's position is its byte value and no entry may be moved. The way back is a binary
// search in `kReverse`, which is built from `kGlyphs` at compile time, so a changed glyph takes
// effect in both directions. Rendering a byte string chains the glyph lookup with the UTF-8
// encoder; the functions share no state but these constant tables.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ',      U'☺', U'☻',  U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○',  U'◙', U'♂', U'♀', U'♪', U'♫',
    U'☼',      U'►', U'◄',  U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑',  U'↓', U'→', U'←', U'∟', U'↔',
    U'▲',      U'▼', U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',',
    U'-',      U'.', U'/',  U'0', U'1', U'2', U'3', U'4', U'5', U'6',  U'7', U'8', U'9', U':', U';',
    U'<',      U'=', U'>',  U'?', U'@', U'A', U'B', U'C', U'D', U'E',  U'F', U'G', U'H', U'I', U'J',
    U'K',      U'L', U'M',  U'N', U'O', U'P', U'Q', U'R', U'S', U'T',  U'U', U'V', U'W', U'X', U'Y',
    U'Z',      U'[', U'\\', U']', U'^', U'_', U'`', U'a', U'b', U'c',  U'd', U'e', U'f', U'g', U'h',
    U'i',      U'j', U'k',  U'l', U'm', U'n', U'o', U'p', U'q', U'r',  U's', U't', U'u', U'v', U'w',
    U'x',      U'y', U'z',  U'{', U'|', U'}', U'~', U'⌂', U'Ç', U'ü',  U'é', U'â', U'ä', U'à', U'å',
    U'ç',      U'ê', U'ë',  U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É',  U'æ', U'Æ', U'ô', U'ö', U'ò',
    U'û',      U'ù', U'ÿ',  U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  U'á', U'í', U'ó', U'ú', U'ñ',
    U'Ñ',      U'ª', U'º',  U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«',  U'»', U'░', U'▒', U'▓', U'│',
    U'┤',      U'╡', U'╢',  U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜',  U'╛', U'┐', U'└', U'┴', U'┬',
    U'├',      U'─', U'┼',  U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠',  U'═', U'╬', U'╧', U'╨', U'╤',
    U'╥',      U'╙', U'╘',  U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█',  U'▄', U'▌', U'▐', U'▀', U'α',
    U'ß',      U'Γ', U'π',  U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω',  U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',      U'±', U'≥',  U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙',  U'·', U'√', U'ⁿ', U'²', U'■',
    U'\u00A0',
};

// The pictures of the control bytes 0x01-0x1F and 0x7F and the glyphs of 0x80-0xFF, sorted by
// code point, for the way back.
using Entry = std::pair<char32_t, std::uint8_t>;
// 31 control bytes (0x01-0x1F) plus 129 bytes from 0x7F to 0xFF; the count must match what the
// filter in the loop below lets through.
constexpr std::size_t kNonAscii = 31 + 129;
constexpr std::array<Entry, kNonAscii> kReverse = [] {
  std::array<Entry, kNonAscii> t{};
  std::size_t n = 0;
  // Starts at 1 because byte 0 shows a space, whose way back must be 0x20.
  for (int b = 1; b < 256; ++b)
    if (b < 0x20 || b >= 0x7F) t[n++] = {kGlyphs[b], static_cast<std::uint8_t>(b)};
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t b) { return kGlyphs[b]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  // Pairs compare by code point first, and 0 is the lowest byte, so the search lands on the entry
  // for `c` if there is one: U+00E9 finds 0x82.
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), Entry{c, 0});
  if (it == kReverse.end() || it->first != c) return std::nullopt;
  return it->second;
}

void AppendUtf8(char32_t c, std::string& out) {
  auto put = [&out](char32_t v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    // U+00E9 gives 0xC3 0xA9: the top bits 3, then the low six bits 0x29.
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<std::uint8_t>(s[i]);
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  // ASCII, a byte that cannot lead and a sequence cut off by the end of `s` all take this one-byte
  // path.
  if (length <= 1 || i + length > s.size()) {
    ++i;
    return lead;
  }
  // Keeps the lead's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
  char32_t c = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead is consumed, so the bytes after it are read afresh by the next call.
      ++i;
      return lead;
    }
    c = (c << 6) | (next & 0x3F);
  }
  i += length;
  return c;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  // Printable ASCII is its own glyph: most texts (a table's figures above all) are nothing else.
  bool ascii = true;
  // Where `char` is signed, bytes from 0x80 up are negative and fail the first test; otherwise
  // they fail the second. 0x7F is left out because its glyph is not ASCII.
  for (char b : bytes) ascii = ascii && b >= 0x20 && b < 0x7F;
  if (ascii) return std::string(bytes);
  std::string out;
  // Every glyph in the table lies below U+10000, so three bytes each is the upper bound.
  out.reserve(bytes.size() * 3);
  for (char b : bytes) AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(b)), out);
  return out;
}

}  // namespace console
