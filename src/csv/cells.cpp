// The cells of a table line, the cleaning of figures and the quoting of fields.
#include "csv/cells.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"

namespace csv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a whole number written with thousands points: an optional minus, one to
// three digits, then one or more groups of a point and three digits.
bool IsGroupedWholeNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  // Without a point `find` gives `npos`, which becomes the text's length here and is rejected
  // below.
  const std::size_t head = std::min(text.find('.'), text.size());
  if (head == 0 || head > 3 || head == text.size()) return false;
  if (!std::all_of(text.begin(), text.begin() + head, IsDigit)) return false;
  text.remove_prefix(head);
  // Each group takes four characters, so this also keeps `text[i + 3]` in range. "1.234.567"
  // leaves ".234.567", two groups; "1.5" leaves ".5" and is refused.
  if (text.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    if (text[i] != '.' || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3]))
      return false;
  }
  return true;
}

}  // namespace

// A lone "-" becomes an empty field and "-1.234" becomes "-1234"; anything not grouped in
// thousands is returned unchanged.
std::string CleanNumber(std::string_view cell) {
  if (cell == "-") return {};
  if (!IsGroupedWholeNumber(cell)) return std::string(cell);
  std::string digits;
  std::copy_if(cell.begin(), cell.end(), std::back_inserter(digits),
               [](char c) { return c != '.'; });
  return digits;
}

bool BeginsLikeFormula(std::string_view text) {
  if (text.empty()) return false;
  // The glyphs of a tab and a carriage return byte, as a table's cell is written.
  static const std::string tab = console::Cp437ToUtf8("\t");
  static const std::string carriage_return = console::Cp437ToUtf8("\r");
  if (text.starts_with(tab) || text.starts_with(carriage_return)) return true;
  switch (text.front()) {
    case '=':
    case '+':
    case '@':
    case '\t':
    case '\r':
      return true;
    case '-':
      break;
    default:
      return false;
  }
  // A minus before a number, or alone, is no formula.
  const std::string_view rest = text.substr(1);
  return !rest.empty() && !IsGroupedWholeNumber(text) &&
         !std::all_of(rest.begin(), rest.end(), IsDigit);
}

void AppendText(std::string& out, std::string_view text, char separator) {
  const bool quoted =
      text.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
  if (quoted) out += '"';
  if (BeginsLikeFormula(text)) out += '\'';
  if (!quoted) {
    out += text;
    return;
  }
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
}

void AppendField(std::string& out, std::string_view text, char separator) {
  thread_local std::string utf8;
  utf8.clear();
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80 && byte >= 0x20 && byte != 0x7F)
      utf8 += c;
    else
      console::AppendUtf8(console::Cp437ToUnicode(byte), utf8);
  }
  AppendText(out, utf8, separator);
}

void AppendRow(std::string& out, std::span<const std::string_view> cells, char separator,
               bool figures) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += separator;
    if (figures)
      AppendField(out, CleanNumber(cells[i]), separator);
    else
      AppendField(out, cells[i], separator);
  }
  out += "\r\n";
}

}  // namespace csv
