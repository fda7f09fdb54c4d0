// Quoted names and values, and the Italian causes of system errors.
#include "console/messages.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console/system.h"

namespace console {

namespace {

// The length of the UTF-8 character at text[i] when it is a well-formed one (no overlong form,
// no surrogate, nothing past U+10FFFF) and no C1 control; 0 otherwise.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]); };
  const std::uint8_t lead = byte(0);
  std::size_t length;
  char32_t c;
  // C0 and C1 could begin only overlong forms and F5 upwards only values past U+10FFFF, so neither
  // they nor a stray continuation byte counts as a lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a text cut off inside a
  // character.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A8 starts as 3 and becomes 0xE8, "è".
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // The lead ranges still let some bad forms through: E0 9F BF decodes to 0x7FF, below the 0x800
  // that three bytes need.
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (c <= 0x9F) return 0;  // a C1 control
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      if (b == '\\' && !kBackslashSeparatesFolders) out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b == 0x1B) {
      out += "\\e";
      ++i;
    } else if (b == 0x07) {
      out += "\\a";
      ++i;
    } else if (const std::size_t length = b >= 0x80 ? CharacterLength(text, i) : 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      out += escape;
      ++i;
    }
  }
  return out;
}

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "non esiste";
    case ENOTDIR:
      return "non è una cartella";
    case EISDIR:
      return "è una cartella";
    case EEXIST:  // only a folder to be made meets it
      return "esiste già e non è una cartella";
    case ENOTEMPTY:
      return "è una cartella non vuota";
    case EACCES:
    case EPERM:
      return "permesso negato";
    case EROFS:
      return "file system di sola lettura";
    case ENOSPC:
#ifdef EDQUOT  // a quota of disk space, which not every system has
    case EDQUOT:
#endif
      return "spazio esaurito";
    case EFBIG:
      return "file troppo grande";
    case ELOOP:
      return "troppi collegamenti simbolici (probabilmente un anello)";
    case ENAMETOOLONG:
      return "nome troppo lungo";
    case EMFILE:
    case ENFILE:
      return "troppi file aperti";
    case ENOMEM:
      return "memoria esaurita";
    case EBADF:
      return "non è aperta";
    case EPIPE:
      return "chi legge ha chiuso la pipe";
    default:
      return std::string("errore del sistema: ") + std::strerror(error);
  }
}

}  // namespace console
