// The command line, read once, whole, into one value before anything runs: what the program is
// asked to do and with which yearbook. A word that is no option, an option without its value
// or with a wrong one, and options that do not go together are refused with one line in
// Italian that names the word and points to `annuario --help`.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace options {

// What the program does.
enum class Action {
  kRun,          // the program on the terminal
  kHelp,         // --help, -h
  kVersion,      // --version, -V
  kListDiocesi,  // --diocesi [PAROLE]
  kExport,       // --esporta NOME | --esporta tutto CARTELLA
};

// The forms of the export that --formato names.
enum class Format {
  kTables,    // the CSV of the printed page, one file per table
  kLong,      // one row per figure, every table in one file with its Data Package
  kHtml,      // the yearbook as a static web site, or one table's page
  kWorkbook,  // the spreadsheet workbook (.xlsx), one sheet per table
};

struct FormatName {
  std::string_view name;
  Format format;
  std::string_view help;  // what `--help` says of it after its name, on one line
};

// Every format by its name, the default first: a new format is one more line here.
inline constexpr FormatName kFormats[] = {
    {"tabelle", Format::kTables, "le righe delle tabelle come sulla pagina"},
    {"lungo", Format::kLong, "una riga per cifra, con il suo Data Package"},
    {"html", Format::kHtml, "un sito web: indice, tabelle e confronti"},
    {"xlsx", Format::kWorkbook, "un foglio per tabella (con tutto: annuario.xlsx)"},
};

// The value of "--esporta tutto" that exports every table.
inline constexpr std::string_view kEveryTable = "tutto";

struct Options {
  Action action = Action::kRun;
  // The yearbook's folder: --dati, or the lone argument that names a folder.
  std::optional<std::string> folder;
  // The words of --diocesi, as typed: none lists every diocese.
  std::vector<std::string> diocesi;
  // The table of --esporta, or "tutto" (in any case), and the folder that "tutto" writes into.
  std::string table;
  std::string export_folder;
  char separator = ';';
  Format format = kFormats[0].format;

  // Whether --esporta asked for every table.
  bool ExportsEveryTable() const;
};

// Whether `path` names a folder, asked only of a lone argument that is no option.
using IsFolder = std::function<bool(const std::string& path)>;

// What the command line says: the options, or the line that refuses it (empty when accepted).
struct Parsed {
  Options options;
  std::string error;
};

// Reads the arguments after the program's name.
Parsed Parse(std::span<const std::string> arguments, const IsFolder& is_folder);

// The text of `annuario --help`: the common part and this system's own lines (`SystemHelp`).
std::string HelpText();

// The help's lines of this system: the environment variables of the printer and the examples.
std::string_view SystemHelp();

}  // namespace options
