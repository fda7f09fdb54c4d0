// Which printer ANNUARIO_PRINTER names on Windows: "@NAME" a printer of the print spooler, unset
// or empty the spooler's default printer, "|COMMAND" a command for cmd.exe /c, anything else
// a file or a port (LPT1, \\server\share, C:\stampe\annuario.prn).
#pragma once

#include <string>

namespace host {

struct WindowsPrinterChoice {
  enum class Kind {
    Spooler,  // `target` is the printer's name, empty for the default printer
    Device,   // `target` is the path of a file or a port
    Command,  // `target` is a command for cmd.exe /c
  };
  Kind kind;
  std::string target;
  bool operator==(const WindowsPrinterChoice&) const = default;
};

// The printer that `setting` (UTF-8, or null when unset) names.
WindowsPrinterChoice ChooseWindowsPrinter(const char* setting);

// The title of the spooler's document for the table `table_file` ("ANNUARIO 2006 - N061").
std::string PrintoutTitle(const std::string& table_file);

}  // namespace host
