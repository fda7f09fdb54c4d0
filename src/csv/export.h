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
using host::CurrentFolder;
using host::FailureReason;
using host::MakeFolder;
using host::Output;
using host::PendingFile;
using host::StandardErrorIsTerminal;
using host::StandardOutputIsTerminal;
using host::StandardOutput;
using host::WriteFailure;
using host::WriteStandardError;

// The forms of the export: the rows of the pages, one file per table; or the long form, one row
// per figure.
enum class Format { kTables, kLong, kHtml };

// What the command line asked for.
struct Request {
  std::optional<std::string> name;    // NOME, or "tutto"
  std::optional<std::string> folder;  // CARTELLA of "tutto", as typed
  std::string folder_path;            // the same, absolute from where the program started
  std::optional<char> separator;      // from --separatore
  Format format = Format::kTables;    // from --formato
  bool format_given = false;

  // Whether any export option was given.
  bool Given() const { return name || separator || format_given; }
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

// Writes the CSV of the table whose table data file is open as file #1 and whose table text
// file is open as file #5, both at their start, in `form`, to `out`: line by line, through a
// buffer of a fixed size. Errors of the files go up as numbered errors; of `out` as
// `WriteFailure`.
void WriteTable(console::Files& files, Form form, char separator, Output& out);

}  // namespace csv
