// Table names both ways, from what the user types to the two files, the whole list, and what
// each table's scope is called.
#include "model/scope.h"

#include <charconv>

#include "console/cp437.h"
#include "scopes/names.h"
#include "scopes/register.h"

namespace model {

namespace {

// The number that `digits` spells, when it is one from `low` to `high` written without sign,
// blank or leading zero.
std::optional<int> Code(std::string_view digits, int low, int high) {
  // Refusing a leading zero leaves one spelling for each number: "7" passes, "07" does not.
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first byte that is no digit, so "12a" is caught by the end check, and
  // a number too large for int by the error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<TableId> Make(Scope scope, std::optional<int> code) {
  if (!code) return std::nullopt;
  return TableId{scope, *code};
}

// The prefix of the table data file's name of each scope, and its range of codes.
struct FilePrefix {
  std::string_view prefix;
  Scope scope;
  int low, high;
};
// The area codes here are the digits of the file name, one above the area's own code; "n061" is
// matched before this table is consulted.
constexpr FilePrefix kFilePrefixes[] = {
    {"n06", Scope::kArea, 2, 4},
    {"r06", Scope::kRegion, 1, scopes::kRegions},
    {"d06", Scope::kDiocese, 1, scopes::kDiocesi},
};

}  // namespace

// Only A to Z change; bytes outside ASCII pass through as they are, whatever the locale.
std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Tries the national names, the area names, the two spelled-out prefixes and then the file names,
// all in lower case, so typed capitals make no difference. A known prefix with a bad code gives
// nothing.
std::optional<TableId> ParseTableName(std::string_view typed) {
  const std::string name = LowerCase(typed);
  if (name == "nazionale" || name == "n061") return TableId{Scope::kNational, 0};
  for (int area = 1; area <= scopes::kAreas; ++area) {
    if (name == LowerCase(scopes::AreaNames()[area - 1])) return TableId{Scope::kArea, area};
  }
  if (name.starts_with("regione:"))
    return Make(Scope::kRegion, Code(std::string_view(name).substr(8), 1, scopes::kRegions));
  if (name.starts_with("diocesi:"))
    return Make(Scope::kDiocese, Code(std::string_view(name).substr(8), 1, scopes::kDiocesi));
  for (const FilePrefix& file : kFilePrefixes) {
    if (!name.starts_with(file.prefix)) continue;
    // "n063" gives 3, within 2 to 4, and is then lowered to area 2; "n065" is out of range and
    // stays empty.
    auto table = Make(file.scope, Code(std::string_view(name).substr(3), file.low, file.high));
    // N062 to N064 are the areas 1 to 3.
    if (table && file.scope == Scope::kArea) table->code -= 1;
    return table;
  }
  return std::nullopt;
}

// The inverse of the file names in `ParseTableName`: area 2 gives N063, and that name parses back
// to area 2.
std::string DataFileName(const TableId& table) {
  switch (table.scope) {
    case Scope::kNational:
      return "N061";
    case Scope::kArea:
      return "N06" + std::to_string(table.code + 1);
    case Scope::kRegion:
      return "R06" + std::to_string(table.code);
    case Scope::kDiocese:
      break;
  }
  return "D06" + std::to_string(table.code);
}

// The T goes in behind the first letter, so N061 becomes NT061.
std::string TextFileName(const TableId& table) {
  std::string name = DataFileName(table);
  return name.insert(1, "T");
}

// The order is fixed: the national table, then areas, regions and dioceses, each by ascending
// code.
std::vector<TableId> EveryScope() {
  std::vector<TableId> tables{{Scope::kNational, 0}};
  for (int area = 1; area <= scopes::kAreas; ++area) tables.push_back({Scope::kArea, area});
  for (int region = 1; region <= scopes::kRegions; ++region)
    tables.push_back({Scope::kRegion, region});
  for (int diocese = 1; diocese <= scopes::kDiocesi; ++diocese)
    tables.push_back({Scope::kDiocese, diocese});
  return tables;
}

// Only dioceses look at `status`, indexed by the code itself with no shift. A status of 0 means no
// table, 2 the short form, and other values the full one.
std::optional<Form> FormOf(const TableId& table, const std::array<float, 227>& status) {
  if (table.scope != Scope::kDiocese) return Form::kFull;
  if (status[table.code] == 0) return std::nullopt;
  return status[table.code] == 2 ? Form::kShort : Form::kFull;
}

std::size_t LinesNeeded(const TableId& table, Form form) {
  // The form is tested before the scope, so a short table's count is the same for every scope.
  if (form == Form::kShort) return 14;
  return table.scope == Scope::kNational || table.scope == Scope::kRegion ? 83 : 84;
}

// The code must be within its scope's range, because it indexes the name lists unchecked. Codes
// start at 1 and the lists at 0, hence the subtractions.
ScopeInfo DescribeScope(const TableId& table) {
  ScopeInfo info;
  auto set_area = [&](int area) {
    info.area_code = area;
    info.area = scopes::AreaNames()[area - 1];
  };
  auto set_region = [&](int region) {
    info.region_code = region;
    info.region = scopes::RegionNames()[region - 1];
    // Each level fills in the one above it: a diocese finds its region, and the region its area.
    // An area leaves the region fields as they were constructed.
    set_area(scopes::AreaOfRegion(region));
  };
  if (table.scope != Scope::kNational) info.code = std::to_string(table.code);
  switch (table.scope) {
    case Scope::kNational:
      info.kind = "nazionale";
      info.name = "Italia";
      break;
    case Scope::kArea:
      info.kind = "area";
      set_area(table.code);
      // Copied from what `set_area` has just stored, so it must come after that call.
      info.name = info.area;
      break;
    case Scope::kRegion:
      info.kind = "regione";
      set_region(table.code);
      info.name = info.region;
      break;
    case Scope::kDiocese:
      info.kind = "diocesi";
      set_region(scopes::RegionOfDiocesi(table.code));
      // This name is converted from code page 437 to UTF-8, while the area and region names are
      // taken as they stand.
      info.name = console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(table.code));
      break;
  }
  return info;
}

}  // namespace model
