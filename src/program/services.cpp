// The building of the services, each on those before it.
#include "program/services.h"

#include <utility>

namespace program {

namespace {

// What the printer channel calls at the first printout: `make`, given the name of the table
// that `program` prints. The program is built after the printer, and runs by then.
std::function<std::unique_ptr<console::PrinterDevice>()> Naming(PrinterFactory make,
                                                                const Program& program) {
  return [make = std::move(make), &program] {
    return make([&program] { return program.TableFileName; });
  };
}

}  // namespace

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
                   PrinterFactory make_printer)
    : con(keys, tones),
      files(system, con),
      printer(Naming(std::move(make_printer), program), con),
      program(con, files, printer, trap) {}

Services::Services(console::KeySource& keys, console::ToneSink& tones, console::FileSystem& system,
                   PlainPrinterFactory make_printer)
    : Services(keys, tones, system,
               [make = std::move(make_printer)](TableName) { return make(); }) {}

}  // namespace program
