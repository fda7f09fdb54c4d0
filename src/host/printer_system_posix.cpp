// The choice of the system printer from the environment, looked at only when the first printout
// begins, so that nothing of a print service is searched for or run before it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "console/printer_utf8.h"
#include "host/printer_command.h"
#include "host/printer_file.h"
#include "host/printer_system.h"

namespace host {

using console::Utf8Printer;

namespace {

// The first parallel port, the printer when nothing better is known.
constexpr const char* kParallelPort = "/dev/lp0";

// The print service's command that takes a document on its standard input.
constexpr std::string_view kPrintCommand = "lp";

// Whether `path` is a regular file this process may run.
bool Runnable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The first runnable `name` in the absolute folders of `search_path`. Relative entries (and
// empty ones, which mean the current folder, here the yearbook's) are passed over.
std::optional<std::string> FindProgram(std::string_view name, std::string_view search_path) {
  for (std::size_t start = 0;;) {
    const std::size_t colon = search_path.find(':', start);
    const std::string_view folder =
        search_path.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (folder.starts_with('/')) {
      std::string candidate(folder);
      if (!candidate.ends_with('/')) candidate += '/';
      candidate += name;
      if (Runnable(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

}  // namespace

PrinterChoice ChoosePrinter(const char* setting, const char* search_path, bool port_exists) {
  using Kind = PrinterChoice::Kind;
  if (setting != nullptr && *setting == '|') return {Kind::Shell, setting + 1};
  if (setting != nullptr && *setting != '\0') return {Kind::Device, setting};
  if (port_exists) return {Kind::Device, kParallelPort};
  if (auto lp = FindProgram(kPrintCommand, search_path ? search_path : "/bin:/usr/bin")) {
    return {Kind::Program, *lp};
  }
  return {Kind::Device, kParallelPort};
}

std::unique_ptr<PrinterDevice> OpenPrinter(const PrinterChoice& choice,
                                           std::optional<PrinterEncoding> encoding,
                                           PrintoutReport report) {
  std::unique_ptr<PrinterDevice> device;
  switch (choice.kind) {
    case PrinterChoice::Kind::Device:
      device = OpenPrinterAt(choice.target);
      break;
    case PrinterChoice::Kind::Shell:
      device = OpenShellPrinter(choice.target, {}, std::move(report));
      break;
    case PrinterChoice::Kind::Program:
      device = std::make_unique<CommandPrinter>(std::vector<std::string>{choice.target},
                                                CommandLimits{}, std::move(report));
      break;
  }
  const bool command = choice.kind != PrinterChoice::Kind::Device;
  if (encoding.value_or(command ? PrinterEncoding::Utf8 : PrinterEncoding::Cp437) ==
      PrinterEncoding::Utf8) {
    device = std::make_unique<Utf8Printer>(std::move(device));
  }
  return device;
}

std::unique_ptr<PrinterDevice> OpenSystemPrinter(std::optional<PrinterEncoding> encoding,
                                                 PrintoutReport report,
                                                 console::BlockOpenings /*openings*/) {
  const char* setting = std::getenv("ANNUARIO_PRINTER");
  const bool unset = setting == nullptr || *setting == '\0';
  struct stat st {};
  const bool port_exists = unset && stat(kParallelPort, &st) == 0;
  return OpenPrinter(ChoosePrinter(setting, std::getenv("PATH"), port_exists), encoding,
                     std::move(report));
}

}  // namespace host
