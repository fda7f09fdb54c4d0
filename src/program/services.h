// The running services of one program, built in one place: the console on a key source and a
// tone sink; the sequential files on the host's file system; the printer channel on a printer
// device made at the first printout; the error trap; and the `Program` over them. The files and
// the printer look at the console's break request; nothing calls back into them. The program
// ends by one exception, `console::ProgramEnd`, caught by `RunToEnd`; the end's work is done as
// the services are taken down.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/devices.h"
#include "console/files.h"
#include "console/printer.h"
#include "console/trap.h"
#include "program/program.h"

namespace program {

// The name of the table being printed (`Program::TableFileName`), asked as a printout begins:
// the name of a spooler's document, or of a failed printout in its report.
using TableName = std::function<std::string()>;

// Makes the printer device when the first byte goes out; `table` stays valid as long as the
// program runs.
using PrinterFactory = std::function<std::unique_ptr<console::PrinterDevice>(TableName table)>;
// The same, for a printer device that needs no table name.
using PlainPrinterFactory = std::function<std::unique_ptr<console::PrinterDevice>()>;

struct Services {
  Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
           PrinterFactory make_printer);
  Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
           PlainPrinterFactory make_printer);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Built in this order and taken down in the reverse one, which is the order of the end: the
  // printer sends out what it still holds (a command printer's job goes out) while the files
  // are still open, then the files close; the console, which both look at, goes last.
  console::Console con;
  console::Files files;
  console::Printer printer;
  console::Trap trap;
  Program program;
};

// Runs `body` (the program, or a part of it) until the program ends: the end, or nothing when
// `body` came back without one. `main` and the tests end the program through this one catch.
template <class Body>
std::optional<console::ProgramEnd> RunToEnd(Body&& body) {
  try {
    body();
  } catch (console::ProgramEnd& end) {
    return std::move(end);
  }
  return std::nullopt;
}

}  // namespace program
