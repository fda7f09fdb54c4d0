// Entry point: the command line, the terminal check, and the services the program runs on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "console/printer_system.h"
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
    "  ANNUARIO_PRINTER    dove stampare: un dispositivo o un file, oppure |COMANDO che\n"
    "                      riceve ogni stampa sul suo ingresso (/bin/sh -c), per esempio\n"
    "                      '|lp' o '|lp -d ufficio': un lavoro di stampa per stampa.\n"
    "                      Se manca: /dev/lp0 se c'e', altrimenti lp se e' nel PATH,\n"
    "                      altrimenti /dev/lp0\n"
    "  ANNUARIO_PRINTER_ENCODING\n"
    "                      utf-8 o cp437: cio' che riceve la stampante (predefinito utf-8\n"
    "                      per i comandi, cp437 per dispositivi e file)\n"
    "\n"
    "Esempi:\n"
    "  ANNUARIO_PRINTER='|lp -d ufficio' annuario           una coda del servizio di stampa\n"
    "  ANNUARIO_PRINTER='|lp -d PDF' annuario               una coda che stampa in PDF\n"
    "  ANNUARIO_PRINTER=stampa.txt ANNUARIO_PRINTER_ENCODING=utf-8 annuario\n"
    "                                                       un file da leggere in UTF-8\n"
    "\n"
    "Esce con 0 alla fine normale, 1 dopo un errore fatale, 2 senza terminale o con\n"
    "ANNUARIO_PRINTER_ENCODING sconosciuta.\n";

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
  // Read now, so that a wrong value is told before the terminal is touched; the printer itself
  // is chosen when the first printout begins.
  std::optional<console::PrinterEncoding> encoding;
  const char* encoding_name = std::getenv("ANNUARIO_PRINTER_ENCODING");
  if (!console::ParsePrinterEncoding(encoding_name, encoding)) {
    std::fprintf(stderr,
                 "annuario: ANNUARIO_PRINTER_ENCODING=%s sconosciuta (valori ammessi: utf-8, "
                 "cp437)\n",
                 encoding_name);
    return 2;
  }
  if (!terminal::Terminal::Available()) {
    std::fputs(
        "annuario: l'ingresso e l'uscita standard devono essere un terminale "
        "(almeno 80x25 caratteri)\n",
        stderr);
    return 2;
  }

  terminal::Terminal tty;
  program::Services services(tty, tty, tty,
                             [encoding] { return console::OpenSystemPrinter(encoding); });
  tty.Attach(services.con);
  frame::Run(services.program);
}
