// Entry point: the command line, the yearbook's folder, the terminal check, the services the
// program runs on, and the one place where the program ends. On Windows the arguments come wide
// to wmain, which hands them on in UTF-8, and the console front end and the printers are
// Windows' own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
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
#include "host/files.h"
#include "host/printer_system.h"
#include "host/standard_text.h"
#include "program/services.h"
#ifdef _WIN32
#include "host/printers_windows.h"
#include "host/process_windows.h"
#include "host/text_windows.h"
#include "host/windows_printer_choice.h"
#include "terminal/console_windows.h"
#else
#include "terminal/terminal.h"
#endif

namespace {

constexpr const char* kHelp =
    "Uso: annuario [--dati CARTELLA]\n"
    "     annuario --diocesi [TESTO]\n"
    "     annuario --esporta NOME|tutto CARTELLA [--separatore ,] [--dati CARTELLA]\n"
    "     annuario --help | --version\n"
    "\n"
    "Consultazione e stampa delle tabelle dell'ANNUARIO 2006 (a.s. 05/06):\n"
    "dati nazionali, per circoscrizione, per regione pastorale e per diocesi.\n"
    "Serve un terminale di almeno 80x25 caratteri.\n"
    "\n"
    "Opzioni:\n"
    "  --dati CARTELLA     legge l'annuario da CARTELLA invece che dalla cartella corrente\n"
    "                      (senza --dati vale la variabile ANNUARIO_DATI, se data)\n"
    "  --diocesi [TESTO]   scrive, senza terminale, una riga per diocesi: il codice su tre\n"
    "                      colonne, uno spazio e il nome (in UTF-8); con TESTO solo quelle\n"
    "                      il cui nome lo contiene, maiuscole e accenti a parte\n"
    "                      (\"--diocesi trinita\" trova la 49); esce con 1 se non ne trova\n"
    "  --esporta NOME      scrive, senza terminale, la tabella NOME in CSV sull'uscita\n"
    "                      standard: N061 ... N064, R061 ... R0616, D061 ... D06226, oppure\n"
    "                      nazionale, nord, centro, sud, regione:N, diocesi:N; in UTF-8 con\n"
    "                      il BOM e ';' fra i campi (per i fogli di calcolo in italiano)\n"
    "  --esporta tutto CARTELLA\n"
    "                      scrive ogni tabella in CARTELLA come NOME.csv (la crea se manca)\n"
    "  --separatore ,      CSV con la virgola (RFC 4180), senza il BOM\n"
    "  --help              scrive questo aiuto\n"
    "  --version           scrive la versione\n"
    "\n"
    "File letti dalla cartella dell'annuario (testo in code page 437, righe chiuse da CR LF):\n"
    "  ANAG06              anagrafe delle 226 diocesi (tre numeri per diocesi)\n"
    "  N061 ... N064       tabelle nazionale e delle circoscrizioni, con NT061 ... NT064\n"
    "  R061 ... R0616      tabelle delle regioni pastorali, con RT061 ... RT0616\n"
    "  D061 ... D06226     tabelle delle diocesi, con DT061 ... DT06226\n"
    "\n"
    "Ambiente:\n"
#ifdef _WIN32
    "  ANNUARIO_PRINTER    dove stampare: @NOME una stampante di Windows, un file o una\n"
    "                      porta (LPT1, \\\\server\\stampante, C:\\stampe\\annuario.prn),\n"
    "                      oppure |COMANDO che riceve ogni stampa sul suo ingresso\n"
    "                      (cmd.exe /c). Se manca: la stampante predefinita di Windows\n"
    "  ANNUARIO_PRINTER_ENCODING\n"
    "                      utf-8 o cp437: ciò che riceve un file, una porta o un comando\n"
    "                      (predefinito utf-8 per i comandi, cp437 per porte e file)\n"
    "\n"
    "Esempi:\n"
    "  set ANNUARIO_PRINTER=@Stampante ufficio         una stampante di Windows\n"
    "  set ANNUARIO_PRINTER=C:\\stampe\\annuario.prn     un file\n"
    "  annuario --esporta diocesi:42 > napoli.csv      la tabella di una diocesi\n"
    "  annuario --dati D:\\annuario --esporta tutto tabelle\n"
    "                                                   ogni tabella in .\\tabelle\n"
    "\n"
#else
    "  ANNUARIO_PRINTER    dove stampare: un dispositivo o un file, oppure |COMANDO che\n"
    "                      riceve ogni stampa sul suo ingresso (/bin/sh -c), per esempio\n"
    "                      '|lp' o '|lp -d ufficio': un lavoro di stampa per stampa.\n"
    "                      Se manca: /dev/lp0 se c'è, altrimenti lp se è nel PATH,\n"
    "                      altrimenti /dev/lp0\n"
    "  ANNUARIO_PRINTER_ENCODING\n"
    "                      utf-8 o cp437: ciò che riceve la stampante (predefinito utf-8\n"
    "                      per i comandi, cp437 per dispositivi e file)\n"
    "\n"
    "Esempi:\n"
    "  ANNUARIO_PRINTER='|lp -d ufficio' annuario           una coda del servizio di stampa\n"
    "  ANNUARIO_PRINTER='|lp -d PDF' annuario               una coda che stampa in PDF\n"
    "  ANNUARIO_PRINTER=stampa.txt ANNUARIO_PRINTER_ENCODING=utf-8 annuario\n"
    "                                                       un file da leggere in UTF-8\n"
    "  annuario --esporta diocesi:42 > napoli.csv          la tabella di una diocesi\n"
    "  annuario --dati /media/annuario --esporta tutto tabelle\n"
    "                                                       ogni tabella in ./tabelle\n"
    "\n"
#endif
    "Esce con 0 alla fine normale, 1 dopo un errore fatale o quando --diocesi non trova\n"
    "nessuna diocesi, 2 senza un terminale adatto, con una cartella dell'annuario in cui non\n"
    "si entra, con ANNUARIO_PRINTER_ENCODING sconosciuta, quando --esporta non esporta\n"
    "ogni tabella chiesta o quando la memoria non basta.\n";

// Makes `folder` the current directory; reports on standard error, naming `source` (the option
// or the variable that gave it), when it cannot be entered.
bool EnterFolder(const std::string& folder, const char* source) {
  const std::string failure = host::EnterFolder(folder);
  if (failure.empty()) return true;
  host::Tell("annuario: impossibile entrare nella cartella %s indicata da %s: %s\n",
             console::Printable(folder).c_str(), source, failure.c_str());
  return false;
}

// The value of the environment variable `name` (in UTF-8), or null when it is not set.
const char* Environment(const char* name) {
#ifdef _WIN32
  static std::vector<std::unique_ptr<std::string>> values;  // kept for the callers' pointers
  std::string value;
  if (!host::EnvironmentValue(host::Wide(name).c_str(), value)) return nullptr;
  values.push_back(std::make_unique<std::string>(std::move(value)));
  return values.back()->c_str();
#else
  return std::getenv(name);
#endif
}

// Writes `text` on standard output; false, with a word on standard error, when it cannot be
// written whole (a full disk, a closed pipe).
bool WriteOut(std::string_view text, const char* what) {
  if (host::WriteText(host::kStandardOutput, text)) return true;
  host::Tell("annuario: impossibile scrivere %s\n", what);
  return false;
}

// Shows the console's screen on the terminal until the end. Built last, so taken down first:
// the last screen (a fatal report included) reaches the terminal before the printer drains, the
// files close and the terminal is given back.
template <class FrontEnd>
class LastScreen {
 public:
  LastScreen(FrontEnd& tty, const console::Console& con) : tty_(tty) { tty.Attach(con); }
  ~LastScreen() { tty_.Present(); }
  LastScreen(const LastScreen&) = delete;
  LastScreen& operator=(const LastScreen&) = delete;

