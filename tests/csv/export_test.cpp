// A table's CSV from its two files, written into a fresh folder that is the current directory
// while a case runs; and the file that takes its name only when it is whole.
#include "csv/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/text.h"
#include "console/trap.h"
#include "host/files.h"
#include "host/output.h"
#include "program/program.h"
#include "support/folders.h"
#include "support/program_rig.h"

namespace {

using console::Cp437;
using testing_support::TempDir;

// Keeps what is written, and the size of each write.
class Memory : public csv::Output {
 public:
  void Write(std::string_view bytes) override {
    text.append(bytes);
    writes.push_back(bytes.size());
  }
  std::string text;
  std::vector<std::size_t> writes;
};

// `lines` joined, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The text file of both fixtures: blanks around a field, the separator, a quoted field with a
// comma, a line of two fields, an empty line and a last line without its line end; the rows
// they give with ";".
const std::string kText =
    "Note alla tavola\r\n   con blanks   \r\nstatali; paritarie\r\n\"uno, due\"\r\n"
    "prima,seconda\r\n\r\nultima";
const std::string kTextRows =
    "Note alla tavola\r\ncon blanks\r\n\"statali; paritarie\"\r\nuno, due\r\nprima\r\n"
    "seconda\r\n\r\nultima\r\n";

class ExportTest : public ::testing::Test {
 protected:
  // Writes the files of the national table, opens them as the export does and writes its CSV.
  std::string Export(const std::vector<std::string>& lines, csv::Form form, char separator,
                     const std::string& text = kText) {
    dir_.Write("N061", Lines(lines));
    dir_.Write("NT061", text);
    Memory out;
    csv::OpenTable(files_, kTable);
    csv::WriteOpenTable(files_, kTable, form, separator, out);
    EXPECT_FALSE(files_.IsOpen(program::kTableFile) || files_.IsOpen(program::kTextFile));
    writes = out.writes;
    return out.text;
  }

  static constexpr csv::TableId kTable{csv::Scope::kNational, 1};
  std::vector<std::size_t> writes;  // the sizes of the writes of the last `Export`

