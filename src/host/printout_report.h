// What a printer device tells of a printout that failed through a command: the table's name
// and why, in one line that the program writes on standard error once it has ended (the
// screen's row-25 message says only that the printout failed).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

struct PrintoutReport {
  // The name of the table being printed (N061), asked as a printout begins; none: "".
  std::function<std::string()> table;
  // Takes the line that says why a printout failed; none: the line is dropped.
  std::function<void(const std::string& line)> tell;

  std::string Table() const { return table ? table() : std::string(); }
  // Tells that the printout of `table` failed because of `why`.
  void Failed(const std::string& table, const std::string& why) const;
};

// The last line that holds more than blanks in `output` (what a command wrote on its standard
// error), its blanks and line end taken off and made harmless to the terminal; "" when none.
std::string LastLine(std::string_view output);

// How many bytes of the end of a command's standard error are read for its last line.
inline constexpr std::size_t kLastLineWindow = 4096;

// Why a command that wrote nothing on its standard error failed a printout.
std::string CommandNotStarted();
std::string CommandExitedWith(unsigned long status);
std::string CommandStoppedBySignal(int signal);
std::string CommandStillRunning();
std::string CommandEndUnknown();
std::string CommandLeftPrintoutUnread();

}  // namespace host
