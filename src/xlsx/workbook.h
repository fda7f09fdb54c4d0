// The yearbook as one spreadsheet workbook (.xlsx), written with libxlsxwriter. Every value is
// a number or a text, never a formula. A workbook of the whole yearbook begins with the sheet
// "Indice", one row per table with a link to the table's sheet, and ends with "Confronti", one
// row per scope with the figures of its table's total row, and a bar chart of the last of them
// by region. A table's sheet is named by its table data file (N061, R068, D06106): its heading,
// then each block under one header row (the block's header words joined), its row labels in
// the first column (and the indented sub-rows' labels in the second), figures as numbers and
// "-" as the text "-", then the table text's lines as notes. The workbook is written row by row
// (the library's constant-memory mode), into temporary files of a folder that the caller
// gives, so that its memory does not grow with the yearbook.
#pragma once

#include <memory>
#include <string>

#include "model/scope.h"
#include "model/table.h"

namespace xlsx {

// A workbook that could not be made or written, with the reason in words (Italian).
struct WorkbookFailure {
  std::string reason;
};

class Workbook {
 public:
  // Whether this build writes workbooks (it is built without them where libxlsxwriter is
  // missing).
  static bool Available();

  // Starts the workbook that `Close` writes to the file `path`, with its temporary files in the
  // folder `temporaries`; `whole` for the whole yearbook's (with "Indice" and "Confronti").
  // Paths are those the C runtime's narrow calls take. Throws `WorkbookFailure`.
  Workbook(const std::string& path, const std::string& temporaries, bool whole);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Adds the sheet of `table`, of the scope `id`, and its rows in "Indice" and "Confronti".
  void Add(const model::TableId& id, const model::Table& table);

  // Writes the workbook's file; throws `WorkbookFailure`.
  void Close();

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace xlsx
