// The diocese register load on registers of many shapes (separators, line ends, extra and missing
// numbers, an empty line), the statuses it gives the diocese screen, and the diocese name table
// with its lookup.
#include "scopes/register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "console/trap.h"
#include "program/program.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::AnswerAll;
using testing_support::ExpectCells;
using testing_support::kBlinkingRedOnGreen;
using testing_support::kRedOnGreen;
using testing_support::Outcome;
using testing_support::ProgramRig;
using testing_support::Spaces;
using testing_support::TableLines;
using testing_support::TempDir;

// The three fields of record k of the sample register: k, 1000 + k and the status k % 3.
std::vector<std::string> Fields(int k) {
  // Record 5, for instance, is "5", "1005", "2". The three fields differ in size, so a status
  // taken from the wrong field shows at once.
  return {std::to_string(k), std::to_string(1000 + k), std::to_string(k % 3)};
}

// The 226 sample records, fields joined by `separator`, records by `record_end`; `after` runs
// after each record to add what it gives.
std::string SampleRegister(const std::string& separator, const std::string& record_end,
                           const std::function<std::string(int)>& after = nullptr) {
  std::string out;
  for (int k = 1; k <= 226; ++k) {
    const auto f = Fields(k);
    // 226 records of three fields make 678 numbers, the amount that the load reads.
    out += f[0] + separator + f[1] + separator + f[2] + record_end;
    // Without a callback the std::function is empty and tests as false; calling it then would
    // throw.
    if (after) out += after(k);
  }
  return out;
}

// The status that record k of the sample register holds.
float ThirdField(int k) { return static_cast<float>(k % 3); }

struct LoadCase {
  const char* name;
  // A function rather than a string, so the register is built only when its test runs.
  std::function<std::string()> bytes;
  std::function<float(int)> status;  // by diocese code
};

class RegisterLoad : public ::testing::TestWithParam<LoadCase> {};

// The load is called directly on the rig, with no keys and no screens. It must take the numbers in
// threes whatever separates them, put the third of each group into DiocesiStatus at the diocese's
// code, counted from 1, and leave the register file open afterwards.
TEST_P(RegisterLoad, ReadsTheThirdOfEveryThreeNumbersAndKeepsTheFileOpen) {
  const LoadCase& c = GetParam();
  ProgramRig rig;
  rig.dir.Write("ANAG06", c.bytes());

  ASSERT_NO_THROW(scopes::LoadRegister(rig.p));

  int wrong = 0;
  // Gives up after five wrong statuses, since one shifted field would otherwise report nearly
  // every diocese.
  for (int k = 1; k <= 226 && wrong < 5; ++k) {
    if (rig.p.DiocesiStatus[k] != c.status(k)) {
      ++wrong;
      ADD_FAILURE() << "diocese " << k << ": status " << rig.p.DiocesiStatus[k] << ", expected "
                    << c.status(k);
    }
  }
  EXPECT_TRUE(rig.files.IsOpen(program::kRegisterFile));
}

