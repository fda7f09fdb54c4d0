// Writes a manual page from its template, putting in the lists of codes that the program holds:
// every template line that is exactly `.\" @AREE@`, `.\" @REGIONI@` or `.\" @DIOCESI@` becomes
// the lines of the areas, the pastoral regions or the dioceses, one "code name" line each, in
// the form of `annuario --diocesi` ("%3d %s"), for a no-fill block of the page. Characters
// outside ASCII are written as the formatter's \[uXXXX] escapes. In every other line,
// `@VERSION@` becomes the program's version and `@ESEMPIO@` the folder of the installed sample
// yearbook (which the install writes again when it installs under another prefix).
//
// Usage: annuario_manual TEMPLATE OUTPUT VERSION SAMPLE_FOLDER
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "scopes/names.h"
#include "scopes/register.h"

namespace {

// A text of code page 437 bytes as page text: backslashes doubled into \e, bytes past ASCII as
// the escapes of their glyphs.
std::string PageText(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\\') {
      out += "\\e";
    } else if (byte < 0x80) {
      out += ch;
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\[u%04X]",
                    static_cast<unsigned>(console::Cp437ToUnicode(byte)));
      out += escape;
    }
  }
  return out;
}

// One line of a list: the code in three columns, a space and the name.
std::string ListLine(int code, std::string_view cp437_name) {
  return scopes::ListedCode(code) + PageText(cp437_name) + "\n";
}

// Appends the lines that stand for the marker `line` to `out` and gives back which list it is
// (0 areas, 1 regions, 2 dioceses), or -1 when the line is no marker.
int Expand(const std::string& line, std::string& out) {
  if (line == ".\\\" @AREE@") {
    for (int k = 1; k <= scopes::kAreas; ++k) out += ListLine(k, scopes::AreaNames()[k - 1]);
    return 0;
  }
  if (line == ".\\\" @REGIONI@") {
    for (int k = 1; k <= scopes::kRegions; ++k) out += ListLine(k, scopes::RegionNames()[k - 1]);
    return 1;
  }
  if (line == ".\\\" @DIOCESI@") {
    for (int k = 1; k <= scopes::kDiocesi; ++k) out += ListLine(k, scopes::DiocesiNameUnfilled(k));
    return 2;
  }
  return -1;
}

// `line` with every `@NAME@` of `values` replaced.
std::string Substituted(std::string line, const std::pair<std::string_view, std::string>* values,
                        std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t at = line.find(values[i].first); at != std::string::npos;
         at = line.find(values[i].first, at + values[i].second.size())) {
      line.replace(at, values[i].first.size(), values[i].second);
    }
  }
  return line;
}

}  // namespace

// Copies the template to the output with its markers expanded.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: annuario_manual TEMPLATE OUTPUT VERSION SAMPLE_FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "annuario_manual: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::pair<std::string_view, std::string> values[] = {{"@VERSION@", argv[3]},
                                                             {"@ESEMPIO@", argv[4]}};
  std::string page;
  int seen[3] = {0, 0, 0};
  for (std::string line; std::getline(in, line);) {
    const int list = Expand(line, page);
    if (list < 0)
      page += Substituted(line, values, std::size(values)) + "\n";
    else
      ++seen[list];
  }
  if (seen[0] != 1 || seen[1] != 1 || seen[2] != 1) {
    std::cerr << "annuario_manual: " << argv[1] << " must mark each list once\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "annuario_manual: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
