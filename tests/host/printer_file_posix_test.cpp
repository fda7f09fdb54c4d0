// The file and character-device printer against real files, /dev/full and FIFOs, and the
// system printer that ANNUARIO_PRINTER names, through the printer channel.
#include "host/printer_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "console/printer.h"
#include "host/printer_system.h"
#include "support/fakes.h"
#include "support/folders.h"

namespace {

using testing_support::Contents;

using console::Printer;
using console::PrinterStatus;

// `n` copies of `c`.
std::string Bytes(std::size_t n, char c = 'x') { return std::string(n, c); }

// Each row pairs the errno of a failed write with the status bits of a parallel port and gives the
// one answer expected when several conditions hold at once. A full disk, the file-size limit and
// the disk quota count as paper out, and an errno of 0 with a healthy port is a time-out.
TEST(PrinterFailureStatus, OutOfPaperBeforeIoErrorBeforeTimeOut) {
  constexpr int kHealthy = LP_PERRORP | LP_PSELECD;  // the error line is active low
  struct Case {
    int write_error;
    // A port of -1 means that there is no status, not a mask: as a mask it would have the paper
    // bit set, yet EIO with -1 expects IoError.
    int port;
    PrinterStatus expected;
  };
  const Case cases[] = {
      {ENOSPC, -1, PrinterStatus::OutOfPaper},
      {EFBIG, -1, PrinterStatus::OutOfPaper},  // past the file-size limit
      {EDQUOT, -1, PrinterStatus::OutOfPaper},
      {EIO, -1, PrinterStatus::IoError},
      {EPIPE, -1, PrinterStatus::IoError},
      {0, -1, PrinterStatus::TimeOut},
      {EIO, kHealthy | LP_POUTPA, PrinterStatus::OutOfPaper},
      {0, LP_POUTPA, PrinterStatus::OutOfPaper},  // paper out and error: out of paper
      {0, kHealthy | LP_POUTPA, PrinterStatus::OutOfPaper},
      {0, LP_PSELECD, PrinterStatus::IoError},  // error and time-out: I/O error
      {EIO, kHealthy, PrinterStatus::IoError},
      {0, kHealthy, PrinterStatus::TimeOut},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::PrinterFailure(c.write_error, c.port), c.expected)
        << "errno " << c.write_error << ", port " << c.port;
  }
}

// The system printer on real files and devices in a fresh folder.
class PrinterSystemDevice : public testing::Test {
 protected:
  // Declared before dir, whose initializer calls scratch.path(); members are built in the order of
  // declaration.
  testing_support::ScratchFolder scratch;
  const std::string dir = scratch.path();

  // Sends `text` to the device and returns its answer, with the count it took in `accepted`.
  static PrinterStatus Send(console::PrinterDevice& device, const std::string& text,
                            std::size_t& accepted) {
    return device.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), accepted,
                       {});
  }
};

TEST_F(PrinterSystemDevice, FileNamedByTheEnvironmentGetsExactlyTheBytesAppended) {
  const std::string path = dir + "/paper";
  std::ofstream(path, std::ios::binary) << "old\n";
  const char* before = std::getenv("ANNUARIO_PRINTER");
  // The value is copied because setenv may invalidate the pointer that getenv returned. An unset
  // variable is kept apart from an empty one so that it can be unset again.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  setenv("ANNUARIO_PRINTER", path.c_str(), 1);
  {
    // This scope ends before the variable is restored, so the opener finds the test's path in the
    // environment whenever the channel calls it.
    testing_support::ConsoleRig rig;
    Printer printer([] { return host::OpenSystemPrinter(std::nullopt); }, rig.con);
    printer.PrinterWrite("hello");
    printer.PrinterEndLine();
    // The length is given because the NUL in the middle would otherwise end the literal after one
    // byte.
    printer.PrinterWrite(std::string("\xc4\x00\xb3", 3) + Bytes(97));
    printer.PrinterFlush();
  }
  if (saved) {
    setenv("ANNUARIO_PRINTER", saved->c_str(), 1);
  } else {
    unsetenv("ANNUARIO_PRINTER");
  }
  // Lines are 80 columns wide: the 100 bytes come out as 3 + 77, a CR LF and the remaining 20. The
  // old content stays in front.
  EXPECT_EQ(Contents(path),
            "old\nhello\r\n\r\n" + std::string("\xc4\x00\xb3", 3) + Bytes(77) + "\r\n" + Bytes(20));
}