  TempDir dir_;
  host::DiskFiles disk_;
  console::Files files_{disk_};  // as the export builds them, without a console
};

// A full table: the heading, the first page with its five value columns (filled with empty
// lines, which hold no cells), the change of columns at line 24, the eight value columns, and
// empty lines to the 83 lines of its layout.
std::vector<std::string> FullTable() {
  std::vector<std::string> lines = {
      "          TABELLA DI PROVA - Dati NAZIONALI",
      Cp437("┌─────────────────────┬──────────┬──────────┬──────────┬──────────┬───────────┐"),
      Cp437("│ Grado scolastico    │ Istituti │  Classi  │  Alunni  │  Alunni  │   Alunni  │"),
      Cp437("│ Scuola primaria     │    1.204 │       -  │     784  │          │    \"12\"   │")};
  while (lines.size() < 21) lines.push_back("");
  lines.push_back(
      Cp437("╞═════════════════════╪══════════╪══════════╪══════════╪══════════╪═══════════╡"));
  lines.push_back(
      Cp437("│ TOTALE; GENERALE    │    2943  │   21441  │  219641  │  215872  │   435513  │"));
  lines.push_back(
      Cp437("├─────────────────────┼──────┬───┴──┬──────┬┴─────┬────┴─┬──────┬─┴────┬──────┤"));
  lines.push_back(
      Cp437("│ ALUNNI STRANIERI    │  1°  │  2°  │  3°  │  4°  │  5°  │Totale│Maschi│Femm. │"));
  lines.push_back(
      Cp437("│ TOTALE              │ 5807 │ 5824 │    - │ 2844 │ 2847 │23148 │11830 │11318 │"));
  lines.push_back(
      Cp437("└─────────────────────┴──────┴──────┴──────┴──────┴──────┴──────┴──────┴──────┘"));
  lines.resize(83);
  return lines;
}

TEST_F(ExportTest, AFullTableIsItsHeadingItsTwoPartsAndItsText) {
  const std::string rows =
      "TABELLA DI PROVA - Dati NAZIONALI\r\n"
      "Grado scolastico;Istituti;Classi;Alunni;Alunni;Alunni\r\n"
      "Scuola primaria;1204;;784;;\"\"\"12\"\"\"\r\n"
      "\"TOTALE; GENERALE\";2943;21441;219641;215872;435513\r\n"
      "\r\n"
      "ALUNNI STRANIERI;1°;2°;3°;4°;5°;Totale;Maschi;Femm.\r\n"
      "TOTALE;5807;5824;;2844;2847;23148;11830;11318\r\n";
  EXPECT_EQ(Export(FullTable(), csv::Form::kFull, ';'), "\xEF\xBB\xBF" + rows + kTextRows);
}

TEST_F(ExportTest, CommasGoWithoutTheByteOrderMark) {
  const std::string csv = Export(FullTable(), csv::Form::kFull, ',');
  EXPECT_TRUE(
      csv.starts_with("TABELLA DI PROVA - Dati NAZIONALI\r\n"
                      "Grado scolastico,Istituti,Classi,Alunni,Alunni,Alunni\r\n"))
      << csv;
  EXPECT_NE(csv.find("\r\nTOTALE; GENERALE,2943,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\nstatali; paritarie\r\n\"uno, due\"\r\n"), std::string::npos) << csv;
}

TEST_F(ExportTest, AShortTableIsCutAtItsOwnRulesAndHasNoChangeOfColumns) {
  std::vector<std::string> lines = {
      "   ANNUARIO 2006 - Diocesi di Prova", Cp437("┌────────────┬────┬─────┐"),
      Cp437("│ Grado      │ Ist│Class│"),    Cp437("├────────────┼────┼─────┤"),
      Cp437("│ Primaria   │  4 │  36 │"),    Cp437("│ TOTALE     │ 13 │ 1.102"),
      Cp437("└────────────┴────┴─────┘")};
  // Lines beyond the 24th are rows like any other.
  while (lines.size() < 30) lines.push_back(Cp437("│ Altro      │  1 │   2 │"));
  std::string rows =
      "ANNUARIO 2006 - Diocesi di Prova\r\nGrado;Ist;Class\r\nPrimaria;4;36\r\nTOTALE;13;1102\r\n";
  for (int k = 7; k < 30; ++k) rows += "Altro;1;2\r\n";
  EXPECT_EQ(Export(lines, csv::Form::kShort, ';'), "\xEF\xBB\xBF" + rows + kTextRows);
}

TEST_F(ExportTest, AnEmptyTableOrOneShorterThanItsLayoutIsNotWritten) {
  std::vector<std::string> short_table = FullTable();
  short_table.resize(82);  // one line short of the national layout's 83
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string words;  // how the words end; empty: the file ends too soon
  } cases[] = {
      {"one line short", short_table, ""},
      {"two lines", {"TITOLO", Cp437("│ Scuola primaria     │      7   │")}, ""},
      {"empty", {}, " è vuoto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("N061", Lines(c.lines));
    dir_.Write("NT061", kText);
    Memory out;
    csv::OpenTable(files_, kTable);
    try {
      csv::WriteOpenTable(files_, kTable, csv::Form::kFull, ';', out);
      ADD_FAILURE() << "written as if whole";
    } catch (const csv::TableFailure& failure) {
      EXPECT_EQ(failure.number, console::kInputPastEnd);
      EXPECT_EQ(failure.file, "N061");
      if (c.words.empty()) {
        EXPECT_EQ(failure.words, "");
      } else {
        EXPECT_TRUE(failure.words.starts_with("il file N061 nella cartella ")) << failure.words;
        EXPECT_TRUE(failure.words.ends_with(c.words)) << failure.words;
      }
    }
    files_.FileCloseAll();
    EXPECT_EQ(out.text, "") << "nothing of it is written";
  }
}

TEST_F(ExportTest, ABigTableGoesOutInWritesOfAFixedSize) {
  std::vector<std::string> lines = FullTable();
  const std::string row =
      Cp437("│ Riga                │ 1111 │ 2222 │ 3333 │ 4444 │ 5555 │ 6666 │ 7777 │ 8888 │");
  lines.insert(lines.end(), 20000, row);  // some 1.6 MB of table
  const std::string csv = Export(lines, csv::Form::kFull, ';', "");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7 + 20000);
  EXPECT_GT(writes.size(), 10u);
  EXPECT_LE(*std::max_element(writes.begin(), writes.end()), 64u * 1024 + 256);
}

TEST(PendingFile, TakesItsNameOnlyWhenCommitted) {
  testing_support::ScratchFolder scratch;
  const std::string& folder = scratch.path();
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  {
    csv::PendingFile file(folder, "N061.csv");
    file.Write("half a table");
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_TRUE(listing()[0].starts_with(".N061.csv.")) << listing()[0];
  }
  EXPECT_TRUE(listing().empty()) << "a file never committed is removed";
  {
    csv::PendingFile file(folder, "N061.csv");
    file.Write("a;b\r\n");
    file.Commit();
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"N061.csv"});
  EXPECT_EQ(testing_support::Contents(folder + "/N061.csv"), "a;b\r\n");

  try {
    csv::PendingFile file(folder + "/missing", "N061.csv");
    ADD_FAILURE() << "a file in a missing folder was made";
  } catch (const csv::WriteFailure& failure) {
    EXPECT_EQ(failure.error, ENOENT);
  }
}

TEST(MakeFolder, MakesAMissingFolderAndTakesAnExistingOne) {
  testing_support::ScratchFolder scratch;
  const std::string fresh = scratch.path() + "/fresh";
  csv::MakeFolder(fresh);
  EXPECT_TRUE(std::filesystem::is_directory(fresh));
  csv::MakeFolder(fresh);
  struct Case {
    std::string folder;
    int error;
  } cases[] = {
      {scratch.path() + "/a_file", EEXIST},
      {scratch.path() + "/missing/below", ENOENT},
      {scratch.path() + "/a_file/below", ENOTDIR},
  };
  std::ofstream(scratch.path() + "/a_file") << "x";
  for (const Case& c : cases) {
    try {
      csv::MakeFolder(c.folder);
      ADD_FAILURE() << c.folder << " was taken";
    } catch (const csv::WriteFailure& failure) {
      EXPECT_EQ(failure.error, c.error) << c.folder;
    }
  }
}

}  // namespace