 private:
  FrontEnd& tty_;
};

#ifdef _WIN32
// Runs the program on the Windows console, as `RunOnTerminal` does on a terminal; a printout to
// the spooler is a document named after the table.
void RunOnConsole(std::optional<console::PrinterEncoding> encoding) {
  terminal::WindowsConsole console;
  host::DiskFiles disk;
  const program::Program* running = nullptr;
  program::Services services(console, console, disk, [encoding, &running] {
    return host::OpenWindowsPrinter(
        host::ChooseWindowsPrinter(Environment("ANNUARIO_PRINTER")), encoding,
        [&running] { return host::PrintoutTitle(running->TableFileName); });
  });
  running = &services.program;
  LastScreen shown(console, services.con);
  frame::Run(services.program);
}
#else

// Runs the program on the terminal. It comes back only by `console::ProgramEnd` (or a failure);
// the destructors do the end's work, in the reverse order of construction.
void RunOnTerminal(std::optional<console::PrinterEncoding> encoding) {
  terminal::Terminal tty;
  host::DiskFiles disk;
  program::Services services(tty, tty, disk,
                             [encoding] { return host::OpenSystemPrinter(encoding); });
  LastScreen shown(tty, services.con);
  frame::Run(services.program);
}
#endif

// Everything but the failures that no part of the program answers.
int Main(int argc, char** argv) {
  std::optional<std::string> folder;  // from --dati
  csv::Request export_request;        // from --esporta and --separatore
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return WriteOut(kHelp, "l'aiuto") ? 0 : 2;
    if (arg == "--version")
      return WriteOut("annuario " ANNUARIO_VERSION "\n", "la versione") ? 0 : 2;
    if (arg == "--diocesi" || arg.starts_with("--diocesi=")) {
      std::string_view text;
      if (arg.starts_with("--diocesi="))
        text = arg.substr(std::strlen("--diocesi="));
      else if (i + 1 < argc && argv[i + 1][0] != '-')
        text = argv[i + 1];
      // Gathered in a string stream and written with stdio: the program has no use for the
      // standard C++ streams, whose set-up would add to every start.
      std::ostringstream list;
      const int status = frame::ListDiocesi(text, list);
      if (!WriteOut(list.str(), "l'elenco delle diocesi")) return 2;
      if (status != 0) {
        host::Tell("annuario: nessuna diocesi ha un nome che contiene \"%s\"\n",
                   console::Printable(text).c_str());
      }
      return status;
    }
    if (csv::IsExportOption(arg)) {
      if (!csv::TakeExportOption(argc, argv, i, export_request)) return 2;
      continue;
    }
    if (arg == "--dati" || arg.starts_with("--dati=")) {
      if (arg != "--dati")
        folder = arg.substr(std::strlen("--dati="));
      else
        folder = i + 1 < argc ? argv[++i] : "";
      if (folder->empty()) {
        host::Tell("annuario: --dati vuole il nome di una cartella\n");
        return 2;
      }
    }
  }
  // The yearbook's folder is entered before any file is opened and before the terminal is
  // taken over; an empty ANNUARIO_DATI counts as unset.
  const char* from_environment = Environment("ANNUARIO_DATI");
  if (folder) {
    if (!EnterFolder(*folder, "--dati")) return 2;
  } else if (from_environment && *from_environment) {
    if (!EnterFolder(from_environment, "ANNUARIO_DATI")) return 2;
  }
  // The export reads the yearbook's folder and needs no terminal and no printer.
  if (export_request.Given()) {
    host::DiskFiles disk;
    return csv::Export(export_request, disk);
  }
  // Read now, so that a wrong value is told before the terminal is touched; the printer itself
  // is chosen when the first printout begins.
  std::optional<console::PrinterEncoding> encoding;
  const char* encoding_name = Environment("ANNUARIO_PRINTER_ENCODING");
  if (!console::ParsePrinterEncoding(encoding_name, encoding)) {
    host::Tell(
        "annuario: ANNUARIO_PRINTER_ENCODING=%s sconosciuta (valori ammessi: utf-8, "
        "cp437)\n",
        console::Printable(encoding_name).c_str());
    return 2;
  }
#ifdef _WIN32
  if (!terminal::WindowsConsole::Available()) {
    host::Tell(
        "annuario: l'ingresso e l'uscita standard devono essere la console "
        "(almeno 80x25 caratteri)\n");
    return 2;
  }
  const console::ProgramEnd end =
      program::RunToEnd([encoding] { RunOnConsole(encoding); }).value_or(console::ProgramEnd{});
#else
  if (!terminal::Terminal::Available()) {
    host::Tell(
        "annuario: l'ingresso e l'uscita standard devono essere un terminale "
        "(almeno 80x25 caratteri)\n");
    return 2;
  }
  if (const std::string why = terminal::Terminal::Unusable(); !why.empty()) {
    host::Tell("%s\n", why.c_str());
    return 2;
  }

  const console::ProgramEnd end =
      program::RunToEnd([encoding] { RunOnTerminal(encoding); }).value_or(console::ProgramEnd{});
#endif
  if (!end.note.empty()) host::Tell("%s\n", end.note.c_str());
  return end.status;
}

// Runs `Main`: a failure that reaches here has unwound everything, the terminal is given back.
int Guarded(int argc, char** argv) {
  try {
    return Main(argc, argv);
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

#ifdef _WIN32
int wmain(int argc, wchar_t** wide_argv) {
  host::UseUtf8StandardStreams();
  std::vector<std::string> arguments = host::Utf8Arguments(argc, wide_argv);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int status = Guarded(argc, argv.data());
  // A message that ended the program stays in a console window of its own until a key.
  if (status != 0) terminal::KeepMessageOnScreen();
  return status;
}
#else
int main(int argc, char** argv) { return Guarded(argc, argv); }
#endif
