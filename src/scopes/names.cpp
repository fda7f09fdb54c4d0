// The region and area name lists, the region screen's list made from them, and the folding that
// lets "trinita" find "SS. Trinità": every text is read as UTF-8 code points and each point is
// mapped to what it stands for in a search (a base letter, nothing, or itself).
#include "scopes/names.h"

#include "console/cp437.h"
#include "scopes/register.h"

namespace scopes {

namespace {

// The base letters of U+00C0 to U+00FF; nullptr for the two signs (× and ÷) that stay.
constexpr const char* kLatin1Bases[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   // C0
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",  // D0
    "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y",   // F0
};

// Whether `c` is an apostrophe or a spacing accent written in its place.
bool IsApostrophe(char32_t c) {
  return c == U'\'' || c == U'`' || c == U'\u00B4' || c == U'\u2018' || c == U'\u2019';
}

}  // namespace

const std::array<std::string_view, kRegions>& RegionNames() {
  static constexpr std::array<std::string_view, kRegions> kNames = {
      "ABRUZZO MOLISE", "BASILICATA", "CALABRIA",  "CAMPANIA", "EMILIA ROMAGNA", "LAZIO",
      "LIGURIA",        "LOMBARDIA",  "MARCHE",    "PIEMONTE", "PUGLIA",         "SARDEGNA",
      "SICILIA",        "TOSCANA",    "TRIVENETO", "UMBRIA"};
  return kNames;
}

std::string RegionListRow(int row) {
  // Where each column begins; its code stands right-aligned in the first two places.
  static constexpr std::size_t kColumnStarts[] = {0, 20, 44, 64};
  constexpr std::size_t kRowWidth = 79;
  std::string line;
  for (int column = 0; column < 4; ++column) {
    const int code = row + 4 * column;
    const std::string digits = std::to_string(code);
    line.resize(kColumnStarts[column], ' ');
    line += std::string(2 - digits.size(), ' ') + digits + ". ";
    line += RegionNames()[code - 1];
  }
  line.resize(kRowWidth, ' ');
  return line;
}

const std::array<std::string_view, kAreas>& AreaNames() {
  static constexpr std::array<std::string_view, kAreas> kNames = {"NORD", "CENTRO", "SUD"};
  return kNames;
}

int AreaOfRegion(int region) {
  // NORD: EMILIA ROMAGNA, LIGURIA, LOMBARDIA, PIEMONTE, TRIVENETO; CENTRO: LAZIO, MARCHE,
  // TOSCANA, UMBRIA; SUD: the others.
  static constexpr std::array<int, kRegions> kAreaOf = {3, 3, 3, 3, 1, 2, 1, 1,
                                                        2, 1, 3, 3, 3, 2, 1, 2};
  return kAreaOf[region - 1];
}

int RegionOfDiocesi(int code) {
  // The first diocese code of each region.
  static constexpr std::array<int, kRegions> kFirstCode = {1,   12,  18,  30,  55,  70,  92,  99,
                                                           109, 122, 139, 158, 168, 186, 204, 219};
  int region = 1;
  while (region < kRegions && kFirstCode[region] <= code) ++region;
  return region;
}

std::string DiocesiNameUnfilled(int code) {
  std::string name = DiocesiNameTable()[code - 1];
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string ListedCode(int code) {
  std::string digits = std::to_string(code);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits + ' ';
}

std::string FoldForSearch(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = console::NextCodePoint(utf8, i);
    if (c >= U'A' && c <= U'Z') {
      out += static_cast<char>(c - U'A' + U'a');
    } else if (IsApostrophe(c) || (c >= 0x300 && c <= 0x36F)) {
      // dropped: "Forli'" and "Forlì" both read "forli"
    } else if (c >= 0xC0 && c <= 0xFF && kLatin1Bases[c - 0xC0]) {
      out += kLatin1Bases[c - 0xC0];
    } else {
      console::AppendUtf8(c, out);
    }
  }
  return out;
}

bool NameContains(std::string_view cp437_name, std::string_view utf8_text) {
  return FoldForSearch(console::Cp437ToUtf8(cp437_name)).find(FoldForSearch(utf8_text)) !=
         std::string::npos;
}

std::vector<int> FindDiocesi(std::string_view utf8_text) {
  std::vector<int> codes;
  for (int code = 1; code <= kDiocesi; ++code)
    if (NameContains(DiocesiNameUnfilled(code), utf8_text)) codes.push_back(code);
  return codes;
}

}  // namespace scopes
