// `annuario --esporta ... --formato xlsx`: the workbook of one table on standard output, or
// the workbook of every table, annuario.xlsx, in a folder. The workbook is written in a
// scratch folder of the program's own (host::ScratchFolder) and only then copied to standard
// output or renamed into place, so that no part of it stands under its final name.
#pragma once

#include <string>

#include "console/devices.h"

namespace xlsx {

// The name of the workbook of every table in its folder.
inline constexpr const char* kWorkbookName = "annuario.xlsx";

// Writes the workbook of the table `name` to standard output, which must not be a terminal,
// reading the files of `system` in the current directory (the yearbook's folder); the exit
// status: 0 when it went out, 2 otherwise, with the reason on standard error.
int ExportTable(const std::string& name, console::FileSystem& system);

// Writes the workbook of every table into `folder` (as typed; `path` the same, absolute),
// which it makes when it is missing, with the progress line and the summary of the CSV
// export; the exit status as `ExportTable`'s, 2 when any table did not go into the workbook.
int ExportEveryTable(const std::string& folder, const std::string& path,
                     console::FileSystem& system);

}  // namespace xlsx
