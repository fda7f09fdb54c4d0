// A break request while a printout goes to a command run by /bin/sh, run through the one catch
// that `main` uses and then taken down as `main` takes it down.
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
using testing_support::TableLines;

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

}  // namespace
