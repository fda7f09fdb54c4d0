// The command printer: each printout is written to the standard input of one run of a command
// (for `ANNUARIO_PRINTER='|lp'`, one print job per printout). The run starts at the printout's
// first byte and its input is closed when the printout ends; the command's standard output goes
// to /dev/null, its standard error to a scratch file whose last line says why a failed run
// failed: never to the screen.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "console/printer_device.h"
#include "host/printout_report.h"

namespace host {

using console::PrinterDevice;
using console::PrinterStatus;

// How long a command may take no byte, and how long it may go on once its input is closed.
struct CommandLimits {
  std::chrono::milliseconds stall{5000};
  std::chrono::milliseconds finish{5000};
};

class CommandPrinter final : public PrinterDevice {
 public:
  // `argv` is the program to run (argv[0] a path, never looked up) and its arguments; a run
  // that fails its printout is told to `report`.
  explicit CommandPrinter(std::vector<std::string> argv, CommandLimits limits = {},
                          PrintoutReport report = {});
  // Ends a printout still in progress, as `EndPrintout` does.
  ~CommandPrinter() override;

  // Starts the command when no run is in progress, then writes the bytes to its input, waiting
  // while it is busy until it takes nothing for the stall limit; asks `offer_end` after each
  // write that left bytes over and at least every 100 ms while it waits.
  PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                     const console::PrinterOfferEnd& offer_end) override;

  // Closes the command's input and waits for it to end, for at most the finish limit; a
  // command still running then is killed. Accepted when the run ended with status 0 having
  // taken the whole printout, or when there was no run; IoError when it ended with status 0
  // before it had taken the whole printout (whatever its size); TimeOut otherwise. A run whose
  // failure a `Send` already answered ends with Accepted. The next `Send` starts a new run.
  PrinterStatus EndPrintout() override;

 private:
  // Starts a run; false when it cannot be started.
  bool Start();
  // Closes the input and collects the run's end: Accepted for status 0, IoError for status 0
  // with bytes of the printout left unread, TimeOut for any other status, a signal or a run
  // killed after the finish limit.
  PrinterStatus Finish();
  // Answers a write that failed with `error` and ends the run: a command that stopped reading
  // and ended with a failure is not ready, every other write error is an I/O error.
  PrinterStatus WriteFailed(int error);
  // Tells the report why the run failed: its last line on standard error, else `otherwise`.
  void Report(const std::string& otherwise);
  // Tells the report, once in a printout, that the command could not be started.
  void NotStarted();

  std::vector<std::string> argv_;
  CommandLimits limits_;
  PrintoutReport report_;
  std::string table_;  // the table of the printout under way, for the report
  int pid_ = -1;       // the process id of the run in progress
  int input_ = -1;
  int errors_ = -1;  // the run's standard error, a scratch file without a name
  // Set once a run of this printout ended early: its failure, answered to every later `Send`
  // until the printout ends.
  bool ended_early_ = false;
  PrinterStatus early_status_ = PrinterStatus::Accepted;
  bool start_failed_ = false;  // a run of this printout could not be started
};

// Kills the process group of the command run in progress, if any: for a signal that ends the
// program during a printout, so that the command does not go on with a partial printout (a
// print job of part of a table). Safe to call from a signal handler. A Ctrl+C does not call it:
// the command then gets what was sent and its input is closed, as at any end of a printout.
void StopRunningCommand();

// The printer that runs `command` through /bin/sh -c for each printout; a command of blanks
// only cannot be started.
std::unique_ptr<CommandPrinter> OpenShellPrinter(const std::string& command,
                                                 CommandLimits limits = {},
                                                 PrintoutReport report = {});

}  // namespace host
