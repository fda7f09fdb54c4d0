// The printer devices of Windows: a file or a port, written with the raw bytes; a command run
// through cmd.exe /c for each printout, the printout on its standard input; and a printer of
// the print spooler, one document per printout, whose pages the program lays out itself
// (console/printer_pages.h) in a monospaced font. A printer that cannot be reached answers
// TimeOut, which the failed-printing message tells as a printer not ready.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/printer_device.h"
#include "console/printer_pages.h"
#include "console/printer_utf8.h"
#include "host/printout_report.h"
#include "host/windows_printer_choice.h"

namespace host {

// How long a device or a command may take no byte, and how long a command may go on once its
// input is closed.
struct WindowsPrinterLimits {
  std::chrono::milliseconds stall{5000};
  std::chrono::milliseconds finish{5000};
};

// The file, port or named pipe (\\.\pipe\NAME) at `path` (UTF-8), opened on first use for
// writing at its end: a path that cannot be opened answers TimeOut and is tried again at the
// next `Send`; a file that does not exist is created; a full disk is out of paper, any other
// failed write an I/O error; a slow reader is waited for, and a device that takes no byte for
// the stall limit has timed out.
std::unique_ptr<console::PrinterDevice> OpenWindowsFilePrinter(const std::string& path,
                                                               WindowsPrinterLimits limits = {});

// The command `command` (UTF-8) run as `cmd.exe /c command` once per printout: it starts with
// the printout's first byte and its input is closed when the printout ends; its output goes
// nowhere, its errors to a scratch file whose last line says why a failed run failed, and it
// has no console of its own to show anything on. A command that cannot be started, that stops
// reading or ends with a failure, or that takes no byte for the stall limit is not ready; any
// other failed write is an I/O error. A run that fails its printout is told to `report`.
std::unique_ptr<console::PrinterDevice> OpenWindowsCommandPrinter(const std::string& command,
                                                                  WindowsPrinterLimits limits = {},
                                                                  PrintoutReport report = {});

// The spooler's printer `name` (UTF-8), or the default printer when `name` is empty. The first
// byte of a printout finds the printer (none: TimeOut); the end of the printout prints it as
// one document titled `title()`, laid out on the printer's pages, a page breaking early before
// a block of `openings` that would not fit on it; a document that the printer refuses is
// TimeOut.
std::unique_ptr<console::PrinterDevice> OpenSpoolerPrinter(const std::string& name,
                                                           std::function<std::string()> title,
                                                           console::BlockOpenings openings = {});

// The printer of `choice`: a file, a port or a command receiving UTF-8 when `encoding` says so
// or, without it, when it is a command; the spooler's printers always take the code page 437
// bytes, whose glyphs they print, in documents titled after `report`'s table, their pages
// breaking before the blocks of `openings`.
std::unique_ptr<console::PrinterDevice> OpenWindowsPrinter(
    const WindowsPrinterChoice& choice, std::optional<console::PrinterEncoding> encoding,
    PrintoutReport report = {}, console::BlockOpenings openings = {});

}  // namespace host
