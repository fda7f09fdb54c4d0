// The rows of the long form made from small tables of the model, the index rows and the header.
#include "csv/long.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text.h"
#include "model/table.h"

namespace {

using console::Cp437;
using model::Scope;

// The literals are UTF-8, where a box-drawing character takes three bytes. Converting each line to
// code page 437 brings it back to one byte per column, so the rules of different lines stand under
// each other.
std::vector<std::string> Cp437Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* line : utf8) lines.push_back(Cp437(line));
  return lines;
}

// The table is built in the short form whatever the scope of `id`, so the national id further down
// also goes with a small table. The names in the scope columns can't come from `lines`; they
// follow from `id`.
std::string LongRows(const model::TableId& id, const std::vector<std::string>& lines,
                     char separator) {
  std::string out;
  csv::AppendLongRows(out, id, model::MakeTable(lines, {}, model::Form::kShort), separator);
  return out;
}

// The two heading lines join into the column name "Alunni (1)". "statali", indented deeper than
// "Primaria", goes into `voce` and keeps "Primaria" as its `riga`. A number fills `valore` and
// leaves `simbolo` empty; other text does the reverse, so "1.204" ends as "1204;" and "-" as ";-".
TEST(LongRows, OneRowPerCellWithItsScopeBlockRowAndColumn) {
  const std::string rows = LongRows({Scope::kDiocese, 106},
                                    Cp437Lines({
                                        "Prova",
                                        "┌──────────┬───────┬─────┐",
                                        "│ Grado    │ Alunni│ Note│",
                                        "│          │  (1)  │     │",
                                        "├──────────┼───────┼─────┤",
                                        "│ Primaria │ 1.204 │  -  │",
                                        "│   statali│   704 │ 1°; │",
                                        "│ =Totale  │       │  x  │",
                                        "└──────────┴───────┴─────┘",
                                    }),
                                    ';');
  const std::string scope = "D06106;diocesi;106;Milano;LOMBARDIA;NORD;1;Grado;";
  EXPECT_EQ(rows, scope + "Primaria;;1;Alunni (1);1204;\r\n" + scope + "Primaria;;2;Note;;-\r\n" +
                      scope + "Primaria;statali;1;Alunni (1);704;\r\n" + scope +
                      "Primaria;statali;2;Note;;\"1°;\"\r\n" +
                      // An empty cell gives no row; a label that begins like a formula is marked.
                      scope + "'=Totale;;2;Note;;x\r\n");
}

// Block, section, `voce` and column name stay empty here, but `ncol` still tells where a cell
// stood: the blank first cell of B gives no row, and its "2" and "x" keep the numbers 2 and 3.
TEST(LongRows, ATableThatDoesNotFitGivesItsCellsLineByLine) {
  const std::string rows = LongRows({Scope::kNational, 0},
                                    Cp437Lines({
                                        "Prova",
                                        "│ A │ 1 │ - │",
                                        "│ B │   │ 2 │ x │",
                                    }),
                                    ',');
  const std::string scope = "N061,nazionale,,Italia,,,,,";
  EXPECT_EQ(rows, scope + "A,,1,,1,\r\n" + scope + "A,,2,,,-\r\n" + scope + "B,,2,,2,\r\n" + scope +
                      "B,,3,,,x\r\n");
}

// A region's name fills both `nome` and `regione`, an area's both `nome` and `area`. The national
// table leaves `codice` empty instead of writing its 0.
TEST(LongRows, TheHeadersAndTheIndexRow) {
  std::string out;
  csv::AppendLongHeader(out, ',');
  EXPECT_EQ(out,
            "tabella,ambito,codice,nome,regione,area,blocco,sezione,riga,voce,ncol,colonna,"
            "valore,simbolo\r\n");
  out.clear();
  csv::AppendIndexHeader(out, ';');
  csv::AppendIndexRow(out, {Scope::kRegion, 8}, "R068.csv", ';');
  csv::AppendIndexRow(out, {Scope::kArea, 2}, "N063.csv", ';');
  csv::AppendIndexRow(out, {Scope::kNational, 0}, "N061.csv", ';');
  EXPECT_EQ(out,
            "file;tabella;ambito;codice;nome;regione;area\r\n"
            "R068.csv;R068;regione;8;LOMBARDIA;LOMBARDIA;NORD\r\n"
            "N063.csv;N063;area;2;CENTRO;;CENTRO\r\n"
            "N061.csv;N061;nazionale;;Italia;;\r\n");
}

// The year is taken from the title and used twice, in the package name and as the number `anno`.
// Quotes and backslashes of the title are escaped for JSON.
TEST(DataPackage, NamesTheYearAndTheSeparatorAndEscapesTheTitle) {
  const std::string package = csv::DataPackage("ANNUARIO 2006 \"prova\" \\ fine", ',');
  EXPECT_NE(package.find("\"name\": \"annuario-2006\""), std::string::npos);
  EXPECT_NE(package.find("\"title\": \"ANNUARIO 2006 \\\"prova\\\" \\\\ fine\""),
            std::string::npos);
  EXPECT_NE(package.find("\"anno\": 2006"), std::string::npos);
  EXPECT_NE(package.find("\"delimiter\": \",\""), std::string::npos);
  // Without a title there is no year either: both keys are left out, not written empty, and the
  // name falls back to "annuario".
  const std::string untitled = csv::DataPackage("", ';');
  EXPECT_EQ(untitled.find("\"title\""), std::string::npos);
  EXPECT_EQ(untitled.find("\"anno\""), std::string::npos);
  EXPECT_NE(untitled.find("\"name\": \"annuario\""), std::string::npos);
}

}  // namespace
