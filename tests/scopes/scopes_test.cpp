// The scope screens on scripted keys: what each screen draws, which pair of files each code names
// and which table data file it opens with which layout, the refusal of codes out of range, and
// the no-data screen with its menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "program/program.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::ActionMenuCells;
using testing_support::AnswerAll;
using testing_support::CellRun;
using testing_support::ExpectCells;
using testing_support::ExpectScreen;
using testing_support::Join;
using testing_support::kBlinkingRedOnGreen;
using testing_support::kGreenOnRed;
using testing_support::kRedOnBlack;
using testing_support::kRedOnGreen;
using testing_support::MainMenuScreen;
using testing_support::Outcome;
using testing_support::ProgramRig;
using testing_support::Register;
using testing_support::RowText;
using testing_support::Spaces;
using testing_support::TableLines;
using testing_support::TempDir;

using Statuses = std::vector<std::pair<int, int>>;

// Sixteen blanks, the eight-letter name and fifteen blanks make 39 columns, the same width as
// kHeadingTitle, so the two heading bars line up when drawn from the same column.
const std::string kHeadingName = Spaces(16) + "VELDORAN" + Spaces(15);
const std::string kHeadingTitle = "     ANNUARIO ZEB -  edizione 2006     ";
// The trailing blank counts. The prompt is 56 characters, so drawn from column 14 it ends at 69
// and the answer stands at column 70, where the cases look for it.
const std::string kAreaPrompt = "Indicare il numero della circoscrizione scelta (1-2-3): ";
// These 42 characters from column 20 put the answer at column 62. Changing the length means moving
// the answer cells and the blanked cells of the region cases too.
const std::string kRegionPrompt = "Codice della REGIONE da esaminare (1-16): ";
// The leading and trailing blanks are part of the 51 characters. From column 15 they put the typed
// code at column 66, the column DiocesiNameLine uses.
const std::string kDiocesiPrompt = " Codice della DIOCESI (si veda nel manuale 1-226): ";
// Its presence at row 22, column 13 is how the file and refusal cases tell that a code was
// accepted and the action menu reached.
const std::string kActionPrompt = "Indicare il numero dell'opzione scelta (1-3-4-5):  ";
const std::string kNotSent = "  Questa Diocesi non ha trasmesso i dati !  ";
const std::string kInRome = "  Dati conglobati nella Diocesi di R O M A  ";

// Writes a table data file for every scope the cases below reach.
void WriteTables(const TempDir& dir) {
  // N061 is the national table and N062 to N064 are the three areas, so an area's file number is
  // its code plus one. Numbers are appended without padding, here and in the loops below.
  for (int k = 1; k <= 4; ++k) dir.Write("N06" + std::to_string(k), TableLines(84));
  for (int k = 1; k <= 16; ++k) dir.Write("R06" + std::to_string(k), TableLines(84));
  // A case that opens another diocese's table needs its code added here. Diocese 5 is left out
  // because its cases give it status 0 and stop at the no-data screen, before a table is named.
  for (int k : {1, 7, 11, 12, 45, 79, 85, 86, 100, 226})
    dir.Write("D06" + std::to_string(k), TableLines(84));
}

// Runs the program past the title screen with `answers`, until it waits for a key.
Outcome Drive(ProgramRig& rig, const std::vector<std::string>& answers,
              const Statuses& statuses = {}) {
  // Each pair in `statuses` is a diocese code and its status. The cases use 0 for a diocese
  // without data and 2 for one with the short layout; a diocese not listed is expected to open
  // with layout 1.
  rig.dir.Write("ANAG06", Register(statuses));
  WriteTables(rig.dir);
  // This key gets past the title screen, so it must be queued before the answers; otherwise the
  // first of them would be spent there.
  rig.keys.Type("x");
  AnswerAll(rig.keys, answers);
  // All keys are queued before the run. A run that uses them up comes back with `out_of_keys` set,
  // and the callers then inspect the screen, file names and open files as they stood at that wait.
  return rig.RunProgram();
}

// ---------------------------------------------------------------------------------------------
// Screens

