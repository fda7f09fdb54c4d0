// The words of a failed printout's report, the same on every system.
#include "host/printout_report.h"

#include <algorithm>

#include "console/messages.h"

namespace host {

// `name` passes through Printable here, but `why` goes into the line as it stands, so a caller
// must hand over text already fit for the terminal, as LastLine returns it.
void PrintoutReport::Failed(const std::string& name, const std::string& why) const {
  if (!tell) return;
  const std::string what = name.empty() ? "una stampa" : "la stampa di " + console::Printable(name);
  tell("annuario: " + what + " non è riuscita: " + why);
}

// Works by trimming the end before looking for a line break, so trailing empty lines do not count:
// "a\n b \r\n" is cut to "a\n b", then to " b", and gives "b".
std::string LastLine(std::string_view output) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const std::size_t end = output.find_last_not_of(kBlanks);
  if (end == std::string_view::npos) return "";
  output = output.substr(0, end + 1);
  const std::size_t start = output.find_last_of("\r\n");
  if (start != std::string_view::npos) output.remove_prefix(start + 1);
  // The text still ends in the non-blank found above, so this strips only leading blanks.
  output.remove_prefix(std::min(output.size(), output.find_first_not_of(kBlanks)));
  return console::Printable(output);
}

std::string CommandNotStarted() { return "il comando non si avvia"; }

std::string CommandExitedWith(unsigned long status) {
  return "il comando è finito con lo stato " + std::to_string(status);
}

std::string CommandStoppedBySignal(int signal) {
  return "il comando è stato fermato dal segnale " + std::to_string(signal);
}

std::string CommandStillRunning() { return "il comando non è finito in tempo ed è stato fermato"; }

std::string CommandEndUnknown() { return "non si sa come è finito il comando"; }

std::string CommandLeftPrintoutUnread() {
  return "il comando è finito senza leggere tutta la stampa";
}

}  // namespace host
