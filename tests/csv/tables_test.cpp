// The names the export takes for the tables, the files they name, and the forms of the tables.
#include "csv/tables.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace {

using csv::Scope;
using csv::TableId;

// Letter case is ignored, and the number follows the prefix directly: "D06123" is D06 and 123,
// diocese 123. Regions run from 1 to 16 and dioceses from 1 to 226. Zero, a leading zero, a sign,
// a blank or trailing letters are refused, and so is a number too long for an integer, which must
// not wrap round into the valid range.
TEST(Tables, NamesOfFilesAndOfScopesNameTheSameTables) {
  struct Case {
    const char* name;
    std::optional<TableId> table;
  } cases[] = {
      {"N061", TableId{Scope::kNational, 0}},
      {"n061", TableId{Scope::kNational, 0}},
      {"nazionale", TableId{Scope::kNational, 0}},
      {"NAZIONALE", TableId{Scope::kNational, 0}},
      {"N062", TableId{Scope::kArea, 1}},
      {"nord", TableId{Scope::kArea, 1}},
      {"centro", TableId{Scope::kArea, 2}},
      {"N064", TableId{Scope::kArea, 3}},
      {"Sud", TableId{Scope::kArea, 3}},
      {"R061", TableId{Scope::kRegion, 1}},
      {"R0616", TableId{Scope::kRegion, 16}},
      {"regione:10", TableId{Scope::kRegion, 10}},
      {"D061", TableId{Scope::kDiocese, 1}},
      {"D06123", TableId{Scope::kDiocese, 123}},
      {"d06226", TableId{Scope::kDiocese, 226}},
      {"diocesi:42", TableId{Scope::kDiocese, 42}},
      {"Diocesi:226", TableId{Scope::kDiocese, 226}},
      // Names of no table.
      {"", std::nullopt},
      {"N060", std::nullopt},
      {"N065", std::nullopt},
      {"N06", std::nullopt},
      {"R060", std::nullopt},
      {"R0617", std::nullopt},
      {"R0601", std::nullopt},
      {"D06", std::nullopt},
      {"D060", std::nullopt},
      {"D06007", std::nullopt},
      {"D06227", std::nullopt},
      {"D06 1", std::nullopt},
      {"D06+1", std::nullopt},
      {"D0612a", std::nullopt},
      {"NT061", std::nullopt},
      {"DT061", std::nullopt},
      {"regione:", std::nullopt},
      {"regione:0", std::nullopt},
      {"regione:17", std::nullopt},
      {"diocesi:0", std::nullopt},
      {"diocesi:227", std::nullopt},
      {"diocesi:99999999999999999999", std::nullopt},
      {"tutto", std::nullopt},
      {"est", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(csv::ParseTableName(c.name), c.table) << c.name;
}

// The order is part of the contract: the national table at index 0, the areas at 1 to 3, the
// regions at 4 to 19, then the dioceses at 20 to 245. Each data file name must parse back to its
// own table, and the text file's name is the same with a T after the first letter, as D06226 and
// DT06226.
TEST(Tables, EveryScopeHasItsPairOfFilesAndIsFoundByItsFileName) {
  const auto tables = csv::EveryScope();
  ASSERT_EQ(tables.size(), 1u + 3 + 16 + 226);
  for (const TableId& table : tables) {
    const std::string data = csv::DataFileName(table);
    EXPECT_EQ(csv::ParseTableName(data), table) << data;
    EXPECT_EQ(csv::TextFileName(table), data.substr(0, 1) + "T" + data.substr(1));
  }
  EXPECT_EQ(csv::DataFileName(tables[0]), "N061");
  EXPECT_EQ(csv::DataFileName(tables[3]), "N064");
  EXPECT_EQ(csv::TextFileName(tables[19]), "RT0616");
  EXPECT_EQ(csv::DataFileName(tables.back()), "D06226");
}

TEST(Tables, ADiocesesFormFollowsItsRegisterStatus) {
  // With 227 entries a diocese's number, 1 to 226, is its index without an offset.
  std::array<float, 227> status{};
  status[1] = 1;
  status[2] = 2;
  status[3] = 7;  // any status but 0 and 2 is a full table
  status[4] = 0;
  EXPECT_EQ(csv::FormOf({Scope::kDiocese, 1}, status), csv::Form::kFull);
  EXPECT_EQ(csv::FormOf({Scope::kDiocese, 2}, status), csv::Form::kShort);
  EXPECT_EQ(csv::FormOf({Scope::kDiocese, 3}, status), csv::Form::kFull);
  // Status 0 means that the diocese has no table, hence no form at all.
  EXPECT_EQ(csv::FormOf({Scope::kDiocese, 4}, status), std::nullopt);
  // The other scopes always have a full table, whatever the register says.
  EXPECT_EQ(csv::FormOf({Scope::kNational, 0}, status), csv::Form::kFull);
  // Entries 2 and 4 hold the statuses that give a diocese a short table and none, so a lookup that
  // ignored the scope would fail on this area and on the region below.
  EXPECT_EQ(csv::FormOf({Scope::kArea, 2}, status), csv::Form::kFull);
  EXPECT_EQ(csv::FormOf({Scope::kRegion, 4}, status), csv::Form::kFull);
}

}  // namespace
