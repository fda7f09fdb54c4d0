// The cells of a table line, the cleaning of figures and the fields of a row, on lines written
// here in code page 437.
#include "csv/cells.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/text.h"

namespace {

using console::Cp437;

// Copies the cells that SplitCells puts into `cells` as views, so each result owns its text and
// can be compared with a list of strings. An empty `junctions` asks for the other way of cutting,
// at the rules drawn in the line itself.
std::vector<std::string> Split(const std::string& line, std::span<const int> junctions) {
  std::vector<std::string_view> cells;
  csv::SplitCells(line, junctions, cells);
  return {cells.begin(), cells.end()};
}

using Cells = std::vector<std::string>;

// A line counts as holding cells as soon as something other than rules and blanks stands in it.
// The lone dash is the close case: in code page 437 it is an ordinary "-" and not a box-drawing
// byte, so a row whose only figure is "-" is kept.
TEST(Cells, RuleLinesAndEmptyLinesHoldNoCells) {
  struct Case {
    const char* what;
    std::string line;
    bool holds;
  } cases[] = {
      {"top border", Cp437("┌──────┬──────┐"), false},
      {"middle rule", Cp437("├──────┼──────┤"), false},
      {"double rule", Cp437("╞══════╪══════╡"), false},
      {"change of columns", Cp437("├─────┼──────┬───┴──┬──────┬┴─────┤"), false},
      {"rule with blanks around", "   " + Cp437("└──┴──┘") + "  ", false},
      {"empty", "", false},
      {"blanks", "     ", false},
      {"row", Cp437("│ a    │    1 │"), true},
      {"a dash alone", Cp437("│    - │"), true},
      {"heading", "  ANNUARIO 2006", true},
  };
  for (const Case& c : cases) EXPECT_EQ(csv::HoldsCells(c.line), c.holds) << c.what;
}

// The cut goes by column, one byte per column, whether or not a rule is drawn there. The wide
// junctions used here fall on columns 22, 33, 44, 55, 66 and 78, counted from 0. In the overlong
// note the text starts at column 2, so its first cell takes columns 2 to 21, "una nota troppo
// lung"; the "a" on column 22 opens the second cell and the "l" on column 33 the third.
TEST(Cells, FullTableLinesAreCutAtTheirJunctions) {
  struct Case {
    const char* what;
    std::string line;
    std::span<const int> junctions;
    // Blanks around a cell are trimmed. The count is fixed by the junctions, six cells for the
    // wide layout and nine for the narrow one, and only text after the last junction adds another.
    Cells cells;
  } cases[] = {
      {"first page",
       Cp437("│ Scuola dell'infanzia│    1204  │    4161  │   44984  │   44238  │    89222  │"),
       csv::kWideJunctions,
       {"Scuola dell'infanzia", "1204", "4161", "44984", "44238", "89222"}},
      {"first page, empty first cell",
       Cp437("│                     │   (1)    │   (2)    │   (3)    │   (4)    │  (3)+(4)  │"),
       csv::kWideJunctions,
       {"", "(1)", "(2)", "(3)", "(4)", "(3)+(4)"}},
      {"eight columns",
       Cp437("│ TOTALE              │ 5807 │ 5824 │ 5826 │ 2844 │ 2847 │23148 │11830 │11318 │"),
       csv::kNarrowJunctions,
       {"TOTALE", "5807", "5824", "5826", "2844", "2847", "23148", "11830", "11318"}},
      {"short line: the missing columns are empty",
       Cp437("│ Nota                │ 12"),
       csv::kWideJunctions,
       {"Nota", "12", "", "", "", ""}},
      {"no rules drawn: cut at the junctions all the same",
       "  Scuola primaria       784      7211",
       csv::kWideJunctions,
       {"Scuola primaria", "784", "7211", "", "", ""}},
      {"text on a junction column starts the next cell",
       Cp437("│ una nota troppo lunga per la colonna") + std::string(40, ' ') + Cp437("│"),
       csv::kWideJunctions,
       {"una nota troppo lung", "a per la co", "lonna", "", "", ""}},
      {"double rules cut too",
       Cp437("║ TOTALE              ║ 1    ║ 2    ║ 3    ║ 4    ║ 5    ║ 6    ║ 7    ║ 8    ║"),
       csv::kNarrowJunctions,
       {"TOTALE", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {"text past the last junction is a cell of its own",
       Cp437("│ a                   │ 1        │ 2        │ 3        │ 4        │ 5         │ x"),
       csv::kWideJunctions,
       {"a", "1", "2", "3", "4", "5", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line, c.junctions), c.cells) << c.what;
}

// With no junctions given, the number of cells follows from the line. The rules at either end
// close a cell without opening an empty one, so "│ a │   │ b │" gives three cells and not five,
// while the blank between two inner rules is kept to hold its column.
TEST(Cells, ShortTableLinesAreCutAtTheirOwnRules) {
  struct Case {
    const char* what;
    std::string line;
    Cells cells;
  } cases[] = {
      {"closed row", Cp437("│ Scuola primaria │ 4 │ 36 │"), {"Scuola primaria", "4", "36"}},
      {"no closing rule", Cp437("│ TOTALE │ 13 │ 102"), {"TOTALE", "13", "102"}},
      {"no opening rule", Cp437("TOTALE │ 13 │"), {"TOTALE", "13"}},
      {"empty cell between rules", Cp437("│ a │   │ b │"), {"a", "", "b"}},
      {"rules at other columns than the borders'", Cp437("│a│bb│ccc│"), {"a", "bb", "ccc"}},
      {"no rule at all", "  una riga di testo  ", {"una riga di testo"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line, {}), c.cells) << c.what;
}

// Points are dropped only when the whole cell is an optional minus, one to three digits and then
// groups of exactly three: "12.345.678" passes, "1.2045" fails on its group of four and "1234.567"
// on its first group. Whatever fails comes back unchanged, so a decimal such as "1.5" can't turn
// into 15.
TEST(Cells, FiguresLoseTheirThousandsPointsAndADashIsEmpty) {
  struct Case {
    std::string_view cell, clean;
  } cases[] = {
      {"-", ""},
      {"", ""},
      {"1204", "1204"},
      {"1.204", "1204"},
      {"12.345.678", "12345678"},
      {"-1.204", "-1204"},
      // Not a whole number with its thousands grouped: left as it is.
      {"1.5", "1.5"},
      {"12,5", "12,5"},
      {"1.2045", "1.2045"},
      {"1234.567", "1234.567"},
      {".204", ".204"},
      {"1..204", "1..204"},
      {"1.204.", "1.204."},
      {"--", "--"},
      {"(3)+(4)", "(3)+(4)"},
      {"T.ind.", "T.ind."},
  };
  for (const Case& c : cases) EXPECT_EQ(csv::CleanNumber(c.cell), c.clean) << c.cell;
}

// Quoting depends on the separator in use, so the same text appears both with and without quotes.
// A quote inside is doubled and the field then enclosed, which makes a lone quote four characters
// long; an empty field gets no quotes.
TEST(Cells, FieldsAreQuotedWhenTheyHoldTheSeparatorOrAQuote) {
  struct Case {
    std::string text;
    char separator;
    std::string field;
  } cases[] = {
      {"statali; paritarie", ';', "\"statali; paritarie\""},
      {"statali; paritarie", ',', "statali; paritarie"},
      {"1,5", ',', "\"1,5\""},
      {"1,5", ';', "1,5"},
      {"la \"nota\"", ';', "\"la \"\"nota\"\"\""},
      {"\"", ',', "\"\"\"\""},
      {"", ';', ""},
      // Code page 437 goes out in UTF-8; a control byte as the picture the screen shows.
      {Cp437("1° anno, città"), ';', "1° anno, città"},
      {"a\tb", ';', "a○b"},
  };
  for (const Case& c : cases) {
    std::string out;
    csv::AppendField(out, c.text, c.separator);
    EXPECT_EQ(out, c.field) << c.text;
  }
}

// The mark is an apostrophe before the text, and it goes inside the quotes when the field needs
// them too. A leading "-" needs a closer look than "=", "+" or "@": "-12", "-1.204" and "-" alone
// pass unmarked, but "-2+3" and "-x" don't. Only the first character counts, so a blank before "="
// is enough to leave the text as it is.
TEST(Cells, TextThatBeginsLikeAFormulaIsMarkedAsText) {
  struct Case {
    std::string text;  // code page 437, as a table holds it
    char separator;
    std::string field;
  } cases[] = {
      {"=1+2", ';', "'=1+2"},
      {"+39 06", ';', "'+39 06"},
      {"-2+3", ';', "'-2+3"},
      {"-x", ';', "'-x"},
      {"@SUM(A1)", ';', "'@SUM(A1)"},
      {"=HYPERLINK(\"x\";1)", ';', "\"'=HYPERLINK(\"\"x\"\";1)\""},
      {"=a,b", ',', "\"'=a,b\""},
      // A tab or a carriage return byte goes out as its glyph, marked all the same.
      {"\tx", ';', "'○x"},
      {"\rx", ';', "'♪x"},
      // Numbers and the symbol alone stay as they are; a sign or "@" inside is harmless.
      {"-", ';', "-"},
      {"-12", ';', "-12"},
      {"-1.204", ';', "-1.204"},
      {"1204", ';', "1204"},
      {"a=b", ';', "a=b"},
      {"(3)+(4)", ';', "(3)+(4)"},
      {" =x", ';', " =x"},
  };
  // Each text is written twice, from its code page bytes and from UTF-8 converted beforehand, and
  // both must give the same field. The tab and carriage return cases therefore have to be marked
  // on either path.
  for (const Case& c : cases) {
    std::string out;
    csv::AppendField(out, c.text, c.separator);
    EXPECT_EQ(out, c.field) << c.text;
    std::string utf8;
    csv::AppendText(utf8, console::Cp437ToUtf8(c.text), c.separator);
    EXPECT_EQ(utf8, c.field) << "the same in UTF-8: " << c.text;
  }
  // A line end inside a UTF-8 field keeps it inside the quotes.
  std::string out;
  csv::AppendText(out, "a\r\nb", ';');
  EXPECT_EQ(out, "\"a\r\nb\"");
}

// The flag decides whether figures are cleaned; quoting happens either way. With it "1.204"
// becomes "1204" and "-" an empty field between two separators; without it both go out as they
// stand. "Alunni; totale" is quoted only in the first row, where ";" is the separator.
TEST(Cells, ARowCleansItsFiguresOnlyWhenAsked) {
  const std::vector<std::string_view> cells = {"Alunni; totale", "1.204", "-", "x\"y"};
  std::string figures;
  csv::AppendRow(figures, cells, ';', true);
  EXPECT_EQ(figures, "\"Alunni; totale\";1204;;\"x\"\"y\"\r\n");
  std::string text;
  csv::AppendRow(text, cells, ',', false);
  EXPECT_EQ(text, "Alunni; totale,1.204,-,\"x\"\"y\"\r\n");
  std::string empty;
  // A row without cells is still a row: it comes out as a bare line end.
  csv::AppendRow(empty, {}, ';', true);
  EXPECT_EQ(empty, "\r\n");
}

}  // namespace
