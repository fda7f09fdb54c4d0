// `annuario --esporta`: a table of the yearbook as CSV on standard output, or every table as
// NOME.csv files in a folder, without a terminal. A table's CSV is its heading as the first
// row, then one row per line that holds cells (rule lines left out) and, where a full table
// goes from its five value columns to its eight, an empty row; then the fields of its table
// text file, one per row. UTF-8 with a byte-order mark and ";" between fields, or "," without
// the mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/files.h"
#include "csv/tables.h"
#include "host/output.h"

namespace csv {

// Where the export writes, from the host layer.
using host::AbsolutePath;
using host::MakeFolder;
using host::Output;
using host::PendingFile;
using host::StandardErrorIsTerminal;
using host::StandardOutput;
using host::WriteFailure;
using host::WriteStandardError;

// What the command line asked for.
struct Request {
  std::optional<std::string> name;    // NOME, or "tutto"
  std::optional<std::string> folder;  // CARTELLA of "tutto", as typed
  std::string folder_path;            // the same, absolute from where the program started
  std::optional<char> separator;      // from --separatore

  // Whether any export option was given.
  bool Given() const { return name || separator; }
};

// Whether `arg` is an option of the export (--esporta, --separatore, with "=" or without).
bool IsExportOption(std::string_view arg);

// Takes the export option at argv[i] and its values into `request`, moving `i` past them.
// False, with the reason on standard error, when it is incomplete or wrong.
bool TakeExportOption(int argc, char** argv, int& i, Request& request);

// Runs the export of `request` in the current directory (the yearbook's folder), reading the
// files of `system`, and gives the exit status: 0 when every table went out, 2 otherwise, with
// the reasons on standard error.
int Export(const Request& request, console::FileSystem& system);

// A numbered error of one of the files of a table, with the name of that file.
struct TableFailure {
  int number;
  std::string file;
};

// Opens the two files of `table` as files #1 and #5; throws `TableFailure` when one cannot be.
void OpenTable(console::Files& files, const TableId& table);

// Writes the CSV of `table`, whose files `OpenTable` opened, in `form`, to `out`: line by line,
// through a buffer of a fixed size, then closes the files. Errors of the files go up as
// `TableFailure`; of `out` as `WriteFailure`.
void WriteOpenTable(console::Files& files, const TableId& table, Form form, char separator,
                    Output& out);

}  // namespace csv
