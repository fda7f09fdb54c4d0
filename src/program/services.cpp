// The wiring of the services: who ends the program on a break, and what the end closes.
#include "program/services.h"

#include <utility>

namespace program {

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::Host& host,
                   PrinterFactory make_printer)
    : files([this] { con.CheckBreak(); }),
      con(keys, tones, host,
          [this] {
            files.FileCloseAll();
            printer.PrinterDrain();
          }),
      printer(
          std::move(make_printer), [this] { con.CheckBreak(); },
          [this] { return con.BreakPending(); }),
      program(con, files, printer, trap) {}

}  // namespace program