// The national screen's header lines.
std::vector<CellRun> NationalHeader() {
  return {{2, 22, kHeadingName, kRedOnBlack},
          {4, 22, kHeadingTitle, kGreenOnRed},
          {7, 22, "             dati NAZIONALI            ", kGreenOnRed}};
}

// The area screen's header lines and its code prompt.
std::vector<CellRun> AreaHeader() {
  return {{1, 22, kHeadingName, kRedOnBlack},
          {3, 22, kHeadingTitle, kGreenOnRed},
          {5, 15, " dati per circoscrizione: NORD (1) - CENTRO (2) - SUD (3)", kGreenOnRed},
          {7, 14, kAreaPrompt, kGreenOnRed}};
}

// The region screen's header lines, the list of the 16 regions and the code prompt.
std::vector<CellRun> RegionHeader() {
  return {
      {1, 22, kHeadingName, kRedOnBlack},
      {2, 22, kHeadingTitle, kGreenOnRed},
      {3, 28, " dati per REGIONE PASTORALE ", kGreenOnRed},
      {5, 25, " Codici assegnati alle REGIONI PASTORALI ", kGreenOnRed},
      {6, 1, " 1. ABRUZZO MOLISE   5. EMILIA ROMAGNA       9. MARCHE          13. SICILIA    ",
       kGreenOnRed},
      {7, 1, " 2. BASILICATA       6. LAZIO               10. PIEMONTE        14. TOSCANA    ",
       kGreenOnRed},
      {8, 1, " 3. CALABRIA         7. LIGURIA             11. PUGLIA          15. TRIVENETO  ",
       kGreenOnRed},
      {9, 1, " 4. CAMPANIA         8. LOMBARDIA           12. SARDEGNA        16. UMBRIA     ",
       kGreenOnRed},
      {11, 20, kRegionPrompt, kRedOnGreen},
  };
}

// The diocese screen's header lines and its code prompt.
std::vector<CellRun> DiocesiHeader() {
  // The headings start at column 21 here, one column further left than on the national, area and
  // region screens.
  return {{1, 21, kHeadingName, kRedOnBlack},
          {3, 21, kHeadingTitle, kGreenOnRed},
          {5, 31, " dati per DIOCESI ", kGreenOnRed},
          {7, 15, kDiocesiPrompt, kRedOnGreen}};
}

// The answered diocese prompt and the name line; a name too long for the rest of row 9 stands
// on row 10 from column 1.
std::vector<CellRun> DiocesiNameLine(const std::string& code, const std::string& name) {
  // The label fills columns 1 to 19 and the nine blanks 20 to 28, so the name zone begins at 29.
  std::vector<CellRun> cells = {{7, 66, code, kRedOnGreen},
                                {9, 1, "D i o c e s i  di :", kRedOnGreen},
                                {9, 20, Spaces(9), kRedOnGreen}};  // up to the zone at 29
  // Columns 29 to 80 hold 52 characters. Ostia's line has 40 and stays on row 9; the S.Paolo and
  // S.Maria lines have 56 each and move to row 10, which leaves the zone on row 9 expected as
  // plain background.
  if (name.size() > 52) {
    cells.push_back({10, 1, name, kRedOnGreen});
  } else {
    cells.push_back({9, 29, name, kRedOnGreen});
  }
  return cells;
}

// The no-data screen's blinking `message` and its menu.
std::vector<CellRun> NoDataCells(const std::string& message) {
  return {{12, 20, message, kBlinkingRedOnGreen},
          {15, 23, "          1. MENU' PRINCIPALE        ", kRedOnGreen},
          {17, 23, "              2. USCITA              ", kRedOnGreen},
          {19, 16, "Indicare il numero dell'opzione scelta (1-2):  ", kRedOnGreen}};
}

// These three names are expected without padding, whereas the cases for dioceses 1 and 5 expect
// the name filled with blanks to 31 characters.
const std::string kOstia = "Ostia (Dati inclusi nella dioc. di Roma)";
const std::string kSanPaolo = "S.Paolo Fuori Le Mura (Dati inclusi nella dioc. di Roma)";
const std::string kSantaMaria = "S.Maria Grottaferrata (Dati inclusi nella dioc. di Roma)";

