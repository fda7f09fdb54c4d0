// Entry point: the command line read whole, the yearbook's folder, the front end's check, the
// services the program runs on, and the one place where the program ends. What differs from
// one system to another comes from the layers: the arguments and the environment (host/
// process.h), the front end (terminal/front_end.h), the printer (host/printer_system.h) and the
// help's own lines (options/).
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/messages.h"
#include "console/printer_utf8.h"
#include "csv/export.h"
#include "frame/listing.h"
#include "frame/run.h"
#include "host/file_system.h"
#include "host/files.h"
#include "host/output.h"
#include "host/printer_system.h"
#include "host/process.h"
#include "host/standard_text.h"
#include "model/table.h"
#include "options/options.h"
#include "program/services.h"
#include "terminal/front_end.h"

namespace {

// Makes `folder` the current directory; reports on standard error, naming `source` (the option
// or the variable that gave it), when it cannot be entered.
bool EnterFolder(const std::string& folder, const char* source) {
  const std::string failure = host::EnterFolder(folder);
  if (failure.empty()) return true;
  host::Tell("annuario: impossibile entrare nella cartella %s indicata da %s: %s\n",
             console::Printable(folder).c_str(), source, failure.c_str());
  return false;
}

// Writes `text` on standard output; false, with a word on standard error, when it cannot be
// written whole (a full disk, a closed pipe).
bool WriteOut(std::string_view text, const char* what) {
  if (host::WriteText(host::kStandardOutput, text)) return true;
  host::Tell("annuario: impossibile scrivere %s\n", what);
  return false;
}

// Shows the console's screen on the front end until the end. Built last, so taken down first:
// the last screen (a fatal report included) reaches the terminal before the printer drains, the
// files close and the terminal is given back.
class LastScreen {
 public:
  LastScreen(terminal::FrontEnd& screen, const console::Console& con) : screen_(screen) {
    screen.Attach(con);
  }
  ~LastScreen() { screen_.Present(); }
  LastScreen(const LastScreen&) = delete;
  LastScreen& operator=(const LastScreen&) = delete;

 private:
  terminal::FrontEnd& screen_;
};

// Runs the program on the front end. It comes back only by `console::ProgramEnd` (or a
// failure); the destructors do the end's work, in the reverse order of construction. A
// printout that fails through a command adds its reason to `printout_failures`.
void RunOnFrontEnd(std::optional<console::PrinterEncoding> encoding,
                   std::vector<std::string>& printout_failures) {
  auto keep = [&printout_failures](const std::string& line) { printout_failures.push_back(line); };
  auto make_printer = [encoding, keep](program::TableName table) {
    // The spooler's pages break between the blocks of the tables printed.
    return host::OpenSystemPrinter(encoding, {std::move(table), keep}, model::BlockOpenings);
  };
  terminal::RunOnFrontEnd([&](terminal::FrontEnd& screen) {
    host::DiskFiles disk;
    program::Services services(screen, screen, disk, make_printer);
    LastScreen shown(screen, services.con);
    frame::Run(services.program);
  });
}

// `annuario --diocesi [PAROLE]`.
int ListDiocesi(const options::Options& o) {
  // Gathered in a string stream and written with stdio: the program has no use for the
  // standard C++ streams, whose set-up would add to every start.
  std::ostringstream list;
  const int status = frame::ListDiocesi(o.diocesi, list);
  if (!WriteOut(list.str(), "l'elenco delle diocesi")) return 2;
  if (status != 0) host::Tell("%s\n", frame::NoDiocesiFound(o.diocesi).c_str());
  return status;
}

// Everything but the failures that no part of the program answers.
int Main(const std::vector<std::string>& arguments) {
  const options::Parsed parsed = options::Parse(arguments, host::IsFolder);
  if (!parsed.error.empty()) {
    host::Tell("%s\n", parsed.error.c_str());
    return 2;
  }
  const options::Options& o = parsed.options;
  switch (o.action) {
    case options::Action::kHelp:
      return WriteOut(options::HelpText(), "l'aiuto") ? 0 : 2;
    case options::Action::kVersion:
      return WriteOut("annuario " ANNUARIO_VERSION "\n", "la versione") ? 0 : 2;
    case options::Action::kListDiocesi:
      return ListDiocesi(o);
    case options::Action::kRun:
    case options::Action::kExport:
      break;
  }
  // The folder of "--esporta tutto" is taken from where the program starts.
  const std::string export_folder =
      o.ExportsEveryTable() ? host::AbsolutePath(o.export_folder) : std::string();
  // The yearbook's folder is entered before any file is opened and before the terminal is
  // taken over; an empty ANNUARIO_DATI counts as unset.
  const char* from_environment = host::Environment("ANNUARIO_DATI");
  if (o.folder) {
    if (!EnterFolder(*o.folder, "--dati")) return 2;
  } else if (from_environment && *from_environment) {
    if (!EnterFolder(from_environment, "ANNUARIO_DATI")) return 2;
  }
  // The export reads the yearbook's folder and needs no terminal and no printer.
  if (o.action == options::Action::kExport) {
    host::DiskFiles disk;
    return csv::Export(o, export_folder, disk);
  }
  // Read now, so that a wrong value is told before the terminal is touched; the printer itself
  // is chosen when the first printout begins.
  std::optional<console::PrinterEncoding> encoding;
  const char* encoding_name = host::Environment("ANNUARIO_PRINTER_ENCODING");
  if (!console::ParsePrinterEncoding(encoding_name, encoding)) {
    host::Tell(
        "annuario: ANNUARIO_PRINTER_ENCODING=%s sconosciuta (valori ammessi: utf-8, "
        "cp437)\n",
        console::Printable(encoding_name).c_str());
    return 2;
  }
  if (const std::string why = terminal::FrontEndUnusable(); !why.empty()) {
    host::Tell("%s\n", why.c_str());
    return 2;
  }
  std::vector<std::string> printout_failures;
  auto run = [&] { RunOnFrontEnd(encoding, printout_failures); };
  const console::ProgramEnd end = program::RunToEnd(run).value_or(console::ProgramEnd{});
  // The terminal is given back: what went wrong can be read now.
  for (const std::string& line : printout_failures) host::Tell("%s\n", line.c_str());
  if (!end.note.empty()) host::Tell("%s\n", end.note.c_str());
  return end.status;
}

// Runs `Main`: a failure that reaches here has unwound everything, the terminal is given back.
int Guarded(const std::vector<std::string>& arguments) {
  try {
    return Main(arguments);
  } catch (const std::bad_alloc&) {
    host::Tell("annuario: memoria insufficiente\n");
  } catch (const std::exception& failure) {
    host::Tell("annuario: errore imprevisto (%s)\n", failure.what());
  } catch (...) {
    host::Tell("annuario: errore imprevisto\n");
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Guarded(host::StartProcess(argc, argv));
  terminal::AfterEnd(status);
  return status;
}
