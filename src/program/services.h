// The running services of one program, built and wired in one place: the console on a key
// source, a tone sink and a host; the sequential files; the printer channel on a printer
// device made at the first printout; the error trap; and the `Program` over them. A break
// request seen by the console, by the printer or by a file read waiting for data ends the
// program the one way, and the end of the program closes every file and sends out what the
// printer still holds.
#pragma once

#include <functional>
#include <memory>

#include "console/console.h"
#include "console/devices.h"
#include "console/files.h"
#include "console/printer.h"
#include "console/trap.h"
#include "program/program.h"

namespace program {

// Makes the printer device when the first byte goes out.
using PrinterFactory = std::function<std::unique_ptr<console::PrinterDevice>()>;

struct Services {
  // Builds the services on the machine's keyboard, tone generator and process end.
  Services(console::KeySource& keys, console::ToneSink& tones, console::Host& host,
           PrinterFactory make_printer);
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  console::Files files;
  console::Console con;
  console::Printer printer;
  console::Trap trap;
  Program program;
};

}  // namespace program
