// The help's lines of Windows: the printer is a printer of Windows, a file, a port or a
// command of cmd.exe.
#include "options/options.h"

namespace options {

// Gives the part of the help that tells how to choose a printer on Windows, with examples for
// cmd.exe. It stands in for the POSIX function of the same name and keeps the same shape: the
// environment first, then the examples, then a blank line before the exit codes that HelpText
// appends.
std::string_view SystemHelp() {
  // Every backslash to be shown is written twice: a single one in ".\\tabelle" would print a tab.
  // Lines with paths therefore look wider here than on the screen. The "set" examples have no
  // quotes because cmd.exe would keep them as part of the value.
  return "Ambiente:\n"
         "  ANNUARIO_PRINTER    dove stampare: @NOME una stampante di Windows, un file o\n"
         "                      una porta (LPT1, \\\\server\\stampante,\n"
         "                      C:\\stampe\\annuario.prn), oppure |COMANDO che riceve ogni\n"
         "                      stampa sul suo ingresso (cmd.exe /c). Se manca:\n"
         "                      la stampante predefinita di Windows\n"
         "  ANNUARIO_PRINTER_ENCODING\n"
         "                      utf-8 o cp437: ciò che riceve un file, una porta o un\n"
         "                      comando (predefinito utf-8 per i comandi, cp437 per porte\n"
         "                      e file)\n"
         "\n"
         "Esempi:\n"
         "  una stampante di Windows:\n"
         "    set ANNUARIO_PRINTER=@Stampante ufficio\n"
         "  un file:\n"
         "    set ANNUARIO_PRINTER=C:\\stampe\\annuario.prn\n"
         "  la tabella di una diocesi:\n"
         "    annuario --esporta diocesi:42 > napoli.csv\n"
         "  ogni tabella in .\\tabelle:\n"
         "    annuario --dati D:\\annuario --esporta tutto tabelle\n"
         "  ogni cifra, una per riga, in .\\dati\\annuario.csv:\n"
         "    annuario --dati D:\\annuario --esporta tutto dati --formato lungo\n"
         "  l'annuario come sito web da aprire nel browser, in .\\sito\\index.html:\n"
         "    annuario --dati D:\\annuario --esporta tutto sito --formato html\n"
         "  ogni tabella in una cartella di lavoro, .\\fogli\\annuario.xlsx, e una sola:\n"
         "    annuario --esporta tutto fogli --formato xlsx\n"
         "    annuario --esporta diocesi:42 --formato xlsx > napoli.xlsx\n"
         "  l'annuario di una cartella (anche trascinata sul programma):\n"
         "    annuario D:\\annuario\n"
         "\n";
}

}  // namespace options
