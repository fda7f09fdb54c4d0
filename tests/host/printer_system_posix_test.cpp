// The choice of the system printer: the encoding values, what ANNUARIO_PRINTER names and what
// stands in for it (in a fresh folder with an `lp` of the test's own, one that may not be run
// and a folder of that name), and which printers receive UTF-8.
#include "host/printer_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/folders.h"

namespace {

using testing_support::Contents;

using console::PrinterEncoding;
using host::PrinterChoice;
using Kind = PrinterChoice::Kind;

TEST(PrinterEncoding, ValuesAreReadInAnyCase) {
  struct Case {
    const char* value;
    bool known;
    std::optional<PrinterEncoding> encoding;
  };
  const Case cases[] = {
      {nullptr, true, std::nullopt},           {"", true, std::nullopt},
      {"utf-8", true, PrinterEncoding::Utf8},  {"UTF-8", true, PrinterEncoding::Utf8},
      {"utf8", true, PrinterEncoding::Utf8},   {"cp437", true, PrinterEncoding::Cp437},
      {"CP437", true, PrinterEncoding::Cp437}, {"latin1", false, std::nullopt},
      {" utf-8", false, std::nullopt},         {"utf-8 ", false, std::nullopt},
      {"cp4370", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // Starts with a real encoding to show that the call overwrites it: an unset, empty or unknown
    // value must leave nullopt, even when the answer is false.
    std::optional<PrinterEncoding> encoding = PrinterEncoding::Cp437;
    EXPECT_EQ(console::ParsePrinterEncoding(c.value, encoding), c.known);
    EXPECT_EQ(encoding, c.encoding);
  }
}

class SystemPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // Three search folders: one with an lp that runs, one whose lp lacks the execute bit, and one
    // where lp is itself a folder. Folders usually carry execute bits too, so a check of those
    // bits alone would take the last for a program.
    for (const char* folder : {"/bin", "/noexec", "/folder/lp"})
      fs::create_directories(dir + folder);
    // An lp that keeps its input in DIR/got.
    Script(dir + "/bin/lp", "cat > " + dir + "/got");
    Script(dir + "/noexec/lp", "exit 0");
    // Replaces the mode that Script set, leaving no execute bit for anyone, so that the file is
    // refused even when the tests run as root.
    fs::permissions(dir + "/noexec/lp", fs::perms::owner_read | fs::perms::owner_write);
  }
  // Writes a shell script at `path` that runs `body`, runnable by its owner.
  static void Script(const std::string& path, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it; Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }

  testing_support::ScratchFolder scratch;
  const std::string dir = scratch.path();
};

TEST_F(SystemPrinterTest, TheSettingOrWhatStandsInForIt) {
  struct Case {
    const char* what;
    const char* setting;
    std::string search_path;
    // Passed in by the test, so that the result does not depend on whether the machine has a
    // parallel port.
    bool port_exists;
    Kind kind;
    std::string target;
  };
  const std::string bin = dir + "/bin";
  const std::string others = dir + "/noexec:" + dir + "/folder";
  // A setting that is not empty wins: after a leading bar the rest is a shell command, anything
  // else is a path. Without one the order is the port, then the first runnable lp on the search
  // path, then /dev/lp0 even though it is absent. With noexec, folder and bin searched in turn,
  // the first two are passed over and bin/lp is chosen.
  const Case cases[] = {
      {"a command", "|lp -d ufficio -o cpi=12", bin, true, Kind::Shell, "lp -d ufficio -o cpi=12"},
      {"an empty command", "|", bin, false, Kind::Shell, ""},
      {"a device", "/dev/usb/lp0", bin, false, Kind::Device, "/dev/usb/lp0"},
      {"a file", "stampa.txt", bin, false, Kind::Device, "stampa.txt"},
      {"the parallel port first", nullptr, bin, true, Kind::Device, "/dev/lp0"},
      {"then lp", nullptr, bin, false, Kind::Program, bin + "/lp"},
      {"empty as unset", "", bin, false, Kind::Program, bin + "/lp"},
      {"a folder ending in a slash", nullptr, bin + "/", false, Kind::Program, bin + "/lp"},
      {"the first lp that may run", nullptr, others + ":" + bin, false, Kind::Program, bin + "/lp"},
      {"no lp that may run", nullptr, others, false, Kind::Device, "/dev/lp0"},
      {"no folders", nullptr, "", false, Kind::Device, "/dev/lp0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PrinterChoice choice =
        host::ChoosePrinter(c.setting, c.search_path.c_str(), c.port_exists);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.target, c.target);
  }
}

TEST_F(SystemPrinterTest, FoldersNamedRelativelyAreNotSearched) {
  // Empty entries and "." would be the current folder, the yearbook's, where an lp of anyone's
  // could stand.
  const std::string before = std::filesystem::current_path();
  // From here the empty entries, "." and "../bin" all lead to the lp that runs, so the fallback to
  // /dev/lp0 shows that they were skipped and not merely searched in vain.
  std::filesystem::current_path(dir + "/bin");
  const PrinterChoice choice = host::ChoosePrinter(nullptr, ":.::../bin", false);
  std::filesystem::current_path(before);
  EXPECT_EQ(choice.kind, Kind::Device);
  EXPECT_EQ(choice.target, "/dev/lp0");
}

TEST_F(SystemPrinterTest, CommandsReceiveUtf8AndFilesCodePage437UnlessTold) {
  struct Case {
    const char* what;
    PrinterChoice choice;
    // With nullopt the kind of printer decides: Device gets code page 437, Shell and Program get
    // UTF-8.
    std::optional<PrinterEncoding> encoding;
    bool utf8;
  };
  const std::string got = dir + "/got";
  const Case cases[] = {
      {"a file", {Kind::Device, got}, std::nullopt, false},
      {"a file told utf-8", {Kind::Device, got}, PrinterEncoding::Utf8, true},
      {"a command", {Kind::Shell, "cat > " + got}, std::nullopt, true},
      {"a command told cp437", {Kind::Shell, "cat > " + got}, PrinterEncoding::Cp437, false},
      {"lp found on the path", {Kind::Program, dir + "/bin/lp"}, std::nullopt, true},
  };
  // In code page 437 the bytes DA C4 BF are the box characters ┌─┐ and 85 is à. The escape byte
  // and the line ends are the same in both encodings.
  const std::string printout = "\r\n\xda\xc4\xbf N\x85 \x1b\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file printer appends, so what the case before left here would otherwise stand in front of
    // this printout.
    std::filesystem::remove(got);
    auto device = host::OpenPrinter(c.choice, c.encoding);
    std::size_t accepted = 0;
    EXPECT_EQ(device->Send(reinterpret_cast<const std::uint8_t*>(printout.data()), printout.size(),
                           accepted, {}),
              console::PrinterStatus::Accepted);
    // The count is in bytes of the caller's text, not of what goes out: 12 are accepted here,
    // although their UTF-8 form takes 19.
    EXPECT_EQ(accepted, printout.size());
    // For a command this waits until the run has ended, so the file is complete when it is read
    // below.
    EXPECT_EQ(device->EndPrintout(), console::PrinterStatus::Accepted);
    EXPECT_EQ(Contents(got), c.utf8 ? "\r\n┌─┐ Nà \x1b\r\n" : printout);
  }
}

}  // namespace
