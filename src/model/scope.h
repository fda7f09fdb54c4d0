// The tables of the yearbook and the scopes they belong to: a table by the names the command
// line takes (a table data file's name, N061, R0616, D06123, or a scope, nazionale, nord,
// centro, sud, regione:N, diocesi:N), the list of every table in the order the scope screens
// offer them, the form and the length of each, and what a reader of an exported file is told
// of its scope: its kind, code and name, and the region and the area it lies in.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

enum class Scope { kNational, kArea, kRegion, kDiocese };

// One table: its scope and code (0 for the national table; the area, region or diocese code
// otherwise).
struct TableId {
  Scope scope = Scope::kNational;
  int code = 0;
  bool operator==(const TableId&) const = default;
};

// `text` with its ASCII letters in lower case.
std::string LowerCase(std::string_view text);

// The table that `name` names, letters in either case; nothing for a name that names none.
std::optional<TableId> ParseTableName(std::string_view name);

// The table data file of `table`: "N061" to "N064", "R061" to "R0616", "D061" to "D06226".
std::string DataFileName(const TableId& table);
// The table text file of `table`: "NT061" and so on.
std::string TextFileName(const TableId& table);

// The national table, the 3 areas, the 16 pastoral regions and the 226 dioceses, in this order.
std::vector<TableId> EveryScope();

// How the rows of a table are cut: a full table at the viewer's borders (first page and the
// rest), a short diocese table at its own vertical rules.
enum class Form { kFull, kShort };

// The form of `table`, the diocese's from its register status (`status`, by code 1 to 226):
// nothing for a diocese with status 0, which has no table.
std::optional<Form> FormOf(const TableId& table, const std::array<float, 227>& status);

// The lines that the table data file of `table` in `form` holds at least: the lines the
// viewer reads, 83 for the national and the region tables, 84 for the area and the full
// diocese tables, 14 for a short one.
std::size_t LinesNeeded(const TableId& table, Form form);

// What an exported file says of the scope of a table. Texts are UTF-8.
struct ScopeInfo {
  std::string_view kind;  // "nazionale", "area", "regione" or "diocesi"
  std::string code;       // the scope's code; empty for the national table
  std::string name;       // "Italia", "NORD", "LOMBARDIA", a diocese's name without fill spaces
  std::string region;     // the region's name: of a region itself, of a diocese its own
  std::string area;       // the area's name: of an area itself, of a region or diocese its own
  int region_code = 0;    // 0 where `region` is empty
  int area_code = 0;      // 0 where `area` is empty
};

// The scope of `table`.
ScopeInfo DescribeScope(const TableId& table);

}  // namespace model
