// A table as a value: cells, blocks, header words, sub-rows and notes, on small tables written
// here in code page 437 and on the sample yearbook's tables; the tables that do not fit.
#include "model/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "console/files.h"
#include "console/text.h"
#include "host/files.h"
#include "program/program.h"
#include "support/folders.h"

namespace {

using console::Cp437;
using model::CellKind;
using model::Form;
using model::Table;

using Lines = std::vector<std::string>;

// The lines of the sample's file `name` (data/), without their line ends.
Lines SampleLines(const std::string& name) {
  // Binary mode keeps the "\r\n" pairs that the loop below searches for; Windows text mode would
  // turn them into "\n". A file that cannot be opened gives no bytes and so no lines, which the
  // sums over the dioceses take to mean that there is no table.
  std::ifstream in(std::string(ANNUARIO_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  Lines lines;
  std::size_t from = 0;
  // Stepping two bytes past each find skips the whole line end, and an empty line is kept as "" so
  // that line numbers stay true to the file.
  for (std::size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(bytes.substr(from, end - from));
  // A last line without a line end still counts, while a file that ends in "\r\n" gets no extra
  // empty line.
  if (from < bytes.size()) lines.push_back(bytes.substr(from));
  return lines;
}

// The first file gives the lines to cut into blocks, the second gives the notes.
Table Sample(const std::string& data, const std::string& text, Form form) {
  return model::MakeTable(SampleLines(data), SampleLines(text), form);
}

Lines Cp437Lines(std::initializer_list<const char*> utf8) {
  Lines lines;
  // The literals here are UTF-8, where a border character takes three bytes. In code page 437 it
  // takes one, so a byte's position in the line is also its column.
  for (const char* line : utf8) lines.push_back(Cp437(line));
  return lines;
}

// Each cell's figure, "-" for the symbol, "" for an empty cell, the text otherwise.
std::vector<std::string> Shown(const std::vector<model::Cell>& cells) {
  std::vector<std::string> out;
  for (const model::Cell& cell : cells)
    out.push_back(cell.kind == CellKind::kFigure ? std::to_string(cell.figure) : cell.text);
  return out;
}

// Blanks around a cell are dropped first. Dots are accepted when one to three digits come before
// the first and exactly three follow each, so "12.345.678" is 12345678 but "1234.567" is text. The
// figure is 0 for all the other kinds, so a caller must look at the kind to tell a true 0 from
// "-", an empty cell or text.
TEST(Cells, FiguresTheSymbolTextAndEmpty) {
  struct Case {
    const char* cell;
    CellKind kind;
    std::int64_t figure;
  } cases[] = {
      {"1204", CellKind::kFigure, 1204},
      {"  1.204  ", CellKind::kFigure, 1204},
      {"12.345.678", CellKind::kFigure, 12345678},
      {"0", CellKind::kFigure, 0},
      {"007", CellKind::kFigure, 7},
      {"-", CellKind::kNone, 0},
      {"   ", CellKind::kEmpty, 0},
      {"", CellKind::kEmpty, 0},
      // Text: no whole number of groups of three, a sign, a word, a column number.
      {"1.20", CellKind::kText, 0},
      {"1204.", CellKind::kText, 0},
      {".204", CellKind::kText, 0},
      {"1234.567", CellKind::kText, 0},
      {"1,204", CellKind::kText, 0},
      {"-5", CellKind::kText, 0},
      {"--", CellKind::kText, 0},
      {"(1)", CellKind::kText, 0},
      {"(3)+(4)", CellKind::kText, 0},
      {"12 34", CellKind::kText, 0},
      // Larger than a 64-bit figure holds: kept as the text it is.
      {"99999999999999999999", CellKind::kText, 0},
      {"9223372036854775807", CellKind::kFigure, 9223372036854775807},
  };
  for (const Case& c : cases) {
    const model::Cell cell = model::MakeCell(c.cell);
    EXPECT_EQ(cell.kind, c.kind) << c.cell;
    EXPECT_EQ(cell.figure, c.figure) << c.cell;
  }
  // MakeCell takes code page 437 bytes and gives its text back in UTF-8. The degree sign keeps an
  // ordinal such as this from being read as the figure 1.
  const model::Cell degree = model::MakeCell(Cp437("1°"));
  EXPECT_EQ(degree.kind, CellKind::kText);
  EXPECT_EQ(degree.text, "1°") << "UTF-8";
  // The text keeps the dots that the figure loses; only the blanks around it go.
  EXPECT_EQ(model::MakeCell(" 1.204 ").text, "1.204") << "as the table shows it";
}

// Runs of blanks shrink to one and those at the ends go, so a string of blanks alone becomes
// empty.
TEST(Cells, HeaderWordsAreJoinedBySingleBlanks) {
  EXPECT_EQ(model::JoinWords("  Alunni   maschi "), "Alunni maschi");
  EXPECT_EQ(model::JoinWords("   "), "");
}

TEST(SampleTables, TheNationalTableHasFourBlocksWithTheirHeaderWordsAndSubRows) {
  const Table table = Sample("N061", "NT061", Form::kFull);
  // The reason is read only if the assertion fails, which is when there is a misfit to read it
  // from.
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  EXPECT_EQ(table.heading, "ANNUARIO 2006 - a.s. 2005/06 - Dati NAZIONALI");
  EXPECT_EQ(table.line_count, 83u);
  ASSERT_EQ(table.blocks.size(), 4u);

  const model::Block& first = table.blocks[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.first_line, 3u);
  EXPECT_EQ(first.header.size(), 3u);
  EXPECT_EQ(first.section, "Grado scolastico e gestione");
  // The header of the label column becomes the section, so the columns name the value cells alone
  // and match them one to one: five names here for the five cells of each row checked below.
  EXPECT_EQ(first.columns,
            (std::vector<std::string>{"Istituti (1)", "Classi (2)", "Alunni maschi (3)",
                                      "Alunni femmine (4)", "Alunni totale (3)+(4)"}));
  ASSERT_EQ(first.rows.size(), 13u);
  EXPECT_EQ(first.rows[0].label, "Scuola dell'infanzia");
  EXPECT_FALSE(first.rows[0].IsSubRow());
  EXPECT_EQ(Shown(first.rows[0].cells),
            (std::vector<std::string>{"1204", "4161", "44984", "44238", "89222"}));
  // "  statali" under "Scuola primaria", across the rule above it.
  EXPECT_EQ(first.rows[4].label, "statali");
  // The parent is an index into the rows of the same block, not a line number: row 3 is "Scuola
  // primaria". TopLabel takes the same kind of index and gives the label of the outermost row
  // above it.
  EXPECT_EQ(first.rows[4].parent, 3);
  EXPECT_EQ(first.TopLabel(4), "Scuola primaria");
  EXPECT_EQ(first.rows[12].label, "TOTALE GENERALE");
  EXPECT_EQ(first.rows[12].line, 23u);
  EXPECT_FALSE(first.rows[12].IsSubRow());

  // The change of columns at line 24 begins the second block; "-" is the symbol, "1°" text.
  const model::Block& second = table.blocks[1];
  EXPECT_EQ(second.section, "ALUNNI STRANIERI per anno di corso");
  EXPECT_EQ(second.columns.size(), 8u);
  EXPECT_EQ(second.columns[0], "1° anno (1)");
  EXPECT_EQ(second.columns[5], "Totale (6)");
  EXPECT_EQ(second.rows[0].cells[3].kind, CellKind::kNone);
  EXPECT_EQ(second.rows.size(), 13u);

  // A block after the viewer's bottom and top borders, and one under the same columns.
  EXPECT_EQ(table.blocks[2].section, "CLASSI per anno di corso");
  EXPECT_EQ(table.blocks[2].columns[6], "Norm. (7)");
  EXPECT_EQ(table.blocks[2].rows.size(), 11u);
  EXPECT_EQ(table.blocks[2].TopLabel(9), "TOTALE");
  EXPECT_EQ(table.blocks[3].first_line, 64u);
  EXPECT_EQ(table.blocks[3].section, "DOCENTI e personale per grado e gestione");
  EXPECT_EQ(table.blocks[3].columns[7], "Pers. n.doc.");
  // These figures check one another: 511 + 199 = 710, 3525 + 1850 = 5375, and 710 + 5375 = 6085. A
  // cell cut at the wrong column would break them.
  EXPECT_EQ(
      Shown(table.blocks[3].rows.back().cells),
      (std::vector<std::string>{"511", "3525", "199", "1850", "710", "5375", "6085", "1593"}));

  ASSERT_EQ(table.notes.size(), 12u);
  EXPECT_EQ(table.notes[0], "ANNUARIO 2006 - Dati NAZIONALI - note alla tavola");
  // The first 27 bytes are all ASCII, so the cut cannot fall inside a UTF-8 character.
  EXPECT_EQ(table.notes[10].substr(0, 27), "Scuola dell'infanzia: gli a");
  EXPECT_NE(table.notes[10].find("1°-3°"), std::string::npos) << "UTF-8";
}

TEST(SampleTables, AShortDioceseTableIsOneBlockCutAtItsOwnRules) {
  const Table table = Sample("D0611", "DT0611", Form::kShort);
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  ASSERT_EQ(table.blocks.size(), 1u);
  EXPECT_EQ(table.blocks[0].section, "Grado scolastico");
  EXPECT_EQ(table.blocks[0].columns.back(), "Alunni M+F");
  ASSERT_EQ(table.blocks[0].rows.size(), 7u);
  // The seven labels of this table stand at the same level, so no row may be given a parent.
  for (const model::Row& row : table.blocks[0].rows) EXPECT_FALSE(row.IsSubRow()) << row.label;
  EXPECT_EQ(Shown(table.blocks[0].rows.back().cells),
            (std::vector<std::string>{"13", "102", "1058", "1043", "2101"}));
  EXPECT_EQ(table.notes.size(), 7u);
}

TEST(SampleTables, EveryTableOfTheSampleFitsWithTheBlocksOfItsForm) {
  // One element more than the 226 dioceses, so that a code is its own index; element 0 is not read
  // from the file.
  std::array<float, 227> status{};
  {
    std::ifstream in(std::string(ANNUARIO_SOURCE_DIR) + "/data/ANAG06");
    float first, second;
    char comma;
    // Each record holds three numbers parted by commas, and the third is kept. The stream skips
    // the line ends by itself, so the records must lie in code order without gaps.
    for (int code = 1; code <= 226; ++code) in >> first >> comma >> second >> comma >> status[code];
  }
  int tables = 0;
  for (const model::TableId& id : model::EveryScope()) {
    const std::optional<Form> form = model::FormOf(id, status);
    // FormOf gives no form to a scope that has no table in the sample; its files are not looked
    // for.
    if (!form) continue;
    ++tables;
    const Table table = Sample(model::DataFileName(id), model::TextFileName(id), *form);
    SCOPED_TRACE(model::DataFileName(id));
    ASSERT_TRUE(table.Fits()) << table.misfit->reason;
    EXPECT_EQ(table.blocks.size(), *form == Form::kShort ? 1u : 4u);
    // The table may have more lines than the viewer reads, but not fewer.
    EXPECT_GE(table.line_count, model::LinesNeeded(id, *form));
    for (const model::Block& block : table.blocks) {
      EXPECT_FALSE(block.section.empty());
      for (const std::string& column : block.columns) EXPECT_FALSE(column.empty());
      // The sample has no empty cell and no stray text, so any other kind here means that a column
      // was cut in the wrong place or a header row was taken for data.
      for (const model::Row& row : block.rows)
        for (const model::Cell& cell : row.cells)
          EXPECT_TRUE(cell.kind == CellKind::kFigure || cell.kind == CellKind::kNone)
              << "line " << row.line << ": " << cell.text;
    }
  }
  // Without this count the loop would also pass if FormOf skipped tables that do exist.
  EXPECT_EQ(tables, 238);
}

// The total row of the first block of `name`.
std::vector<std::int64_t> FirstTotal(const std::string& name, Form form) {
  // The notes play no part in the sums, so none are read. A table that makes no blocks throws at
  // at(0), which fails the test instead of reading past the end.
  const Table table = model::MakeTable(SampleLines(name), {}, form);
  std::vector<std::int64_t> figures;
  // The kind is not looked at: a "-" has the figure 0 and so adds nothing to a sum.
  for (const model::Cell& cell : table.blocks.at(0).rows.back().cells)
    figures.push_back(cell.figure);
  return figures;
}

TEST(SampleTables, AreasSumTheirRegionsAndRegionsTheirDioceses) {
  // The sample is consistent, so its sums show that each region and diocese is placed right.
  std::array<std::vector<std::int64_t>, 4> areas;
  // Codes run from 1 and are used as indexes, hence 17 places for 16 regions, as there are 4 for 3
  // areas. Index 0 is never compared.
  std::array<std::vector<std::int64_t>, 17> regions;
  auto add = [](std::vector<std::int64_t>& sum, const std::vector<std::int64_t>& figures) {
    // The first call fills an empty sum with zeros; later ones leave the size alone, as long as
    // the totals have equally many columns. They do for both forms: the short table's total has
    // five figures, as the first block of a full one has five columns.
    sum.resize(figures.size());
    for (std::size_t i = 0; i < figures.size(); ++i) sum[i] += figures[i];
  };
  for (int code = 1; code <= 226; ++code) {
    const std::string name = "D06" + std::to_string(code);
    const Lines lines = SampleLines(name);
    if (lines.empty()) continue;  // no table
    // The form is told from the length of the file: a short table needs 14 lines and a full
    // diocese table 84, so 20 lies well between them.
    add(regions[static_cast<std::size_t>(
            model::DescribeScope({model::Scope::kDiocese, code}).region_code)],
        FirstTotal(name, lines.size() < 20 ? Form::kShort : Form::kFull));
  }
  for (int region = 1; region <= 16; ++region) {
    SCOPED_TRACE(region);
    const model::TableId id{model::Scope::kRegion, region};
    EXPECT_EQ(regions[static_cast<std::size_t>(region)],
              FirstTotal(model::DataFileName(id), Form::kFull));
    // The region's own total goes into its area, not the sum of its dioceses, so a diocese placed
    // in the wrong region shows up under the regions alone and does not disturb the check of the
    // areas.
    add(areas[static_cast<std::size_t>(model::DescribeScope(id).area_code)],
        FirstTotal(model::DataFileName(id), Form::kFull));
  }
  for (int area = 1; area <= 3; ++area) {
    SCOPED_TRACE(area);
    EXPECT_EQ(areas[static_cast<std::size_t>(area)],
              FirstTotal(model::DataFileName({model::Scope::kArea, area}), Form::kFull));
  }
}

TEST(SmallTables, SubRowsBelongToTheNearestLabelLessIndented) {
  const Table table = model::MakeTable(Cp437Lines({
                                           "Prova",
                                           "┌──────────┬─────┐",
                                           "│ Voce     │  N  │",
                                           "├──────────┼─────┤",
                                           "│ A        │   1 │",
                                           "│   a1     │   2 │",
                                           "│     a1x  │   3 │",
                                           "│   a2     │   4 │",
                                           "│ B        │   5 │",
                                           "│          │   6 │",
                                           "└──────────┴─────┘",
                                       }),
                                       {}, Form::kShort);
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  const model::Block& block = table.blocks.at(0);
  // A parent of -1 means a top row. For "a2" the search goes up past "a1x", which is indented
  // more, and "a1", which is indented the same, to "A" at index 0. "a1x" finds "a1" at index 1,
  // and TopLabel(2) climbs on from there to "A".
  const std::vector<int> parents = {-1, 0, 1, 0, -1, -1};
  ASSERT_EQ(block.rows.size(), parents.size());
  for (std::size_t i = 0; i < parents.size(); ++i) EXPECT_EQ(block.rows[i].parent, parents[i]) << i;
  EXPECT_EQ(block.TopLabel(2), "A");
  EXPECT_EQ(block.TopLabel(4), "B");
  EXPECT_EQ(block.rows[5].label, "") << "a row without a label belongs to no one";
}

TEST(SmallTables, HeadersBeginBlocksUnderTheSameColumnsAndEmptyRowsAreNoRules) {
  const Table table = model::MakeTable(Cp437Lines({
                                           "Prova",
                                           "┌──────────┬─────┬─────┐",
                                           "│ Primo    │ uno │ due │",
                                           "│          │ (1) │     │",
                                           "├──────────┼─────┼─────┤",
                                           "│ A        │   1 │   - │",
                                           "│          │     │     │",
                                           "│ B        │     │   2 │",
                                           "├──────────┼─────┼─────┤",
                                           "│ Secondo  │ tre │ 1°  │",
                                           "├──────────┼─────┼─────┤",
                                           "│ C        │   3 │   4 │",
                                           "└──────────┴─────┴─────┘",
                                           "",
                                       }),
                                       Cp437Lines({"Nota uno   ", "", "  Nota tre"}), Form::kShort);
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  ASSERT_EQ(table.blocks.size(), 2u);
  // The words of a column are gathered down its header rows: "uno" and "(1)" make "uno (1)", and
  // the blank under "due" adds nothing.
  EXPECT_EQ(table.blocks[0].columns, (std::vector<std::string>{"uno (1)", "due"}));
  // The line of bars and blanks between A and B neither makes a row nor ends the block, so both
  // rows stay together.
  ASSERT_EQ(table.blocks[0].rows.size(), 2u) << "the row of rules alone holds no cells";
  // The empty cell keeps its place; if it were dropped, the 2 would slide into the first column.
  EXPECT_EQ(Shown(table.blocks[0].rows[1].cells), (std::vector<std::string>{"", "2"}));
  EXPECT_EQ(table.blocks[1].number, 2);
  EXPECT_EQ(table.blocks[1].columns, (std::vector<std::string>{"tre", "1°"}));
  // Notes lose the blanks at their end but keep their indent, and an empty line stays as an empty
  // note.
  EXPECT_EQ(table.notes, (std::vector<std::string>{"Nota uno", "", "  Nota tre"}));
  // Two header rows, A, B, the second header and C make six. The title, the rules and the row
  // without content are left out.
  EXPECT_EQ(table.lines.size(), 6u) << "every line holding cells, as the page cuts it";
}

// The printed lines of a printout at which its blocks begin: the rule above each header.
TEST(Printouts, BlocksBeginAtTheRuleAboveEachHeader) {
  struct Case {
    const char* name;
    Lines lines;
    // Indexes into the printed lines, counted from 0, unlike the line numbers of a table.
    std::vector<std::size_t> openings;
  };
  // A block opens at a rule when the rows under it hold no data and another rule closes them. In
  // the first case the rule at 6 stands above "Due" and opens one. The rule at 8 stands above "B"
  // and "-" and does not, as the symbol counts as data just as a figure does.
  for (const Case& c : {
           Case{"two blocks and their notes",
                Cp437Lines({"", "Prova", "┌────┬───┐", "│ Uno│ a │", "├────┼───┤", "│ A  │ 1 │",
                            "├────┼───┤", "│ Due│ b │", "├────┼───┤", "│ B  │ - │", "└────┴───┘",
                            "", "Nota uno", "Nota due"}),
                {2, 6}},
           Case{"rows between rules are data",
                Cp437Lines(
                    {"┌──┬──┐", "│ U│ a│", "├──┼──┤", "│ A│ 1│", "├──┼──┤", "│ B│ 2│", "└──┴──┘"}),
                {0}},
           Case{"a header that no rule closes begins nothing",
                Cp437Lines({"┌──┬──┐", "│ U│ a│", "├──┼──┤", "│ A│ 1│", "└──┴──┘", "Nota"}),
                {0}},
           Case{"rules without rows between them",
                Cp437Lines({"└──┘", "┌──┐", "│ U│", "├──┤"}),
                {1}},
           Case{"no rule", Cp437Lines({"Prova", "Nota"}), {}},
       }) {
    EXPECT_EQ(model::BlockOpenings(c.lines), c.openings) << c.name;
  }
}

// On every sample table printed one data line a printed line, a block begins at the rule
// above its first header row.
TEST(Printouts, TheSampleTablesBlocksBeginWhereTheTablesSay) {
  for (const auto& [data, text, form] :
       {std::tuple{"N061", "NT061", Form::kFull}, std::tuple{"D061", "DT061", Form::kFull},
        std::tuple{"R0610", "RT0610", Form::kFull}}) {
    const Lines lines = SampleLines(data);
    const Table table = model::MakeTable(lines, SampleLines(text), form);
    ASSERT_TRUE(table.Fits()) << data;
    Lines printed{""};
    printed.insert(printed.end(), lines.begin(), lines.end());
    // A blank line parts the table from its notes, which must not be taken for header rows.
    printed.emplace_back();
    for (const std::string& note : SampleLines(text)) printed.push_back(note);
    std::vector<std::size_t> expected;
    // Printed line i is line i of the data file; its rule stands just above the header.
    for (const model::Block& block : table.blocks) expected.push_back(block.first_line - 1);
    EXPECT_EQ(model::BlockOpenings(printed), expected) << data;
  }
}

TEST(SmallTables, TablesThatDoNotMakeBlocksSayWhyAndKeepTheirCells) {
  struct Case {
    const char* what;
    Lines lines;
    // The line at fault, counted from 1, or 0 when the table as a whole is at fault and no single
    // line can be named.
    std::size_t line;
    const char* reason;
  } cases[] = {
      {"no lines", {}, 0, "la tabella non ha righe"},
      {"no rules", Cp437Lines({"Prova", "│ A │ 1 │", "│ B │ 2 │"}), 0, "la tabella non ha bordi"},
      {"a ragged column",
       Cp437Lines({"Prova", "┌───┬───┐", "│ V │ N │", "├───┼───┤", "│ A │ 1 │", "│ B │ 2 │ 3 │",
                   "└───┴───┘"}),
       6, "la riga 6 ha 3 colonne invece di 2"},
      {"a ragged header",
       Cp437Lines({"Prova", "┌───┬───┐", "│ V │ N │", "│ W │", "├───┼───┤", "│ A │ 1 │"}), 4,
       "la riga 4 ha 1 colonne invece di 2"},
      {"figures before a header",
       Cp437Lines({"Prova", "┌───┬───┐", "│ A │ 1 │", "├───┼───┤", "│ V │ N │"}), 3,
       "la riga 3 ha cifre prima di ogni intestazione"},
      {"a row above the first rule", Cp437Lines({"Prova", "│ V │ N │", "┌───┬───┐", "│ A │ 1 │"}),
       2, "la riga 2 non sta sotto un bordo"},
      {"a header alone", Cp437Lines({"Prova", "┌───┬───┐", "└───┴───┘"}), 0,
       "la tabella non ha intestazioni"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Table table = model::MakeTable(c.lines, {}, Form::kShort);
    ASSERT_FALSE(table.Fits());
    EXPECT_EQ(table.misfit->line, c.line);
    EXPECT_EQ(table.misfit->reason, c.reason);
    // One bad line leaves no blocks at all, even where good rows came before it, as with row A of
    // the ragged column.
    EXPECT_TRUE(table.blocks.empty());
  }
  // Index 2 is the case "a ragged column", so the order of the cases matters here. Its header and
  // rows A and B hold cells, and they are kept with their own count of cells: three in row B where
  // the header has two.
  const Table ragged = model::MakeTable(std::data(cases)[2].lines, {}, Form::kShort);
  ASSERT_EQ(ragged.lines.size(), 3u);
  EXPECT_EQ(Shown(ragged.lines[2].cells), (std::vector<std::string>{"B", "2", "3"}));
  EXPECT_EQ(ragged.lines[2].number, 6u);
}

// A line of blanks with each text at its column (from 1).
std::string At(std::initializer_list<std::pair<int, const char*>> texts) {
  std::string line;
  for (const auto& [column, text] : texts) {
    // Pads with blanks up to the column before the text. The columns must rise and no text may
    // reach the next one, since resize would then cut off its end.
    line.resize(static_cast<std::size_t>(column - 1), ' ');
    line += text;
  }
  return line;
}

TEST(SmallTables, FullTablesAreCutAtTheBordersJunctionsBeforeAndFromLine24) {
  // One header and one data row on the first page, and the same at lines 25 and 27: the
  // junctions cut them whether or not the line draws its own rules there.
  Lines lines(27, "");
  lines[0] = "Prova";
  lines[1] =
      Cp437("┌─────────────────────┬──────────┬──────────┬──────────┬──────────┬───────────┐");
  lines[2] =
      At({{3, "Voce"}, {26, "uno"}, {37, "due"}, {48, "tre"}, {59, "quattro"}, {70, "cinque"}});
  lines[3] =
      Cp437("├─────────────────────┼──────────┼──────────┼──────────┼──────────┼───────────┤");
  lines[4] = At({{3, "A"}, {26, "1.204"}, {37, "2"}, {48, "3"}, {59, "4"}, {70, "5"}});
  // This border closes five columns and opens eight: the tees pointing up stand where the upper
  // columns end, those pointing down where the lower ones begin. The lower cuts fall at columns
  // 23, 30, 37 and so on by sevens, so the "2" at column 32 is in the second column, while above
  // it the first column runs from 24 to 33.
  lines[23] =
      Cp437("├─────────────────────┼──────┬───┴──┬──────┬┴─────┬────┴─┬──────┬─┴────┬──────┤");
  lines[24] = At({{3, "Voce"},
                  {25, "a"},
                  {32, "b"},
                  {39, "c"},
                  {46, "d"},
                  {53, "e"},
                  {60, "f"},
                  {67, "g"},
                  {74, "h"}});
  lines[25] =
      Cp437("├─────────────────────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┼──────┤");
  lines[26] = At({{3, "B"},
                  {25, "1"},
                  {32, "2"},
                  {39, "3"},
                  {46, "4"},
                  {53, "5"},
                  {60, "6"},
                  {67, "7"},
                  {74, "8"}});
  const Table table = model::MakeTable(lines, {}, Form::kFull);
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  ASSERT_EQ(table.blocks.size(), 2u);
  EXPECT_EQ(Shown(table.blocks[0].rows.at(0).cells),
            (std::vector<std::string>{"1204", "2", "3", "4", "5"}));
  EXPECT_EQ(table.blocks[1].columns.size(), 8u);
  EXPECT_EQ(Shown(table.blocks[1].rows.at(0).cells),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST(ReadTable, ReadsBothFilesToTheirEnd) {
  testing_support::TempDir dir;
  dir.Write("T1", Cp437("Prova\r\n┌───┬───┐\r\n│ V │ N │\r\n├───┼───┤\r\n│ A │ 1 │\r\n"));
  dir.Write("T5", "Nota\r\nultima");
  host::DiskFiles disk;
  console::Files files(disk);
  // ReadTable is handed no names: it reads the two files opened under these numbers, so both must
  // be open before the call.
  files.FileOpenInput(program::kTableFile, "T1");
  files.FileOpenInput(program::kTextFile, "T5");
  const Table table = model::ReadTable(files, Form::kShort);
  // Closed before the assertions, since a failed ASSERT leaves the test at once and would skip the
  // call.
  files.FileCloseAll();
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  EXPECT_EQ(table.line_count, 5u);
  EXPECT_EQ(table.blocks.at(0).rows.at(0).cells.at(0).figure, 1);
  // The last note has no line end and must still come through whole.
  EXPECT_EQ(table.notes, (std::vector<std::string>{"Nota", "ultima"}));
}

// A run of digits counts as a whole, so 12345 is passed over and not cut to 1234, and 2006 wins
// over the later 2005. Where no run has four digits there is no year.
TEST(Headings, TheYearIsTheFirstNumberOfFourDigits) {
  EXPECT_EQ(model::YearOf("ANNUARIO 2006 - a.s. 2005/06"), 2006);
  EXPECT_EQ(model::YearOf("1999"), 1999);
  EXPECT_EQ(model::YearOf("tavola 12345 del 2010"), 2010);
  EXPECT_EQ(model::YearOf("senza anno 05/06"), std::nullopt);
}

}  // namespace