// One scripted run and the full screen it must leave. The first answer picks the scope from the
// main menu: 1 national, 2 area, 3 region, 4 diocese; a second one, if given, is the code.
struct ScreenCase {
  const char* name;
  Statuses statuses;
  std::vector<std::string> answers;
  std::vector<CellRun> cells;  // everything else blank red on black
};

class ScopeScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScopeScreens, DrawWhatTheyAreMadeOf) {
  const ScreenCase& c = GetParam();
  ProgramRig rig;
  const Outcome out = Drive(rig, c.answers, c.statuses);
  // The screen is compared only if the program stopped waiting for a key. An early end or a
  // failure would leave another screen, so the assertion stops the test and prints the note
  // instead.
  ASSERT_TRUE(out.out_of_keys) << out.note;
  ExpectScreen(rig.con.screen(), 80, c.cells, kRedOnBlack);
}

// A case with the menu answer alone stops at the code prompt, so it checks the screen before any
// code is typed. Status 0 leads to two different messages: diocese 5 is said to have sent nothing,
// while 79 and 86 are said to be included in Rome's data.
INSTANTIATE_TEST_SUITE_P(
    Scope, ScopeScreens,
    ::testing::Values(
        ScreenCase{"NationalAsksNothingAndShowsTheActionMenu",
                   {},
                   {"1"},
                   Join(NationalHeader(), ActionMenuCells())},
        ScreenCase{"AreaAsks", {}, {"2"}, AreaHeader()},
        ScreenCase{"AreaAnswered",
                   {},
                   {"2", "2"},
                   Join(Join(AreaHeader(), {{7, 70, "2", kGreenOnRed}}), ActionMenuCells())},
        ScreenCase{"RegionAsks", {}, {"3"}, RegionHeader()},
        ScreenCase{"RegionAnswered",
                   {},
                   {"3", "10"},
                   Join(Join(RegionHeader(), {{11, 62, "10", kRedOnGreen}}), ActionMenuCells())},
        ScreenCase{"DioceseAsks", {}, {"4"}, DiocesiHeader()},
        ScreenCase{"DioceseOneNamedFromColumn29",
                   {},
                   {"4", "1"},
                   Join(Join(DiocesiHeader(), DiocesiNameLine("1", "Avezzano" + Spaces(23))),
                        ActionMenuCells())},
        ScreenCase{"Diocese79NamedOnRow9",
                   {},
                   {"4", "79"},
                   Join(Join(DiocesiHeader(), DiocesiNameLine("79", kOstia)), ActionMenuCells())},
        ScreenCase{
            "Diocese85NamedOnRow10",
            {},
            {"4", "85"},
            Join(Join(DiocesiHeader(), DiocesiNameLine("85", kSanPaolo)), ActionMenuCells())},
        ScreenCase{
            "Diocese86NamedOnRow10",
            {},
            {"4", "86"},
            Join(Join(DiocesiHeader(), DiocesiNameLine("86", kSantaMaria)), ActionMenuCells())},
        ScreenCase{"NoDataDioceseNamedThenToldItSentNothing",
                   {{5, 0}},
                   {"4", "5"},
                   Join(Join(DiocesiHeader(), DiocesiNameLine("5", "L'Aquila" + Spaces(23))),
                        NoDataCells(kNotSent))},
        ScreenCase{
            "NoData79ToldItsDataAreRomes",
            {{79, 0}},
            {"4", "79"},
            Join(Join(DiocesiHeader(), DiocesiNameLine("79", kOstia)), NoDataCells(kInRome))},
        ScreenCase{
            "NoData86NamedOnRow10AndToldItsDataAreRomes",
            {{86, 0}},
            {"4", "86"},
            Join(Join(DiocesiHeader(), DiocesiNameLine("86", kSantaMaria)), NoDataCells(kInRome))}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// File names, layouts and the open table

struct FileCase {
  const char* name;
  Statuses statuses;
  std::vector<std::string> answers;  // after the title screen, up to the action menu
  std::string table, text;
  // The cases expect 0 for the national and region tables, 1 for areas and ordinary dioceses, and
  // 2 for a diocese whose register status is 2.
  int layout;
};

class ScopeFiles : public ::testing::TestWithParam<FileCase> {};

// Two separate runs share each case: one stops at the action menu to inspect the open table, the
// other goes one answer further. A fresh rig for each keeps files and keys from carrying over.
TEST_P(ScopeFiles, NameThePairSetTheLayoutAndOpenTheTableThenFourGoesBack) {
  const FileCase& c = GetParam();
  {
    ProgramRig rig;
    const Outcome out = Drive(rig, c.answers, c.statuses);
    ASSERT_TRUE(out.out_of_keys) << out.note;
    ExpectCells(rig.con.screen(), 22, 13, kActionPrompt, kRedOnGreen);
    EXPECT_EQ(rig.p.TableFileName, c.table);
    EXPECT_EQ(rig.p.TextFileName, c.text);
    EXPECT_EQ(rig.p.TableLayout, c.layout);
    EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
    // The sound list must be empty, which shows that odd but valid spellings such as "02" are
    // taken at once and not after a refusal.
    EXPECT_TRUE(rig.tones.played.empty()) << "no code was refused";
  }
  {
    ProgramRig rig;
    std::vector<std::string> answers = c.answers;
    // At the action menu, 4 returns to the main menu. The table just opened must be closed by
    // then, along with the register and the text file.
    answers.push_back("4");
    const Outcome out = Drive(rig, answers, c.statuses);
    ASSERT_TRUE(out.out_of_keys) << out.note;
    ExpectScreen(rig.con.screen(), 80, MainMenuScreen(), kRedOnBlack);
    for (int n : {program::kTableFile, program::kRegisterFile, program::kTextFile})
      EXPECT_FALSE(rig.files.IsOpen(n)) << "file #" << n;
  }
}

// Codes are read as numbers before the file name is built: "02" gives area 2 and so N063, "3.0"
// gives area 3 and so N064. The last two cases leave one scope with 4 and choose another, to show
// that nothing lingers: after diocese 11 with layout 2, region 5 must be back at layout 0.
INSTANTIATE_TEST_SUITE_P(
    Scope, ScopeFiles,
    ::testing::Values(
        FileCase{"National", {}, {"1"}, "N061", "NT061", 0},
        FileCase{"AreaNorth", {}, {"2", "1"}, "N062", "NT062", 1},
        FileCase{"AreaCentre", {}, {"2", "2"}, "N063", "NT063", 1},
        FileCase{"AreaSouth", {}, {"2", "3"}, "N064", "NT064", 1},
        FileCase{"AreaZeroTwoIsCentre", {}, {"2", "02"}, "N063", "NT063", 1},
        FileCase{"AreaThreePointZeroIsSouth", {}, {"2", "3.0"}, "N064", "NT064", 1},
        FileCase{"Region1", {}, {"3", "1"}, "R061", "RT061", 0},
        FileCase{"Region9", {}, {"3", "9"}, "R069", "RT069", 0},
        FileCase{"Region10", {}, {"3", "10"}, "R0610", "RT0610", 0},
        FileCase{"Region16", {}, {"3", "16"}, "R0616", "RT0616", 0},
        FileCase{"RegionAfterMainMenuAnswer3abc", {}, {"3abc", "10"}, "R0610", "RT0610", 0},
        FileCase{"Diocese1", {}, {"4", "1"}, "D061", "DT061", 1},
        FileCase{"Diocese7", {}, {"4", "7"}, "D067", "DT067", 1},
        FileCase{"Diocese45", {}, {"4", "45"}, "D0645", "DT0645", 1},
        FileCase{"Diocese100", {}, {"4", "100"}, "D06100", "DT06100", 1},
        FileCase{"Diocese226", {}, {"4", "226"}, "D06226", "DT06226", 1},
        FileCase{"ShortDiocese", {{12, 2}}, {"4", "12"}, "D0612", "DT0612", 2},
        FileCase{"NationalAfterAnAreaLeftUnviewed", {}, {"2", "1", "4", "1"}, "N061", "NT061", 0},
        FileCase{"RegionAfterAShortDioceseLeftUnviewed",
                 {{11, 2}},
                 {"4", "11", "4", "3", "5"},
                 "R065",
                 "RT065",
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the codes between the picked region cases above. The parameterized tests run under the
// suite name Scope/ScopeFiles, so this plain test does not share a suite with them.
TEST(ScopeFiles, RegionAcceptsEveryWholeCodeFrom1To16) {
  for (int k = 1; k <= 16; ++k) {
    SCOPED_TRACE("region " + std::to_string(k));
    // A new rig for each code means a beep or an open file can only come from the region being
    // tried.
    ProgramRig rig;
    const Outcome out = Drive(rig, {"3", std::to_string(k)});
    ASSERT_TRUE(out.out_of_keys) << out.note;
    EXPECT_EQ(rig.p.TableFileName, "R06" + std::to_string(k));
    EXPECT_EQ(rig.p.TextFileName, "RT06" + std::to_string(k));
    EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
    EXPECT_TRUE(rig.tones.played.empty());
  }
}

// ---------------------------------------------------------------------------------------------
// Refused codes

struct RefusalCase {
  const char* name;
  std::string menu_answer;
  CellRun prompt;
  // The blanks are expected in green on red even where the prompt itself is red on green, so they
  // can't be folded into the prompt's own cells.
  std::vector<CellRun> blanked;  // what the blanking leaves around the prompt
  std::vector<std::string> refused;
  std::string accepted;
  std::string table;
};

class ScopeRefusals : public ::testing::TestWithParam<RefusalCase> {};

// The whole list of bad codes is typed three times before the good one, so a limit on attempts
// would show up as a missing prompt or a wrong number of beeps.
TEST_P(ScopeRefusals, EachIsABeepABlankedFieldAndTheSamePromptWithoutLimit) {
  const RefusalCase& c = GetParam();
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  WriteTables(rig.dir);
  rig.keys.Type("x");
  rig.keys.Answer(c.menu_answer);
  constexpr int kRounds = 3;
  // Nothing is consumed before the run, so the count of queued keys equals the index of the next
  // key to be queued. That index later picks the screen recorded when the key was asked for, which
  // is why Left() must be read before Answer().
  std::vector<std::size_t> asked_again;  // the first key of each answer after a refusal
  bool first = true;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& answer : c.refused) {
      // The very first bad code is skipped because no refusal comes before it. With five bad codes
      // and three rounds, this records 14 positions.
      if (!first) asked_again.push_back(rig.keys.Left());
      first = false;
      rig.keys.Answer(answer);
    }
  }
  // The accepted code follows the last refusal, so its position is the fifteenth and the number of
  // screens checked matches the number of beeps.
  asked_again.push_back(rig.keys.Left());
  rig.keys.Answer(c.accepted);

  const Outcome out = rig.RunProgram();

  ASSERT_TRUE(out.out_of_keys) << out.note;
  // An exact count, 3 x 5 = 15, also shows that the accepted code makes no sound.
  EXPECT_EQ(rig.tones.played.size(), kRounds * c.refused.size()) << "one beep per refusal";
  for (std::size_t k : asked_again) {
    SCOPED_TRACE("screen at key " + std::to_string(k));
    // Guards the index below: if the program stopped reading early, there is no recorded screen
    // for this key.
    ASSERT_GT(rig.keys.screens.size(), k);
    const console::Screen& screen = rig.keys.screens[k];
    ExpectCells(screen, c.prompt.row, c.prompt.col, c.prompt.text, c.prompt.attr);
    for (const CellRun& b : c.blanked) ExpectCells(screen, b.row, b.col, b.text, b.attr);
  }
  EXPECT_EQ(rig.p.TableFileName, c.table);
  EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
  ExpectCells(rig.con.screen(), 22, 13, kActionPrompt, kRedOnGreen);
}

// Each list tries zero, one past the top of the range, a negative number, a fraction inside the
// range and an empty answer; the accepted code is a limit of the range. For the diocese, blanks
// show on both sides of the prompt, at column 14 and at 66 to 69, since the prompt covers only 15
// to 65.
INSTANTIATE_TEST_SUITE_P(Scope, ScopeRefusals,
                         ::testing::Values(RefusalCase{"Area",
                                                       "2",
                                                       {7, 14, kAreaPrompt, kGreenOnRed},
                                                       {{7, 70, Spaces(2), kGreenOnRed}},
                                                       {"0", "4", "-1", "2.5", ""},
                                                       "1",
                                                       "N062"},
                                           RefusalCase{"Region",
                                                       "3",
                                                       {11, 20, kRegionPrompt, kRedOnGreen},
                                                       {{11, 62, Spaces(3), kGreenOnRed}},
                                                       {"0", "17", "-3", "2.5", ""},
                                                       "16",
                                                       "R0616"},
                                           RefusalCase{"Diocese",
                                                       "4",
                                                       {7, 15, kDiocesiPrompt, kRedOnGreen},
                                                       {{7, 14, Spaces(1), kGreenOnRed},
                                                        {7, 66, Spaces(4), kGreenOnRed}},
                                                       {"0", "227", "-1", "12.5", ""},
                                                       "226",
                                                       "D06226"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The no-data menu

TEST(ScopeNoData, BeepsTwiceAndClosesEveryFileTheRegisterToo) {
  ProgramRig rig;
  const Outcome out = Drive(rig, {"4", "5"}, {{5, 0}});
  ASSERT_TRUE(out.out_of_keys) << out.note;
  ExpectCells(rig.con.screen(), 12, 20, kNotSent, kBlinkingRedOnGreen);
  // The count covers the whole run. Diocese 5 is a valid code, so both beeps belong to the no-data
  // screen and not to a refusal.
  EXPECT_EQ(rig.tones.played.size(), 2u);
  for (int n : {program::kTableFile, program::kRegisterFile, program::kTextFile})
    EXPECT_FALSE(rig.files.IsOpen(n)) << "file #" << n;
  EXPECT_EQ(rig.p.TableFileName, "") << "no table was named";
}

TEST(ScopeNoData, OneGoesToTheMainMenuFromWhichATableOpensAgain) {
  {
    ProgramRig rig;
    const Outcome out = Drive(rig, {"4", "5", "1"}, {{5, 0}});
    ASSERT_TRUE(out.out_of_keys) << out.note;
    ExpectScreen(rig.con.screen(), 80, MainMenuScreen(), kRedOnBlack);
  }
  {
    // The no-data screen closes the register as well, so going on to diocese 7 shows that the
    // program can look up a diocese and open its table after everything was closed.
    ProgramRig rig;
    const Outcome out = Drive(rig, {"4", "5", "1", "4", "7"}, {{5, 0}});
    ASSERT_TRUE(out.out_of_keys) << out.note;
    EXPECT_EQ(rig.p.TableFileName, "D067");
    EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
  }
}

class ScopeNoDataEnd : public ::testing::TestWithParam<std::string> {};

// These runs must finish by themselves, so `ended` is checked here where the other tests expect
// `out_of_keys`; the empty note means the run reported nothing else.
TEST_P(ScopeNoDataEnd, AnyAnswerButOneEndsWithStatusZero) {
  ProgramRig rig;
  const Outcome out = Drive(rig, {"4", "5", GetParam()}, {{5, 0}});
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.note, "");
}

// "1.5" belongs here because it must not be cut down to 1, which would lead to the main menu; an
// empty answer ends the program too.
INSTANTIATE_TEST_SUITE_P(Scope, ScopeNoDataEnd, ::testing::Values("2", "0", "7", "", "1.5"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "1.5" becomes Answer1_5. The empty answer gets a word of
                           // its own, as the bare prefix would not say what was typed.
                           std::string name = "Answer" + info.param;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return info.param.empty() ? std::string("Empty") : name;
                         });

}  // namespace
