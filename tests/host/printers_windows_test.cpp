// Cases of the Windows printer devices on real files and commands: the file or port printer
// appends exactly the bytes, makes a missing file and retries a path it could not open; the
// command printer hands each printout to one run of cmd.exe and tells a failed run; the
// spooler's printer, with no printer to reach, is not ready. Run under Wine here.
#include "host/printers_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/folders.h"

namespace {

using console::PrinterDevice;
using console::PrinterStatus;

// Sends `text` to `device`; the status, with the count taken in `accepted`.
PrinterStatus Send(PrinterDevice& device, const std::string& text, std::size_t& accepted) {
  return device.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), accepted, {});
}

class WindowsPrinters : public testing::Test {
 protected:
  testing_support::ScratchFolder scratch;
  const std::string dir = scratch.path();
};

TEST_F(WindowsPrinters, FileGetsExactlyTheBytesAppended) {
  const std::string path = dir + "\\stampa.prn";
  std::ofstream(path, std::ios::binary) << "old\n";
  auto device = host::OpenWindowsFilePrinter(path);
  std::size_t accepted = 0;
  const std::string bytes = "\r\n\xC9\xCD\xBB ab\r\n\x1a\x0c end";
  EXPECT_EQ(Send(*device, bytes, accepted), PrinterStatus::Accepted);
  EXPECT_EQ(accepted, bytes.size());
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  device.reset();
  EXPECT_EQ(testing_support::Contents(path), "old\n" + bytes);
}

TEST_F(WindowsPrinters, MissingFileIsMadeAndAPathThatCannotBeOpenedIsTriedAgain) {
  auto made = host::OpenWindowsFilePrinter(dir + "\\nuovo.prn");
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*made, "x", accepted), PrinterStatus::Accepted);
  made.reset();
  EXPECT_EQ(testing_support::Contents(dir + "\\nuovo.prn"), "x");

  auto later = host::OpenWindowsFilePrinter(dir + "\\dopo\\stampa.prn");
  EXPECT_EQ(Send(*later, "ab", accepted), PrinterStatus::TimeOut);
  EXPECT_EQ(accepted, 0u);
  std::filesystem::create_directory(dir + "\\dopo");
  EXPECT_EQ(Send(*later, "ab", accepted), PrinterStatus::Accepted);
  later.reset();
  EXPECT_EQ(testing_support::Contents(dir + "\\dopo\\stampa.prn"), "ab");
}

TEST_F(WindowsPrinters, CommandGetsEachPrintoutOnItsInput) {
  const std::string out = dir + "\\uscita.txt";
  auto device = host::OpenWindowsCommandPrinter("more > \"" + out + "\"");
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, "abc\r\nde\r\n", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(testing_support::Contents(out), "abc\r\nde\r\n");
  // The next printout is a new run, which makes the file anew.
  EXPECT_EQ(Send(*device, "fg\r\n", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(testing_support::Contents(out), "fg\r\n");
}

TEST_F(WindowsPrinters, FailedCommandsAreNotReadyAndSayWhy) {
  std::vector<std::string> told;
  const host::PrintoutReport report{[] { return "N061"; },
                                    [&told](const std::string& line) { told.push_back(line); }};
  const std::string failed = "annuario: la stampa di N061 non è riuscita: ";
  std::size_t accepted = 0;
  auto failing = host::OpenWindowsCommandPrinter("exit 3", {}, report);
  Send(*failing, "abc\r\n", accepted);
  EXPECT_EQ(failing->EndPrintout(), PrinterStatus::TimeOut);
  EXPECT_EQ(told, std::vector<std::string>{failed + "il comando è finito con lo stato 3"});
  // Its last line on standard error says why, in whatever code page it came.
  told.clear();
  auto saying = host::OpenWindowsCommandPrinter(
      "more > NUL & echo prima 1>&2 & echo nessuna coda \"ufficio\"  1>&2 & exit 1", {}, report);
  Send(*saying, "abc\r\n", accepted);
  EXPECT_EQ(saying->EndPrintout(), PrinterStatus::TimeOut);
  EXPECT_EQ(told, std::vector<std::string>{failed + "nessuna coda \"ufficio\""});
  // One that cannot start is tried at each Send and told once.
  told.clear();
  auto blank = host::OpenWindowsCommandPrinter("  ", {}, report);
  EXPECT_EQ(Send(*blank, "abc\r\n", accepted), PrinterStatus::TimeOut);
  EXPECT_EQ(Send(*blank, "abc\r\n", accepted), PrinterStatus::TimeOut);
  EXPECT_EQ(blank->EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(told, std::vector<std::string>{failed + "il comando non si avvia"});
  // A command that reads nothing and never ends is given up after the stall limit.
  told.clear();
  auto stuck = host::OpenWindowsCommandPrinter(
      "ping -n 30 127.0.0.1 > NUL",
      host::WindowsPrinterLimits{std::chrono::milliseconds(300), std::chrono::milliseconds(300)},
      report);
  const std::string big(1 << 20, 'x');
  EXPECT_EQ(Send(*stuck, big, accepted), PrinterStatus::TimeOut);
  EXPECT_LT(accepted, big.size());
  EXPECT_EQ(stuck->EndPrintout(), PrinterStatus::TimeOut);
  EXPECT_EQ(told, std::vector<std::string>{failed +
                                           "il comando non è finito in tempo ed è stato fermato"});
}

TEST_F(WindowsPrinters, SpoolerPrinterThatCannotBeFoundIsNotReady) {
  std::size_t accepted = 0;
  auto unknown = host::OpenSpoolerPrinter("Nessuna stampante con questo nome", [] { return "t"; });
  EXPECT_EQ(Send(*unknown, "abc\r\n", accepted), PrinterStatus::TimeOut);
  EXPECT_EQ(accepted, 0u);
  EXPECT_EQ(unknown->EndPrintout(), PrinterStatus::Accepted);
}

}  // namespace
