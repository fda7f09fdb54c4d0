// Cases of the Windows printer devices on real files, pipes and commands: the file or port
// printer appends exactly the bytes, makes a missing file and retries a path it could not open,
// waits for a named pipe's slow reader and gives up on one that stops reading; the command
// printer hands each printout to one run of cmd.exe and tells a failed run; the spooler's
// printer, with no printer to reach, is not ready. Run under Wine here.
#include "host/printers_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// A named pipe served by a thread of the test with a small buffer, read `chunk` bytes at a
// time with a pause after each, and no more after `stop_after` bytes until it is closed.
class PipeServer {
 public:
  PipeServer(const std::wstring& name, DWORD chunk, DWORD pause_ms, std::size_t stop_after)
      : name_(name),
        pipe_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                               512, 0, nullptr)),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    reader_ = std::thread([=, this] {
      if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
      char buffer[4096];
      for (;;) {
        if (received_.size() >= stop_after) {
          WaitForSingleObject(stop_, INFINITE);
          return;
        }
        DWORD n = 0;
        if (!ReadFile(pipe_, buffer, std::min<DWORD>(chunk, sizeof buffer), &n, nullptr) || n == 0)
          return;
        received_.append(buffer, n);
        Sleep(pause_ms);
      }
    });
  }
  ~PipeServer() {
    SetEvent(stop_);
    // A reader still waiting for its writer is let go.
    const HANDLE client =
        CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    if (reader_.joinable()) reader_.join();
    CloseHandle(pipe_);
    CloseHandle(stop_);
  }
  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // What came, once the writer has closed its end.
  std::string Received() {
    reader_.join();
    return received_;
  }

 private:
  std::wstring name_;
  HANDLE pipe_;
  HANDLE stop_;
  std::string received_;
  std::thread reader_;
};

TEST_F(WindowsPrinters, ANamedPipeWithASlowReaderGetsEveryByte) {
  const std::wstring name =
      L"\\\\.\\pipe\\annuario-lenta-" + std::to_wstring(GetCurrentProcessId());
  PipeServer server(name, 700, 2, static_cast<std::size_t>(-1));
  ASSERT_TRUE(server.Made());
  std::string bytes;
  for (int i = 0; i < 12000; ++i) bytes += static_cast<char>(i * 7);
  auto device = host::OpenWindowsFilePrinter("\\\\.\\pipe\\annuario-lenta-" +
                                             std::to_string(GetCurrentProcessId()));
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, bytes, accepted), PrinterStatus::Accepted);
  EXPECT_EQ(accepted, bytes.size());
  device.reset();
  EXPECT_EQ(server.Received(), bytes);
}

TEST_F(WindowsPrinters, ANamedPipeWhoseReaderStopsTimesOutAfterTheStall) {
  const std::string name = "\\\\.\\pipe\\annuario-ferma-" + std::to_string(GetCurrentProcessId());
  PipeServer server(std::wstring(name.begin(), name.end()), 1000, 0, 3000);
  ASSERT_TRUE(server.Made());
  host::WindowsPrinterLimits limits;
  limits.stall = std::chrono::milliseconds(300);
  auto device = host::OpenWindowsFilePrinter(name, limits);
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, std::string(20000, 'x'), accepted), PrinterStatus::TimeOut);
  EXPECT_LT(accepted, 20000u);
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
