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
#include "options/options.h"

namespace csv {

// Where the export writes, from the host layer.
using host::CurrentFolder;
using host::FailureReason;
using host::MakeFolder;
using host::Output;
using host::PendingFile;
using host::StandardErrorIsTerminal;
using host::StandardOutput;
using host::WriteFailure;
using host::WriteStandardError;

// Runs the export that `options` ask for in the current directory (the yearbook's folder),
// reading the files of `system`, and gives the exit status: 0 when every table went out, 2
// otherwise, with the reasons on standard error. `folder_path` is the folder of "--esporta
// tutto" made absolute from where the program started.
int Export(const options::Options& options, const std::string& folder_path,
           console::FileSystem& system);

// Writes the CSV of the table whose table data file is open as file #1 and whose table text
// file is open as file #5, both at their start, in `form`, to `out`: line by line, through a
// buffer of a fixed size. Errors of the files go up as numbered errors; of `out` as
// `WriteFailure`.
void WriteTable(console::Files& files, Form form, char separator, Output& out);

}  // namespace csv
