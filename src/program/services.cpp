// The building of the services, each on those before it.
#include "program/services.h"

#include <utility>

namespace program {

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
                   PrinterFactory make_printer)
    : con(keys, tones),
      files(system, con),
      printer(std::move(make_printer), con),
      program(con, files, printer, trap) {}

}  // namespace program
