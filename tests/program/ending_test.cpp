// The ways the program ends, each run through the one catch that `main` uses and then taken
// down as `main` takes it down: the end option, a break request at a prompt and the fatal
// report (a break request while a printout goes to a command: ending_posix_test.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "console/printer.h"
#include "console/printer_device.h"
#include "support/folders.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::AnswerAll;
using testing_support::Outcome;
using testing_support::ProgramRig;
using testing_support::Register;
using testing_support::RowText;
using testing_support::TableLines;

TEST(Ending, TheEndOptionEndsWithStatusZeroAndTheTakeDownClosesTheFiles) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.keys.Type("x");
  rig.keys.Answer("5");
  const Outcome out = rig.RunProgram();
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.note, "");
  rig.TakeDown();
  EXPECT_EQ(rig.disk.open, 0);
}

TEST(Ending, ABreakAtAPromptEndsAtTheNextTextWithTheTypedKeysDropped) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  // The national table's action menu, whose answer is typed with a break behind it.
  AnswerAll(rig.keys, {"1"});
  rig.keys.Type("1\x03");
  rig.keys.Type("\r1\r");  // never taken
  const Outcome out = rig.RunProgram();
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(rig.keys.Left(), 0u) << "the typed keys are dropped";
  rig.TakeDown();
  EXPECT_EQ(rig.disk.open, 0);
}

TEST(Ending, TheFatalReportEndsWithStatusOneAndTheReportAsNote) {
  ProgramRig rig;  // no register
  const Outcome out = rig.RunProgram();
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.note.rfind("Error 53  at pgm-ctr:", 0), 0u) << out.note;
  EXPECT_EQ(RowText(rig.con.screen(), 2).rfind("Error 53  at pgm-ctr:", 0), 0u);
  rig.TakeDown();
  EXPECT_EQ(rig.disk.open, 0);
}

}  // namespace
