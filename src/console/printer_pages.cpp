// The layout of a printout on pages: the font from the printable area, the lines per page, and
// the lines themselves cut into pages.
#include "console/printer_pages.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"

namespace console {

PrintFont FontFor(const PrintableArea& area) {
  const int cell = std::max(1, area.width / kPrintedColumns);
  // An em is five thirds of a cell; vertical units may be denser or sparser than horizontal.
  const long long em = static_cast<long long>(cell) * 5 * std::max(1, area.dots_per_inch_y) /
                       (3LL * std::max(1, area.dots_per_inch_x));
  return PrintFont{cell, static_cast<int>(std::max(1LL, em))};
}

int LinesPerPage(int printable_height, int line_height) {
  if (line_height <= 0) return 1;
  return std::max(1, printable_height / line_height);
}

std::vector<PrintedPage> LayOutPages(std::string_view printout, int lines_per_page) {
  lines_per_page = std::max(1, lines_per_page);
  std::vector<PrintedPage> pages;
  std::u16string line;
  bool line_open = false;  // bytes since the last line end, or a line begun
  bool page_open = false;  // the last page may take more lines
  auto end_line = [&] {
    if (!page_open || pages.back().size() >= static_cast<std::size_t>(lines_per_page)) {
      pages.emplace_back();
      page_open = true;
    }
    pages.back().push_back(std::move(line));
    line.clear();
    line_open = false;
  };
  for (const char byte : printout) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (b == '\n') {
      end_line();
    } else if (b == '\r') {
      continue;
    } else if (b == '\f') {
      if (line_open) end_line();
      if (!page_open) pages.emplace_back();  // a form feed on a fresh page gives an empty one
      page_open = false;
    } else {
      if (line.size() == static_cast<std::size_t>(kPrintedColumns)) end_line();
      line.push_back(static_cast<char16_t>(Cp437ToUnicode(b)));
      line_open = true;
    }
  }
  if (line_open) end_line();
  return pages;
}

}  // namespace console
