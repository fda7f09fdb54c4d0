// The ways the program ends, each run through the one catch that `main` uses and then taken
// down as `main` takes it down: the end option, a break request at a prompt, a break request
// while a printout goes to a command, and the fatal report.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "console/printer.h"
#include "console/printer_device.h"
#include "host/printer_command.h"
#include "support/folders.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::AnswerAll;
using testing_support::Contents;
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

// A printer device that makes a break request come a few lines after its first full block (the
// action menu's end-of-line goes out before it alone).
class BreakingPrinter : public console::PrinterDevice {
 public:
  BreakingPrinter(std::unique_ptr<console::PrinterDevice> device,
                  testing_support::ScriptedKeys& keys)
      : device_(std::move(device)), keys_(keys) {}
  console::PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                              const console::PrinterOfferEnd& offer_end) override {
    if (!armed_ && size >= console::Printer::kPrinterBlock / 2) {
      keys_.BreakAtLook(5);
      armed_ = true;
    }
    return device_->Send(bytes, size, accepted, offer_end);
  }
  console::PrinterStatus EndPrintout() override { return device_->EndPrintout(); }

 private:
  std::unique_ptr<console::PrinterDevice> device_;
  testing_support::ScriptedKeys& keys_;
  bool armed_ = false;
};

TEST(Ending, ABreakDuringAPrintoutToACommandSendsTheJobOutWhole) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  const std::string table = TableLines(4000);  // more than one block of the printer channel
  rig.dir.Write("N061", table);
  rig.dir.Write("NT061", "a text\r\n");
  const std::string folder = rig.dir.path().string();
  rig.make_printer = [&rig, folder] {
    return std::make_unique<BreakingPrinter>(
        host::OpenShellPrinter("cat > '" + folder + "/job'; echo ended > '" + folder + "/ended'"),
        rig.keys);
  };
  rig.keys.Type("x");
  AnswerAll(rig.keys, {"1", "2"});  // the national table, printed and then viewed
  const Outcome out = rig.RunProgram();
  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "/ended")) << "the job is still open";
  rig.TakeDown();
  EXPECT_EQ(Contents(folder + "/ended"), "ended\n") << "the command ran to its end";
  const std::string job = Contents(folder + "/job");
  // The menu's end-of-line, then lines of 79 bytes, each after an end-of-line of its own.
  ASSERT_GT(job.size(), 2u + 79u);
  EXPECT_LT(job.size(), table.size()) << "the break stopped the printout";
  EXPECT_EQ((job.size() - 2 - 79) % 81, 0u) << "the job ends with a whole line";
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
