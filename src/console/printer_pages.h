// The pages of a printout that the program lays out itself, for a printer that takes no raw
// text (the Windows print spooler): the printout's lines as the printer channel produced them,
// 80 columns across the page's printable width in a monospaced font, as many lines as fit a
// page and then a new page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The printable area of a page, in the printer's device units, and their density.
struct PrintableArea {
  int width;
  int height;
  int dots_per_inch_x;
  int dots_per_inch_y;
};

// The monospaced font to print in: each character `cell_width` units wide, so that 80 of them
// fill the printable width, and `height` units tall (its em, in vertical units), in the
// proportions of a font whose characters are three fifths of an em wide.
struct PrintFont {
  int cell_width;
  int height;
};

inline constexpr int kPrintedColumns = 80;

// The font for `area`; never smaller than one unit.
PrintFont FontFor(const PrintableArea& area);

// How many lines of `line_height` units (the font's height with its leading) fit in
// `printable_height`; at least one.
int LinesPerPage(int printable_height, int line_height);

// One printed page: its lines from the top, each of at most 80 characters, as UTF-16 text.
using PrintedPage = std::vector<std::u16string>;

// The pages of `printout`, code page 437 bytes as the channel sent them: a line ends at LF, CR
// is dropped, a form feed ends the page, a line longer than 80 columns goes on on the next
// line, and a page holds at most `lines_per_page` lines. Every byte else shows its code page
// 437 glyph. An empty printout has no page; a last line without its LF is printed.
std::vector<PrintedPage> LayOutPages(std::string_view printout, int lines_per_page);

}  // namespace console
