// The command printer against real commands run by /bin/sh, writing what they receive and what
// they see of themselves into a fresh folder. The time limits are shortened so that the cases of
// a command that stalls or does not end stay quick.
#include "host/printer_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/folders.h"

namespace {

using testing_support::Contents;

using console::PrinterStatus;
using host::CommandLimits;
using host::CommandPrinter;

constexpr CommandLimits kQuick{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};

// More than a pipe holds, so that a command that never reads cannot take it all.
const std::string kMoreThanAPipe(1 << 20, 'x');

class CommandPrinterTest : public testing::Test {
 protected:
  testing_support::ScratchFolder scratch;
  const std::string dir = scratch.path();

  static PrinterStatus Send(CommandPrinter& device, const std::string& text,
                            std::size_t& accepted) {
    return device.Send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), accepted,
                       {});
  }

  // `command` with the folder's path in place of every DIR.
  std::string In(std::string command) const {
    for (std::size_t at; (at = command.find("DIR")) != std::string::npos;) {
      command.replace(at, 3, dir);
    }
    return command;
  }

  // How many processes of process group `group` are still running (not zombies).
  static int LiveMembers(pid_t group) {
    int live = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!std::isdigit(static_cast<unsigned char>(name[0]))) continue;
      const std::string stat = Contents(it->path().string() + "/stat");
      if (stat.empty()) continue;
      if (Field(stat, 5) == std::to_string(group) && Field(stat, 3) != "Z") ++live;
    }
    return live;
  }

  // Field `n` (from 1) of a /proc stat line, whose second field may hold blanks.
  static std::string Field(const std::string& stat, int n) {
    if (n <= 2) return stat.substr(0, stat.find(' '));
    std::size_t at = stat.rfind(')') + 2;
    for (int i = 3; i < n; ++i) at = stat.find(' ', at) + 1;
    return stat.substr(at, stat.find(' ', at) - at);
  }

  // The value after `key` on its line of a /proc status file.
  static std::string Line(const std::string& status, const std::string& key) {
    const std::size_t at = status.find(key) + key.size();
    return status.substr(at, status.find('\n', at) - at);
  }

  // Waits until the file at `path` names a process that is cat waiting for more of its input
  // (past its start, when the descriptors of the shell it replaced may still be closing).
  static std::string WaitForCat(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string pid = Contents(path);
      while (!pid.empty() && pid.back() == '\n') pid.pop_back();
      std::error_code ec;
      if (!pid.empty() &&
          std::filesystem::read_symlink("/proc/" + pid + "/exe", ec).filename() == "cat" &&
          Contents("/proc/" + pid + "/wchan").find("pipe_read") != std::string::npos) {
        return pid;
      }
      if (std::chrono::steady_clock::now() > deadline) return pid;
      usleep(1000);
    }
  }
};

