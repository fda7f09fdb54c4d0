// The building of the services, each on those before it.
#include "program/services.h"

#include <utility>

namespace program {

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
                   PrinterFactory make_printer)
    : con(keys, tones),
      files(system, con),
      // The program is built after the printer, but the device is made only at the first
      // printout, by which time it runs.
      printer([this, make = std::move(make_printer)] {
        return make([this] { return program.TableFileName; });
      }, con),
      program(con, files, printer, trap) {}

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
                   PlainPrinterFactory make_printer)
    : Services(keys, tones, system, [make = std::move(make_printer)](TableName) { return make(); }) {}

}  // namespace program
