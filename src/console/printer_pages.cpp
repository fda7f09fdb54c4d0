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

std::vector<std::string> PrintedLines(std::string_view printout) {
  std::vector<std::string> lines;
  std::string line;
  bool line_open = false;  // bytes since the last line end, or a line begun
  auto end_line = [&] {
    lines.push_back(std::move(line));
    line.clear();
    line_open = false;
  };
  for (const char byte : printout) {
    if (byte == '\n') {
      end_line();
    } else if (byte == '\r') {
      continue;
    } else if (byte == '\f') {
      if (line_open) end_line();
      lines.emplace_back(1, '\f');
    } else {
      if (line.size() == static_cast<std::size_t>(kPrintedColumns)) end_line();
      line.push_back(byte);
      line_open = true;
    }
  }
  if (line_open) end_line();
  return lines;
}

std::vector<PrintedPage> LayOutPages(std::string_view printout, int lines_per_page,
                                     const BlockOpenings& openings) {
  const std::size_t most = static_cast<std::size_t>(std::max(1, lines_per_page));
  const std::vector<std::string> lines = PrintedLines(printout);
  std::vector<std::size_t> starts = openings ? openings(lines) : std::vector<std::size_t>{};
  // The lines before the first block (the table's heading) go with it.
  if (!starts.empty()) starts.erase(starts.begin());
  starts.push_back(lines.size());
  auto next_start = starts.begin();
  std::vector<PrintedPage> pages;
  bool page_open = false;  // the last page may take more lines
  auto new_page = [&] {
    pages.emplace_back();
    page_open = true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "\f") {
      if (!page_open) pages.emplace_back();  // a form feed on a fresh page gives an empty one
      page_open = false;
      continue;
    }
    while (*next_start < i) ++next_start;
    if (*next_start == i && page_open && !pages.back().empty()) {
      // The block that begins here, up to the next one or to a form feed.
      const std::size_t end = std::min<std::size_t>(
          *std::upper_bound(starts.begin(), starts.end(), i),
          static_cast<std::size_t>(
              std::find(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end(), "\f") -
              lines.begin()));
      const std::size_t length = end - i;
      if (length <= most && pages.back().size() + length > most) page_open = false;
    }
    if (!page_open || pages.back().size() >= most) new_page();
    std::u16string printed;
    for (const char byte : line) {
      printed.push_back(static_cast<char16_t>(Cp437ToUnicode(static_cast<std::uint8_t>(byte))));
    }
    pages.back().push_back(std::move(printed));
  }
  return pages;
}

}  // namespace console
