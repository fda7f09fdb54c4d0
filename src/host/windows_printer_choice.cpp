// The choice of the printer on Windows, from ANNUARIO_PRINTER.
#include "host/windows_printer_choice.h"

namespace host {

WindowsPrinterChoice ChooseWindowsPrinter(const char* setting) {
  using Kind = WindowsPrinterChoice::Kind;
  if (setting == nullptr || *setting == '\0') return {Kind::Spooler, ""};
  if (*setting == '@') return {Kind::Spooler, setting + 1};
  if (*setting == '|') return {Kind::Command, setting + 1};
  return {Kind::Device, setting};
}

std::string PrintoutTitle(const std::string& table_file) { return "ANNUARIO 2006 - " + table_file; }

}  // namespace host