TEST_F(CommandPrinterTest, EachPrintoutIsOneRunThatGetsExactlyItsBytes) {
  auto device = host::OpenShellPrinter(In("cat >> DIR/log; echo '|end of run' >> DIR/log"));
  std::size_t accepted = 0;
  const std::string first = std::string("\r\nuno \xb3\x00\x1b", 9) + "\r\n";
  EXPECT_EQ(Send(*device, first, accepted), PrinterStatus::Accepted);
  EXPECT_EQ(accepted, first.size());
  EXPECT_EQ(Send(*device, "due", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  // The run has ended by the time the printout has.
  EXPECT_EQ(Contents(dir + "/log"), first + "due|end of run\n");
  EXPECT_EQ(Send(*device, kMoreThanAPipe, accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(Contents(dir + "/log"), first + "due|end of run\n" + kMoreThanAPipe + "|end of run\n");
  // A printout without a byte runs nothing.
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(Contents(dir + "/log"), first + "due|end of run\n" + kMoreThanAPipe + "|end of run\n");
}

TEST_F(CommandPrinterTest, HowARunEndsGivesTheAnswer) {
  struct Case {
    const char* what;
    std::string command;
    const std::string& text;
    PrinterStatus sent;   // the answer of the one Send
    PrinterStatus ended;  // the answer of EndPrintout
    std::string told;     // the end of the one line that tells why it failed; "": none
  };
  const std::string line = "una riga\r\n";
  const std::string said = "; echo 'lp: error - The printer or class does not exist.  ' >&2";
  const Case cases[] = {
      {"reads all and exits 0", "cat > /dev/null", line, PrinterStatus::Accepted,
       PrinterStatus::Accepted, ""},
      {"reads all and exits 0 saying something", "cat > /dev/null; echo ok >&2", line,
       PrinterStatus::Accepted, PrinterStatus::Accepted, ""},
      {"reads all and exits 3", "cat > /dev/null; exit 3", line, PrinterStatus::Accepted,
       PrinterStatus::TimeOut, ": il comando è finito con lo stato 3"},
      {"reads all and exits 3 saying why", "cat > /dev/null; echo first >&2" + said + "; exit 3",
       line, PrinterStatus::Accepted, PrinterStatus::TimeOut,
       ": lp: error - The printer or class does not exist."},
      {"says why in a line without its end",
       "cat > /dev/null; printf 'a\\nb\\r\\n\\nno\\033' >&2; exit 1", line, PrinterStatus::Accepted,
       PrinterStatus::TimeOut, ": no\\e"},
      {"reads all and dies of a signal", "cat > /dev/null; kill -KILL $$", line,
       PrinterStatus::Accepted, PrinterStatus::TimeOut,
       ": il comando è stato fermato dal segnale 9"},
      {"stops reading and exits 1", "exit 1", kMoreThanAPipe, PrinterStatus::TimeOut,
       PrinterStatus::Accepted, ": il comando è finito con lo stato 1"},
      {"stops reading and exits 1 saying why", "true" + said + "; exit 1", kMoreThanAPipe,
       PrinterStatus::TimeOut, PrinterStatus::Accepted,
       ": lp: error - The printer or class does not exist."},
      {"is not found", "/nonexistent/lp -d ufficio", kMoreThanAPipe, PrinterStatus::TimeOut,
       PrinterStatus::Accepted, "/nonexistent/lp: not found"},
      {"stops reading and exits 0", "head -c 10 > /dev/null", kMoreThanAPipe,
       PrinterStatus::IoError, PrinterStatus::Accepted,
       ": il comando è finito senza leggere tutta la stampa"},
      // A printout that fits in the pipe: no write fails, and the end tells what was lost.
      {"reads part of a short printout and exits 0", "head -c 3 > /dev/null", line,
       PrinterStatus::Accepted, PrinterStatus::IoError,
       ": il comando è finito senza leggere tutta la stampa"},
      {"reads none of a short printout and exits 0", "sleep 0.2", line, PrinterStatus::Accepted,
       PrinterStatus::IoError, ": il comando è finito senza leggere tutta la stampa"},
      {"reads none of a short printout and exits 1", "sleep 0.2; exit 1", line,
       PrinterStatus::Accepted, PrinterStatus::TimeOut, ": il comando è finito con lo stato 1"},
      {"never reads", "sleep 30", kMoreThanAPipe, PrinterStatus::TimeOut, PrinterStatus::TimeOut,
       ": il comando non è finito in tempo ed è stato fermato"},
      {"does not end once its input is closed", "cat > /dev/null; sleep 30", line,
       PrinterStatus::Accepted, PrinterStatus::TimeOut,
       ": il comando non è finito in tempo ed è stato fermato"},
      {"is blank", "  ", line, PrinterStatus::TimeOut, PrinterStatus::Accepted,
       ": il comando non si avvia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> told;
    auto device = host::OpenShellPrinter(
        c.command, kQuick,
        {[] { return "N061"; }, [&told](const std::string& why) { told.push_back(why); }});
    std::size_t accepted = 0;
    EXPECT_EQ(Send(*device, c.text, accepted), c.sent);
    if (c.sent == PrinterStatus::Accepted) {
      EXPECT_EQ(accepted, c.text.size());
    } else {
      EXPECT_LT(accepted, c.text.size());
    }
    // A failed run answers every later Send of the printout alike, without running again.
    if (c.sent != PrinterStatus::Accepted && c.ended == PrinterStatus::Accepted) {
      EXPECT_EQ(Send(*device, line, accepted), c.sent);
      EXPECT_EQ(accepted, 0u);
    }
    EXPECT_EQ(device->EndPrintout(), c.ended);
    if (c.told.empty()) {
      EXPECT_EQ(told, std::vector<std::string>{});
    } else {
      ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
      EXPECT_TRUE(told[0].starts_with("annuario: la stampa di N061 non è riuscita: ")) << told[0];
      EXPECT_TRUE(told[0].ends_with(c.told)) << told[0];
    }
    // A command that would go on for 30 s was killed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST_F(CommandPrinterTest, ARunThatDoesNotEndIsKilledWithItsChildren) {
  auto device =
      host::OpenShellPrinter(In("echo $$ > DIR/pid; cat > /dev/null; sleep 30 & wait"), kQuick);
  std::size_t accepted = 0;
  EXPECT_EQ(Send(*device, "abc", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device->EndPrintout(), PrinterStatus::TimeOut);
  EXPECT_EQ(LiveMembers(std::stoi(Contents(dir + "/pid"))), 0);
}

TEST_F(CommandPrinterTest, TheRunKeepsToItselfAndSeesNothingOfTheProgram) {
  // The run writes on both its outputs, which must reach neither the test's standard output nor
  // its standard error, then becomes a cat reading the printout, looked at from here.
  const std::string command =
      In("echo out; echo err >&2; echo $$ > DIR/pid.new;"
         "mv DIR/pid.new DIR/pid; exec cat");
  const std::string captured = dir + "/captured";
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int sink = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(sink, 0);
  dup2(sink, STDOUT_FILENO);
  dup2(sink, STDERR_FILENO);
  close(sink);
  // Signals the program ignores or blocks (SIGPIPE for the printers, SIGINT here) are back to
  // normal in the run.
  const auto old_pipe = signal(SIGPIPE, SIG_IGN);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigprocmask(SIG_BLOCK, &block, &old_mask);
  auto device = host::OpenShellPrinter(command);
  std::size_t accepted = 0;
  const PrinterStatus sent = Send(*device, "abc", accepted);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  signal(SIGPIPE, old_pipe);
  const std::string pid = WaitForCat(dir + "/pid");
  const std::string proc = "/proc/" + pid;
  std::vector<std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
    fds.push_back(entry.path().filename().string());
  }
  std::sort(fds.begin(), fds.end());
  const std::string out = std::filesystem::read_symlink(proc + "/fd/1").string();
  const std::string err = std::filesystem::read_symlink(proc + "/fd/2").string();
  const std::string status = Contents(proc + "/status");
  const std::string stat = Contents(proc + "/stat");
  const PrinterStatus ended = device->EndPrintout();
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);

  EXPECT_EQ(sent, PrinterStatus::Accepted);
  EXPECT_EQ(ended, PrinterStatus::Accepted);
  EXPECT_EQ(Contents(captured), "");
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(out, "/dev/null");
  // Its standard error is a file without a name, read for a failed run's last line.
  EXPECT_TRUE(err.starts_with("/tmp/") && err.ends_with(" (deleted)")) << err;
  // Its own process group, so that the terminal's Ctrl+C does not reach it.
  EXPECT_EQ(Field(stat, 5), pid);
  // The signals 1-31 (the bits 0-30); the C library keeps the two after them for itself.
  EXPECT_EQ(std::stoull(Line(status, "SigBlk:"), nullptr, 16) & 0x7fffffff, 0u);
  EXPECT_EQ(std::stoull(Line(status, "SigIgn:"), nullptr, 16) & 0x7fffffff, 0u);
}

TEST_F(CommandPrinterTest, AProgramThatCannotBeStartedIsNotReady) {
  CommandPrinter device({dir + "/no-such-program"});
  std::size_t accepted = 1;
  EXPECT_EQ(Send(device, "abc", accepted), PrinterStatus::TimeOut);
  EXPECT_EQ(accepted, 0u);
  // It is tried again at the next Send, and runs once it is there.
  std::ofstream(dir + "/no-such-program") << "#!/bin/sh\ncat > " << dir << "/got\n";
  std::filesystem::permissions(dir + "/no-such-program", std::filesystem::perms::owner_all);
  EXPECT_EQ(Send(device, "def", accepted), PrinterStatus::Accepted);
  EXPECT_EQ(device.EndPrintout(), PrinterStatus::Accepted);
  EXPECT_EQ(Contents(dir + "/got"), "def");
}

}  // namespace
