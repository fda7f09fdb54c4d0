// Entry point: the command line, the terminal check, and the services the program runs on.
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/printer_file.h"
#include "frame/run.h"
#include "program/services.h"
#include "terminal/terminal.h"

namespace {

constexpr const char* kHelp =
    "Uso: annuario [--help] [--version]\n"
    "\n"
    "Consultazione e stampa delle tabelle dell'ANNUARIO 2006 (a.s. 05/06):\n"
    "dati nazionali, per circoscrizione, per regione pastorale e per diocesi.\n"
    "Serve un terminale di almeno 80x25 caratteri.\n"
    "\n"
    "File letti dalla cartella corrente (testo in code page 437, righe chiuse da CR LF):\n"
    "  ANAG06              anagrafe delle 226 diocesi (tre numeri per diocesi)\n"
    "  N061 ... N064       tabelle nazionale e delle circoscrizioni, con NT061 ... NT064\n"
    "  R061 ... R0616      tabelle delle regioni pastorali, con RT061 ... RT0616\n"
    "  D061 ... D06226     tabelle delle diocesi, con DT061 ... DT06226\n"
    "\n"
    "Ambiente:\n"
    "  ANNUARIO_PRINTER    stampante o file su cui stampare (predefinito /dev/lp0)\n"
    "\n"
    "Esce con 0 alla fine normale, 1 dopo un errore fatale, 2 senza terminale.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("annuario %s\n", ANNUARIO_VERSION);
      return 0;
    }
  }
  if (!terminal::Terminal::Available()) {
    std::fputs(
        "annuario: l'ingresso e l'uscita standard devono essere un terminale "
        "(almeno 80x25 caratteri)\n",
        stderr);
    return 2;
  }

  terminal::Terminal tty;
  program::Services services(tty, tty, tty, console::OpenSystemPrinter);
  tty.Attach(services.con);
  frame::Run(services.program);
}
