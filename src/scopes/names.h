// The names of the scopes as lists outside the screens: the 16 pastoral regions and the 3 areas
// with their codes (the same names the region and area screens show), which area each region
// and which region each diocese belongs to, the diocese names without their fill spaces, and the
// search over diocese names with case and accents folded.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace scopes {

inline constexpr int kRegions = 16;
inline constexpr int kAreas = 3;

// The pastoral regions by code (index 0 is code 1), as the region screen lists them.
const std::array<std::string_view, kRegions>& RegionNames();

// Row `row` (1 to 4) of the region list that the region screen shows on rows 6 to 9: the
// regions `row`, `row` + 4, `row` + 8 and `row` + 12, each as its code and name, in four
// columns; 79 characters.
std::string RegionListRow(int row);

// The areas by the code the area screen asks for (index 0 is code 1).
const std::array<std::string_view, kAreas>& AreaNames();

// The area (1 NORD, 2 CENTRO, 3 SUD) that pastoral region `region` (1 to 16) lies in.
int AreaOfRegion(int region);

// The pastoral region (1 to 16) of diocese `code` (1 to 226): the dioceses are numbered region
// by region, in the order of the region codes.
int RegionOfDiocesi(int code);

// The name of diocese `code` (1 to 226) in code page 437, without the spaces that fill it.
std::string DiocesiNameUnfilled(int code);

// `code` as the code lists give it (the command line's and the manual's): right-aligned in three
// columns, then a space.
std::string ListedCode(int code);

// A UTF-8 text made comparable for a search: letters in lower case, accents taken off the
// Latin letters (combining accents dropped), apostrophes dropped; anything else kept as is.
std::string FoldForSearch(std::string_view utf8);

// Whether the folded `cp437_name` contains the folded `utf8_text`.
bool NameContains(std::string_view cp437_name, std::string_view utf8_text);

// The codes, in increasing order, of the dioceses whose names contain `utf8_text`.
std::vector<int> FindDiocesi(std::string_view utf8_text);

}  // namespace scopes
