// The pages of a printout that the program lays out itself, for a printer that takes no raw
// text (the Windows print spooler): the printout's lines as the printer channel produced them,
// 80 columns across the page's printable width in a monospaced font, as many lines as fit a
// page and then a new page; a block of the table that would not fit on what is left of a page
// begins the next one. Nothing is added to the lines.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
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

// The printed lines of `printout`, code page 437 bytes as the channel sent them: a line ends at
// LF, CR is dropped, a line longer than 80 columns goes on on the next line, and a form feed
// ends the line it stands in and is kept as a line of its own, "\f". A last line without its
// LF is a line too.
std::vector<std::string> PrintedLines(std::string_view printout);

// The printed lines (as PrintedLines gives them) at which a block of the table begins, in
// ascending order: the places where a page may break before its page is full.
using BlockOpenings = std::function<std::vector<std::size_t>(std::span<const std::string>)>;

// The pages of `printout`: its printed lines, every byte shown as its code page 437 glyph, at
// most `lines_per_page` on a page, a form feed ending the page. A block (from one of
// `openings`' lines to the next, or to the end; the first from the printout's first line) that
// fits on a page but not on what is left of the current one begins the next page; a block
// longer than a page goes on where the page fills. An empty printout has no page.
std::vector<PrintedPage> LayOutPages(std::string_view printout, int lines_per_page,
                                     const BlockOpenings& openings = {});

}  // namespace console