TEST_F(PrinterSystemDevice, MissingFileIsCreated) {
  const std::string path = dir + "/new";
  auto device = host::OpenPrinterAt(path);
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, "abc", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(accepted, 3u);
  // Read while the device is still open and without EndPrintout, so Send itself must have handed
  // the bytes to the file.
  EXPECT_EQ(Contents(path), "abc");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // No permission beyond rw-r--r-- may be set, though the umask may take some away: mode 0600
  // leaves 0 here, while 0664 leaves 0020 and fails.
  EXPECT_EQ(st.st_mode & 0777 & ~0644, 0u);
}

TEST_F(PrinterSystemDevice, AnswersForDevicesThatFail) {
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    PrinterStatus expected;
  };
  const Case cases[] = {
      {"/dev/full", PrinterStatus::OutOfPaper},
      {dir + "/missing/paper", PrinterStatus::TimeOut},
      {"/dev/does-not-exist", PrinterStatus::TimeOut},
      {dir + "/fifo", PrinterStatus::TimeOut},  // no reader: cannot be opened, at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto device = host::OpenPrinterAt(c.path);
    // Starts at 1 so that the 0 expected below can only come from Send.
    std::size_t accepted = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(*device, "abc", accepted), c.expected);
    const auto took = std::chrono::steady_clock::now() - start;
    RecordProperty(
        c.path + " ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_EQ(accepted, 0u);
  }
  // Unlike a missing plain file, a missing name under /dev must not be created, or a run with
  // enough rights would leave an ordinary file there.
  EXPECT_FALSE(std::filesystem::exists("/dev/does-not-exist"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(PrinterSystemDevice, DeviceThatCouldNotBeOpenedIsTriedAgain) {
  auto device = host::OpenPrinterAt(dir + "/later/paper");
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, "abc", accepted), PrinterStatus::TimeOut);
  ASSERT_TRUE(std::filesystem::create_directory(dir + "/later"));
  // The text of the failed Send is not kept: only "def" reaches the file, so a caller that still
  // wants "abc" printed has to send it again.
  EXPECT_EQ(Send(*device, "def", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(Contents(dir + "/later/paper"), "def");
}

TEST_F(PrinterSystemDevice, FifoWhoseReaderLeftIsAnIoError) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return without a writer; a blocking one would wait for ever, since
  // the writer is opened later by this same thread.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto device = host::OpenPrinterAt(path);
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, "abc", accepted), PrinterStatus::Accepted);
  // With its only reader gone, a write to the FIFO gives EPIPE, which PrinterFailure turns into
  // IoError. Such a write also raises SIGPIPE, which must not end the process.
  close(reader);
  EXPECT_EQ(Send(*device, "def", accepted), PrinterStatus::IoError);
  EXPECT_EQ(accepted, 0u);
}

// The pipe fills up and then takes nothing more, for a stall limit made short.
TEST_F(PrinterSystemDevice, FifoWhoseReaderNeverReadsTimesOut) {
  const std::string path = dir + "/fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto device = host::OpenPrinterAt(path, std::chrono::milliseconds(300));
  // 1 MiB is more than a pipe holds (64 KiB by default on Linux), so Send places a part and then
  // stalls until the 300 ms are over.
  const std::string text = Bytes(1 << 20);
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, text, accepted), PrinterStatus::TimeOut);
  EXPECT_GT(accepted, 0u);
  EXPECT_LT(accepted, text.size());
  close(reader);
}

}  // namespace
