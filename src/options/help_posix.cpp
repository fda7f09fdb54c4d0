// The help's lines of the POSIX systems: the printer is a device, a file or a command of
// /bin/sh.
#include "options/options.h"

namespace options {

// Gives the part of the help that tells how to choose a printer on a POSIX system, with examples
// for its shell. HelpText puts it between the list of files and the exit codes, so it ends with a
// blank line of its own. The Windows help defines the same function, so a program can link only
// one of the two.
std::string_view SystemHelp() {
  // The pieces form one literal, which lives as long as the program, so the returned view stays
  // valid. The quotes in '|lp -d ufficio' belong to the example: without them the shell would take
  // the bar as a pipe.
  return "Ambiente:\n"
         "  ANNUARIO_PRINTER    dove stampare: un dispositivo o un file, oppure |COMANDO\n"
         "                      che riceve ogni stampa sul suo ingresso (/bin/sh -c), per\n"
         "                      esempio '|lp' o '|lp -d ufficio': un lavoro di stampa per\n"
         "                      stampa. Se manca: /dev/lp0 se c'è, altrimenti lp se è nel\n"
         "                      PATH, altrimenti /dev/lp0\n"
         "  ANNUARIO_PRINTER_ENCODING\n"
         "                      utf-8 o cp437: ciò che riceve la stampante (predefinito\n"
         "                      utf-8 per i comandi, cp437 per dispositivi e file)\n"
         "\n"
         "Esempi:\n"
         "  una coda del servizio di stampa, e una che stampa in PDF:\n"
         "    ANNUARIO_PRINTER='|lp -d ufficio' annuario\n"
         "    ANNUARIO_PRINTER='|lp -d PDF' annuario\n"
         "  un file da leggere in UTF-8:\n"
         "    ANNUARIO_PRINTER=stampa.txt ANNUARIO_PRINTER_ENCODING=utf-8 annuario\n"
         "  la tabella di una diocesi:\n"
         "    annuario --esporta diocesi:42 > napoli.csv\n"
         "  ogni tabella in ./tabelle:\n"
         "    annuario --dati /media/annuario --esporta tutto tabelle\n"
         "  ogni cifra, una per riga, in ./dati/annuario.csv:\n"
         "    annuario --dati /media/annuario --esporta tutto dati --formato lungo\n"
         "  l'annuario come sito web da aprire nel browser, in ./sito/index.html:\n"
         "    annuario --dati /media/annuario --esporta tutto sito --formato html\n"
         "  ogni tabella in una cartella di lavoro, ./fogli/annuario.xlsx, e una sola:\n"
         "    annuario --esporta tutto fogli --formato xlsx\n"
         "    annuario --esporta diocesi:42 --formato xlsx > napoli.xlsx\n"
         "\n";
}

}  // namespace options
