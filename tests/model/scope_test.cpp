// What an exported file says of a table's scope, and the region and the area of every diocese.
#include "model/scope.h"

#include <gtest/gtest.h>

#include "scopes/names.h"

namespace {

using model::Scope;

// Region and area stay empty when the table spans more than one of them: the national table has
// neither, an area's table has no region. Where they are set they hold names, not codes, so region
// 14 gives TOSCANA and CENTRO.
TEST(Scopes, EachScopeNamesItselfItsRegionAndItsArea) {
  struct Case {
    model::TableId table;
    const char* kind;
    const char* code;
    const char* name;
    const char* region;
    const char* area;
  } cases[] = {
      {{Scope::kNational, 0}, "nazionale", "", "Italia", "", ""},
      {{Scope::kArea, 1}, "area", "1", "NORD", "", "NORD"},
      {{Scope::kArea, 3}, "area", "3", "SUD", "", "SUD"},
      {{Scope::kRegion, 8}, "regione", "8", "LOMBARDIA", "LOMBARDIA", "NORD"},
      {{Scope::kRegion, 14}, "regione", "14", "TOSCANA", "TOSCANA", "CENTRO"},
      {{Scope::kDiocese, 106}, "diocesi", "106", "Milano", "LOMBARDIA", "NORD"},
      {{Scope::kDiocese, 49}, "diocesi", "49", "SS. Trinità Di Cava Dè Tirreni", "CAMPANIA", "SUD"},
      {{Scope::kDiocese, 79},
       "diocesi",
       "79",
       "Ostia (Dati inclusi nella dioc. di Roma)",
       "LAZIO",
       "CENTRO"},
      {{Scope::kDiocese, 226}, "diocesi", "226", "Terni Narni Amelia", "UMBRIA", "CENTRO"},
  };
  for (const Case& c : cases) {
    const model::ScopeInfo info = model::DescribeScope(c.table);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.code, c.code);
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.region, c.region);
    EXPECT_EQ(info.area, c.area);
  }
}

TEST(Scopes, DiocesesLieRegionByRegionAndRegionsInTheirAreas) {
  // The first and the last diocese of each region, in the order of the region codes.
  const int ranges[16][2] = {{1, 11},    {12, 17},   {18, 29},   {30, 54},   {55, 69},   {70, 91},
                             {92, 98},   {99, 108},  {109, 121}, {122, 138}, {139, 157}, {158, 167},
                             {168, 185}, {186, 203}, {204, 218}, {219, 226}};
  for (int region = 1; region <= 16; ++region) {
    SCOPED_TRACE(scopes::RegionNames()[region - 1]);
    // Each range starts right after the one before it, so the codes 1 to 226 are checked once
    // each: 98 must give region 7 and 99 region 8.
    for (int code = ranges[region - 1][0]; code <= ranges[region - 1][1]; ++code)
      EXPECT_EQ(scopes::RegionOfDiocesi(code), region) << code;
  }
  const char* areas = "SSSSNCNNCNSSSCNC";  // by region code
  // The area number less one picks a letter: 1 is N, 2 is C, 3 is S. Region 14 has C at index 13,
  // so its area must be 2; a number outside 1 to 3 would land on no letter.
  for (int region = 1; region <= 16; ++region)
    EXPECT_EQ("NCS"[scopes::AreaOfRegion(region) - 1], areas[region - 1]) << region;
}

// The scope and the form both decide the count: a full table needs 83 lines for the nation or a
// region but 84 for an area or a diocese, and diocese 11 in the short form needs 14.
TEST(Scopes, EachLayoutNeedsTheLinesTheViewerReads) {
  EXPECT_EQ(model::LinesNeeded({Scope::kNational, 0}, model::Form::kFull), 83u);
  EXPECT_EQ(model::LinesNeeded({Scope::kRegion, 4}, model::Form::kFull), 83u);
  EXPECT_EQ(model::LinesNeeded({Scope::kArea, 2}, model::Form::kFull), 84u);
  EXPECT_EQ(model::LinesNeeded({Scope::kDiocese, 106}, model::Form::kFull), 84u);
  EXPECT_EQ(model::LinesNeeded({Scope::kDiocese, 11}, model::Form::kShort), 14u);
}

}  // namespace
