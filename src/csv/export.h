// `annuario --esporta`: a table of the yearbook as CSV on standard output, or every table into a
// folder, without a terminal. In the form of the pages a table's CSV is its heading as the
// first row, then one row per line that holds cells (rule lines left out) and, where a full
// table goes from its five value columns to its eight, an empty row; then the fields of its
// table text file, one per row; every table goes into NOME.csv, with the index indice.csv. In
// the long form (csv/long.h) every table goes into annuario.csv, with its datapackage.json.
// UTF-8 with a byte-order mark and ";" between fields, or "," without the mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/files.h"
#include "csv/tables.h"
#include "host/output.h"
#include "options/options.h"

namespace csv {

// Where the export writes, from the host layer.
using host::MakeFolder;
using host::Output;
using host::PendingFile;
using host::StandardErrorIsTerminal;
using host::StandardOutputIsTerminal;
using host::StandardOutput;
using host::WriteFailure;
using host::WriteStandardError;

// The forms of the export (`--formato`): the rows of the pages, one file per table; the long
// form, one row per figure; or the workbook, one sheet per table (xlsx/workbook.h).
using options::Format;

// Runs the export that `options` ask for in the current directory (the yearbook's folder),
// reading the files of `system`, and gives the exit status: 0 when every table went out, 2
// otherwise, with the reasons on standard error. `folder_path` is the folder of "--esporta
// tutto" made absolute from where the program started.
int Export(const options::Options& options, const std::string& folder_path,
           console::FileSystem& system);

// A numbered error of one of the files of a table, with the name of that file and whether it
// came as the file was opened (it may be missing because this is no yearbook's folder); or,
// where no number tells it, the problem in words.
struct TableFailure {
  int number;
  std::string file;
  bool opening = false;
  std::string words = {};
};

// Opens the two files of `table` as files #1 and #5; throws `TableFailure` when one cannot be.
void OpenTable(console::Files& files, const TableId& table);

// Writes the CSV of `table`, whose files `OpenTable` opened, in `form`, to `out`: line by line,
// through a buffer of a fixed size, then closes the files. Errors of the files go up as
// `TableFailure`; of `out` as `WriteFailure`. An empty table data file, or one shorter than its
// layout needs, fails too, and nothing of it is written.
void WriteOpenTable(console::Files& files, const TableId& table, Form form, char separator,
                    Output& out);

}  // namespace csv
