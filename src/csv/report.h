// What an export tells on standard error, whatever form it writes: a line of its own, the
// problem of a yearbook's file, a diocese without a table, the tables' progress line and the
// closing summary; and the reading of a table's two files, whose numbered errors go on as a
// failure of the file that raised them.
#pragma once

#include <array>
#include <string>

#include "console/files.h"
#include "console/trap.h"
#include "csv/tables.h"

namespace csv {

// A numbered error of one of the files of a table, with the name of that file.
struct TableFailure {
  int number;
  std::string file;
};

// Runs `step`; a numbered error that it raises goes on as a failure of `file`.
template <class Step>
void Reading(const std::string& file, Step&& step) {
  try {
    step();
  } catch (const console::TrapError& error) {
    throw TableFailure{error.number, file};
  }
}

// Opens the two files of `table` as files #1 and #5; throws `TableFailure`.
void OpenTable(console::Files& files, const TableId& table);

// Tells "annuario: `line`" on standard error.
void Tell(const std::string& line);

// What went wrong with `file` of the yearbook, in words, with the folder it was looked for in.
std::string FileProblem(int number, const std::string& file);

// Reads the diocese register into `status`; false, with the reason told, when it cannot
// (`what`: what could then not be exported).
bool ReadStatus(console::Files& files, std::array<float, 227>& status, const std::string& what);

// Why diocese `code` has no table, as the no-data screen says it, and its name.
std::string NoTable(int code);

// Why `name` names no table, with the names that do.
std::string NoSuchTable(const std::string& name);

// The summary of an export of every table into `folder`: `done` of `total` written.
std::string Summary(int done, int total, const std::string& folder);

// The progress line on standard error, when it is a terminal: rewritten in place after each
// table, taken away before any other line and at the end.
class Progress {
 public:
  explicit Progress(int total);
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(int done);

  // Tells `line` on a line of its own.
  void Tell(const std::string& line);

 private:
  void Clear();

  int total_;
  bool shown_;
  std::size_t width_ = 0;
};

}  // namespace csv