// Commas, spaces and line ends separate numbers alike, but an empty line counts as a number of its
// own. After record 10 it becomes the first field of the next group, which then reads empty, 11,
// 1011, so diocese 11 gets 1011. The next group is 2, 12, 1012, and the shift lasts to the end,
// where diocese 226 gets 1226.
INSTANTIATE_TEST_SUITE_P(
    Register, RegisterLoad,
    ::testing::Values(
        LoadCase{"CommasAndCrLf", [] { return SampleRegister(",", "\r\n"); }, ThirdField},
        LoadCase{"Spaces", [] { return SampleRegister(" ", "\r\n"); }, ThirdField},
        LoadCase{"NoFinalLineEnd",
                 [] {
                   std::string r = SampleRegister(",", "\r\n");
                   // Cuts off the last CR and LF, so the final number is ended by the end of the
                   // file alone.
                   return r.substr(0, r.size() - 2);
                 },
                 ThirdField},
        LoadCase{"OneNumberPerLine", [] { return SampleRegister("\r\n", "\r\n"); }, ThirdField},
        LoadCase{"AllOnOneLine", [] { return SampleRegister(",", ","); }, ThirdField},
        LoadCase{"MoreThan678NumbersTheRestIgnored",
                 [] { return SampleRegister(",", "\r\n") + "9,9,9\r\n9,9,9\r\nnot read\r\n"; },
                 ThirdField},
        // From the record after the empty line on, every diocese gets its record's second field.
        LoadCase{
            "EmptyLineShiftsEveryLaterField",
            [] { return SampleRegister(",", "\r\n", [](int k) { return k == 10 ? "\r\n" : ""; }); },
            [](int k) { return k <= 10 ? ThirdField(k) : static_cast<float>(1000 + k); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  // Sets up the folder before the load; the case with a missing register leaves it empty.
  std::function<void(const TempDir&)> prepare;
  int number;
};

class RegisterLoadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RegisterLoadFailure, RaisesTheFilesError) {
  const FailureCase& c = GetParam();
  ProgramRig rig;
  c.prepare(rig.dir);
  // Stays 0 if the load raises nothing, which then fails the comparison, as 0 is no expected
  // number.
  int raised = 0;
  try {
    scopes::LoadRegister(rig.p);
  } catch (const console::TrapError& error) {
    raised = error.number;
  }
  EXPECT_EQ(raised, c.number);
}

// The number tells the causes apart: 53 when the register is not there, 62 when the file ends
// before all 678 numbers are read, and 75 when its name belongs to a folder.
INSTANTIATE_TEST_SUITE_P(
    Register, RegisterLoadFailure,
    ::testing::Values(FailureCase{"Missing", [](const TempDir&) {}, 53},
                      FailureCase{"Empty", [](const TempDir& d) { d.Write("ANAG06", ""); }, 62},
                      FailureCase{"OneNumberShort",
                                  [](const TempDir& d) {
                                    std::string r = SampleRegister(",", "\r\n");
                                    // Cutting at the last comma leaves "226,1226" as the final
                                    // record, 677 numbers in all, so the load fails on the very
                                    // last one.
                                    d.Write("ANAG06", r.substr(0, r.rfind(',')));
                                  },
                                  62},
                      FailureCase{"OneRecordShort",
                                  [](const TempDir& d) {
                                    std::string r = SampleRegister(",", "\r\n");
                                    r.erase(r.rfind("226,"));
                                    d.Write("ANAG06", r);
                                  },
                                  62},
                      FailureCase{"Folder",
                                  [](const TempDir& d) {
                                    std::filesystem::create_directory(d.path() / "ANAG06");
                                  },
                                  75}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// What a status means on the diocese screen

// A register with status 1 for every diocese but `code`, whose third field is `status`.
std::string RegisterWith(int code, const std::string& status) {
  // The second field is 5 throughout, a value that no case uses as a status, so it cannot be
  // mistaken for one.
  std::string out;
  for (int k = 1; k <= 226; ++k)
    out += std::to_string(k) + ",5," + (k == code ? status : std::string("1")) + "\r\n";
  return out;
}

struct StatusCase {
  const char* name;
  int code;
  // Kept as text because the way the number is written is part of the case, as in "2.0" or "x".
  std::string status;
  int layout;  // -1: no table
};

class DiocesiStatus : public ::testing::TestWithParam<StatusCase> {};

// Runs the whole program: the menu choice 4 and the code lead to the diocese, and its status in
// the register decides what follows. Status 0 shows a notice and opens no table; other statuses
// open the table and set its layout. The run ends when the keys are used up, with the resulting
// screen still in place.
TEST_P(DiocesiStatus, DecidesBetweenTheNoDataScreenAndTheTablesLayout) {
  const StatusCase& c = GetParam();
  ProgramRig rig;
  const std::string code = std::to_string(c.code);
  rig.dir.Write("ANAG06", RegisterWith(c.code, c.status));
  // Written for the cases without data too, so the notice there can only come from the status and
  // not from a missing file.
  rig.dir.Write("D06" + code, TableLines(84));
  rig.keys.Type("x");
  AnswerAll(rig.keys, {"4", code});

  const Outcome out = rig.RunProgram();

  ASSERT_TRUE(out.out_of_keys) << out.note;
  if (c.layout < 0) {
    // These three codes only change the wording of the notice, and only when the status is 0. With
    // another status their table opens like that of other dioceses.
    const bool in_rome = c.code == 79 || c.code == 85 || c.code == 86;
    ExpectCells(rig.con.screen(), 12, 20,
                in_rome ? "  Dati conglobati nella Diocesi di R O M A  "
                        : "  Questa Diocesi non ha trasmesso i dati !  ",
                kBlinkingRedOnGreen);
    EXPECT_FALSE(rig.files.IsOpen(program::kTableFile));
    // Still empty, so the status is checked before a file name is made.
    EXPECT_EQ(rig.p.TableFileName, "");
  } else {
    ExpectCells(rig.con.screen(), 22, 13,
                "Indicare il numero dell'opzione scelta (1-3-4-5):  ", kRedOnGreen);
    EXPECT_EQ(rig.p.TableFileName, "D06" + code);
    EXPECT_EQ(rig.p.TextFileName, "DT06" + code);
    // Only the value 2 gives layout 2, the short table; the other statuses with a table give
    // layout 1.
    EXPECT_EQ(rig.p.TableLayout, c.layout);
    EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
  }
}

// The status is compared as a number: "2.0" equals 2, and "0.5" is neither rounded nor cut down to
// 0, so it has a table. Text that is no number reads as 0 and therefore gives the notice. Codes
// 79, 85 and 86 appear with and without a table to show that the status outranks the code.
INSTANTIATE_TEST_SUITE_P(Diocesi, DiocesiStatus,
                         ::testing::Values(StatusCase{"ZeroHasNoTable", 12, "0", -1},
                                           StatusCase{"TwoIsShort", 12, "2", 2},
                                           StatusCase{"TwoWrittenWithAPointIsShort", 12, "2.0", 2},
                                           StatusCase{"OneIsFull", 12, "1", 1},
                                           StatusCase{"ThreeIsFull", 12, "3", 1},
                                           StatusCase{"MinusOneIsFull", 12, "-1", 1},
                                           StatusCase{"OneHalfIsFull", 12, "0.5", 1},
                                           StatusCase{"NotANumberReadsAsZero", 12, "x", -1},
                                           StatusCase{"Ostia79WithATable", 79, "1", 1},
                                           StatusCase{"SanPaolo85WithAShortTable", 85, "2", 2},
                                           StatusCase{"SantaMaria86WithATable", 86, "7", 1},
                                           StatusCase{"Ostia79WithoutATable", 79, "0", -1},
                                           StatusCase{"SanPaolo85WithoutATable", 85, "0", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// One run visits all 226 dioceses in turn. Since there are no table files, a diocese that went on
// to open its table would not show the expected notice.
TEST(DiocesiStatus, RegisterOfZerosMakesEveryDioceseANoDataDiocese) {
  ProgramRig rig;
  std::string zeros;
  for (int k = 1; k <= 226; ++k) zeros += std::to_string(k) + ",1,0\r\n";
  rig.dir.Write("ANAG06", zeros);  // and no table files
  rig.keys.Type("x");
  std::map<int, std::size_t> told;  // code -> the key answering its no-data menu
  for (int k = 1; k <= 226; ++k) {
    AnswerAll(rig.keys, {"4", std::to_string(k)});
    // No key has been taken yet, so the number of waiting keys is also the index of the next one
    // queued, the answer to this diocese's notice. The same index later picks the screen that was
    // up when that key was asked for.
    told[k] = rig.keys.Left();
    // Answers the notice's menu, after which the next round can choose 4 again.
    rig.keys.Answer("1");
  }

  const Outcome out = rig.RunProgram();

  ASSERT_TRUE(out.out_of_keys) << out.note;
  for (const auto& [code, key] : told) {
    SCOPED_TRACE("diocese " + std::to_string(code));
    // Guards the index below: a program that stopped early has recorded fewer screens.
    ASSERT_GT(rig.keys.screens.size(), key);
    const bool in_rome = code == 79 || code == 85 || code == 86;
    ExpectCells(rig.keys.screens[key], 12, 20,
                in_rome ? "  Dati conglobati nella Diocesi di R O M A  "
                        : "  Questa Diocesi non ha trasmesso i dati !  ",
                kBlinkingRedOnGreen);
  }
  // Two tones go with each notice, so 226 notices play 452.
  EXPECT_EQ(rig.tones.played.size(), 2u * 226);
}

// ---------------------------------------------------------------------------------------------
// The name table

// Whether diocese `code` is one whose data are included in Rome's.
bool IsRomeNote(int code) { return code == 79 || code == 85 || code == 86; }

TEST(DiocesiNames, EveryNameIsFilledTo31ButThoseWhoseDataAreRomes) {
  const auto& names = scopes::DiocesiNameTable();
  ASSERT_EQ(names.size(), 226u);
  // These names take up all 31 characters by themselves, so they end in a letter or a point
  // instead of a fill space.
  const std::set<int> exactly_31 = {77, 117, 119, 139, 150, 219};
  const std::string note = " (Dati inclusi nella dioc. di Roma)";
  for (int code = 1; code <= 226; ++code) {
    SCOPED_TRACE("diocese " + std::to_string(code));
    const std::string& name = names[code - 1];
    // The note is 35 characters long. "Ostia" adds 5 to make 40, and the names of 85 and 86 are 21
    // characters each, which makes 56. These entries exceed the usual 31, so code that lays out
    // names cannot assume a fixed width.
    const std::size_t length = code == 79 ? 40 : IsRomeNote(code) ? 56 : 31;
    EXPECT_EQ(name.size(), length) << '"' << name << '"';
    const bool filled = !IsRomeNote(code) && !exactly_31.count(code);
    // Checked both ways: a filled name must end in a space, and the six full names and the three
    // with the note must not.
    EXPECT_EQ(name.back() == ' ', filled) << '"' << name << '"';
    EXPECT_NE(name.front(), ' ');
    EXPECT_EQ(name.find(note) != std::string::npos, IsRomeNote(code)) << '"' << name << '"';
  }
}

TEST(DiocesiNames, OnlyThreeNamesHoldAccentedLettersAsSingleCodePageBytes) {
  const auto& names = scopes::DiocesiNameTable();
  // The bytes are listed in the order in which they stand in the name; code 49 has two accented
  // letters, the others one.
  const std::map<int, std::string> accented = {
      {49, "\x85\x8A"}, {173, "\x97"}, {224, "\x85"}};  // a grave, e grave, u grave
  for (int code = 1; code <= 226; ++code) {
    std::string high;
    for (char ch : names[code - 1]) {
      // Where char is signed, a byte such as 85 is negative and would fail the comparison with
      // 0x80.
      const auto b = static_cast<unsigned char>(ch);
      if (b >= 0x80) high.push_back(ch);
      // Besides control characters this rules out "?", which conversions often put in place of a
      // letter that they cannot map. UTF-8 left in the table would show as extra high bytes in the
      // comparison below.
      EXPECT_TRUE(b >= 0x80 || (b >= 0x20 && b < 0x7F && b != '?'))
          << "diocese " << code << " byte " << int{b};
    }
    const auto it = accented.find(code);
    EXPECT_EQ(high, it == accented.end() ? "" : it->second) << "diocese " << code;
  }
}

TEST(DiocesiNames, AreAllDifferent) {
  const auto& names = scopes::DiocesiNameTable();
  // A set drops duplicates, so a repeated name makes it smaller than the table.
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
}

// `name` filled with spaces to 31 characters.
std::string Filled(const std::string& name) {
  // The name must not be longer than 31 characters, or the count goes negative. "Roma" gets 27
  // spaces.
  return name + Spaces(31 - static_cast<int>(name.size()));
}

TEST(DiocesiNames, SampleByteForByte) {
  // Names that already fill 31 characters, and those with the note about Rome, are written out as
  // they are; the rest go through Filled. Accented letters are given as code page bytes, so the
  // comparison does not depend on the encoding of the source.
  const std::map<int, std::string> sample = {
      {1, Filled("Avezzano")},
      {15, Filled("Potenza M.Lucano Marsico Nuovo")},
      {48, Filled("S.A.LombardiConzaNuscoBisaccia")},
      {49, Filled("SS. Trinit\x85 Di Cava D\x8A Tirreni")},
      {61, Filled("Forli' Bertinoro")},
      {77, "Latina Terracina Sezze Priverno"},
      {79, "Ostia (Dati inclusi nella dioc. di Roma)"},
      {83, Filled("Roma")},
      {85, "S.Paolo Fuori Le Mura (Dati inclusi nella dioc. di Roma)"},
      {86, "S.Maria Grottaferrata (Dati inclusi nella dioc. di Roma)"},
      {100, Filled("Brescia")},
      {132, Filled("Mondovi'")},
      {150, "Molfetta Ruvo Giovinaz.Terlizzi"},
      {151, Filled("Nardo' Gallipoli")},
      {173, Filled("Cefal\x97")},
      {200, Filled("Prato")},
      {202, Filled("Siena C. Val D'Elsa Montalcino")},
      {219, "Assisi Nocera Umbra Gualdo Tad."},
      {220, Filled("Citta' Di Castello")},
      {224, Filled("Perugia Citt\x85 Delle Pieve")},
      {226, Filled("Terni Narni Amelia")},
  };
  const auto& names = scopes::DiocesiNameTable();
  // Codes start at 1 and the table at 0.
  for (const auto& [code, bytes] : sample) EXPECT_EQ(names[code - 1], bytes) << "diocese " << code;
}

struct LookUpCase {
  float code;
  std::string name;  // empty: `DiocesiName` stays as it was
};

// The code is a float and must equal a whole number from 1 to 226. 2.5 is not rounded to a
// neighbour, and 0, 227 and -1 lie outside the range; for these the lookup changes nothing and
// raises no error. A name that is found is stored with its fill, as in "Avezzano" with 23 spaces.
TEST(DiocesiNames, LookUpSetsTheStoredNameOrLeavesItForACodeThatIsNone) {
  const std::vector<LookUpCase> cases = {
      {1, "Avezzano" + Spaces(23)},
      {79, "Ostia (Dati inclusi nella dioc. di Roma)"},
      {226, "Terni Narni Amelia" + Spaces(13)},
      {0, ""},
      {2.5f, ""},
      {227, ""},
      {-1, ""},
  };
  ProgramRig rig;
  EXPECT_EQ(rig.p.DiocesiName, "") << "empty until the first lookup";
  for (const LookUpCase& c : cases) {
    // Set anew before each lookup, so that a name left from the case before cannot pass for a
    // result.
    rig.p.DiocesiName = "before";
    scopes::LookUpDiocesiName(rig.p, c.code);
    EXPECT_EQ(rig.p.DiocesiName, c.name.empty() ? "before" : c.name) << "code " << c.code;
  }
}

}  // namespace
