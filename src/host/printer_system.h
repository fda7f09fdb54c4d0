// The system printer: which printer device ANNUARIO_PRINTER names (a file or device path, or
// "|COMMAND" for a command run once per printout), what stands in for it when it is unset, and
// whether the device receives code page 437 bytes or UTF-8 (ANNUARIO_PRINTER_ENCODING, read by
// console::ParsePrinterEncoding).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/printer_device.h"
#include "console/printer_pages.h"
#include "console/printer_utf8.h"
#include "host/printout_report.h"

namespace host {

using console::PrinterDevice;
using console::PrinterEncoding;

// A printer as ANNUARIO_PRINTER names it.
struct PrinterChoice {
  enum class Kind {
    Device,   // `target` is the path of a file or device
    Shell,    // `target` is a command for /bin/sh -c
    Program,  // `target` is the absolute path of a program run without arguments
  };
  Kind kind;
  std::string target;
};

// The printer that `setting` names: "|COMMAND" is the command, anything else a path. Unset or
// empty: the parallel port when `port_exists`; else the print service's `lp` when an
// executable file of that name stands in an absolute folder of `search_path` (a PATH value,
// "/bin:/usr/bin" when null); else the parallel port.
PrinterChoice ChoosePrinter(const char* setting, const char* search_path, bool port_exists);

// The device of `choice`, receiving UTF-8 when `encoding` says so or, without it, when it is a
// command; a command tells `report` why a printout failed.
std::unique_ptr<PrinterDevice> OpenPrinter(const PrinterChoice& choice,
                                           std::optional<PrinterEncoding> encoding,
                                           PrintoutReport report = {});

// The system printer: the choice of ANNUARIO_PRINTER (and on POSIX systems of PATH) made now
// (the program makes it when its first printout begins), with `encoding` as read at start. A
// printout that fails through a command is told to `report`; a printer of the Windows spooler
// names its documents after `report`'s table and breaks its pages before the blocks that
// `openings` finds (none found without it).
std::unique_ptr<PrinterDevice> OpenSystemPrinter(std::optional<PrinterEncoding> encoding,
                                                 PrintoutReport report = {},
                                                 console::BlockOpenings openings = {});

}  // namespace host
