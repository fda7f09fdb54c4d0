// The location that an error is recorded with: the label that the program reached last before
// the failing statement, the same whatever the source looks like. The fatal report of start-up
// shows its location; the others are read from the trap once the keypress wait's handler has
// taken the error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::AnswerAll;
using testing_support::Outcome;
using testing_support::ProgramRig;
using testing_support::Register;
using testing_support::TableLines;

struct LocationCase {
  const char* name;
  std::function<void(ProgramRig&)> prepare;  // files and printer, beyond the register
  std::vector<std::string> answers;          // after the title screen's key
  int location;
};

class ErrorLocations : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ErrorLocations, AreTheLabelReachedLast) {
  const LocationCase& c = GetParam();
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  c.prepare(rig);
  rig.keys.Type("x");
  AnswerAll(rig.keys, c.answers);
  rig.RunProgram();  // until the keys run out
  EXPECT_EQ(rig.trap.ErrorLocation(), c.location);
}

void Tables(ProgramRig& rig) {
  rig.dir.Write("N061", TableLines(83));
  rig.dir.Write("NT061", "a text\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Program, ErrorLocations,
    testing::Values(LocationCase{"MainMenuAnswerTooLarge", Tables, {"1e39"}, 590},
                    LocationCase{"NationalTableMissing", [](ProgramRig&) {}, {"1"}, 710},
                    LocationCase{"AreaAnswerTooLarge", Tables, {"2", "1e39"}, 820},
                    LocationCase{"RegionAnswerTooLarge", Tables, {"3", "1e39"}, 920},
                    LocationCase{"DioceseAnswerTooLargeBelowZero", Tables, {"4", "-1e39"}, 1020},
                    LocationCase{"ActionMenuAnswerTooLarge", Tables, {"1", "1e39"}, 2010},
                    LocationCase{"PrinterFailsAtTheFirstEndOfLine",
                                 [](ProgramRig& rig) {
                                   Tables(rig);
                                   rig.paper.fail_at = 0;
                                   rig.paper.fail_once = true;  // the printout itself then goes out
                                 },
                                 {"1", "3"},
                                 2020},
                    LocationCase{"TableTooShortToView",
                                 [](ProgramRig& rig) { rig.dir.Write("N061", TableLines(10)); },
                                 {"1", "1"},
                                 3000},
                    LocationCase{"TextFileMissingWhenPrinting",
                                 [](ProgramRig& rig) { rig.dir.Write("N061", TableLines(83)); },
                                 {"1", "3"},
                                 4010}),
    [](const testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

TEST(ErrorLocations, TheFatalReportOfAMissingRegisterShowsTheStartUpsLocation) {
  ProgramRig rig;
  const Outcome out = rig.RunProgram();
  ASSERT_TRUE(out.ended);
  EXPECT_EQ(out.note.substr(0, out.note.find('\n')), "Error 53  at pgm-ctr: 10 ");
}

}  // namespace
