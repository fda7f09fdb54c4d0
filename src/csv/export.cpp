// The export: one table to standard output or every table into a folder, and the rows of a
// table read line by line from its two files.
#include "csv/export.h"

#include <array>
#include <vector>

#include "console/cp437.h"
#include "console/messages.h"
#include "console/trap.h"
#include "csv/cells.h"
#include "program/program.h"
#include "program/table_columns.h"
#include "scopes/names.h"
#include "scopes/register.h"
#include "scopes/scopes.h"

namespace csv {

namespace {

using program::kRegisterFile;
using program::kTableFile;
using program::kTextFile;

// The line from which a full table has eight value columns.
constexpr std::size_t kNarrowFrom = program::kNarrowFromLine;
// The bytes gathered before they are written.
constexpr std::size_t kFlushAt = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Rows gathered in a buffer of a fixed size and written to an output as it fills.
class Rows {
 public:
  Rows(Output& out, char separator) : out_(out), separator_(separator) {
    buffer_.reserve(kFlushAt + 4096);
    if (separator == ';') buffer_ += kByteOrderMark;
  }

  void Add(std::span<const std::string_view> cells, bool figures) {
    AppendRow(buffer_, cells, separator_, figures);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void AddEmpty() { Add({}, false); }

  void Flush() {
    out_.Write(buffer_);
    buffer_.clear();
  }

 private:
  Output& out_;
  char separator_;
  std::string buffer_;
};

// The rows of the table data file (file #1), to its end.
void AddDataRows(console::Files& files, Form form, Rows& rows) {
  std::string line;
  std::vector<std::string_view> cells;
  for (std::size_t number = 1; !files.FileAtEnd(kTableFile); ++number) {
    files.FileReadLine(kTableFile, line);
    if (form == Form::kFull && number == kNarrowFrom) rows.AddEmpty();
    if (!HoldsCells(line)) continue;
    if (number == 1) {
      const std::string_view heading = TrimBlanks(line);
      rows.Add({&heading, 1}, false);
      continue;
    }
    std::span<const int> junctions;
    if (form == Form::kFull && number < kNarrowFrom) junctions = kWideJunctions;
    if (form == Form::kFull && number >= kNarrowFrom) junctions = kNarrowJunctions;
    SplitCells(line, junctions, cells);
    rows.Add(cells, true);
  }
}

// The fields of the table text file (file #5), one per row, to the last one.
void AddTextRows(console::Files& files, Rows& rows) {
  while (!files.FileAtEndOfFields(kTextFile)) {
    const std::string field = files.FileReadString(kTextFile);
    const std::string_view text = TrimBlanks(field);
    rows.Add({&text, 1}, false);
  }
}

// Runs `step`; a numbered error that it raises goes on as a failure of `file`.
template <class Step>
void Reading(const std::string& file, Step&& step) {
  try {
    step();
  } catch (const console::TrapError& error) {
    throw TableFailure{error.number, file};
  }
}

}  // namespace

void OpenTable(console::Files& files, const TableId& table) {
  files.FileCloseAll();
  const std::string data = DataFileName(table);
  const std::string text = TextFileName(table);
  try {
    Reading(data, [&] { files.FileOpenInput(kTableFile, data); });
    Reading(text, [&] { files.FileOpenInput(kTextFile, text); });
  } catch (TableFailure& failure) {
    failure.opening = true;
    throw;
  }
}

void WriteOpenTable(console::Files& files, const TableId& table, Form form, char separator,
                    Output& out) {
  Rows rows(out, separator);
  Reading(DataFileName(table), [&] { AddDataRows(files, form, rows); });
  Reading(TextFileName(table), [&] { AddTextRows(files, rows); });
  rows.Flush();
  files.FileCloseAll();
}

namespace {

void Tell(const std::string& line) { WriteStandardError("annuario: " + line + "\n"); }

// What went wrong with `file` of the yearbook, in words, with the folder it was looked for in.
std::string FileProblem(const console::Files& files, int number, const std::string& file) {
  const std::string where = " nella cartella " + files.Folder();
  switch (number) {
    case console::kFileNotFound:
      return "manca il file " + file + where;
    case console::kInputPastEnd:
      return "il file " + file + where + " finisce prima del previsto";
    case console::kPathAccessError:
      return "non si riesce ad aprire il file " + file + where;
    default:
      return "non si riesce a leggere il file " + file + where + " (errore " +
             std::to_string(number) + ")";
  }
}

// `problem` with the hint for a file that was not found, when it may be in another folder.
std::string Hinted(const std::string& problem, bool not_found) {
  return not_found ? problem + "; " + std::string(scopes::kOtherFolderHint) : problem;
}

// Reads the diocese register into `status`; false, with the reason told, when it cannot.
bool ReadStatus(console::Files& files, std::array<float, scopes::kDiocesi + 1>& status,
                const std::string& what) {
  try {
    scopes::ReadRegister(files, status);
  } catch (const console::TrapError& error) {
    // A register that is open was found and is too short; one that is not, was not found.
    Tell("impossibile esportare " + what + ": " +
         Hinted(FileProblem(files, error.number, "ANAG06 (l'anagrafe delle diocesi)"),
                !files.IsOpen(kRegisterFile)));
    return false;
  }
  files.FileClose(kRegisterFile);
  return true;
}

// Why diocese `code` has no table, as the no-data screen says it, and its name.
std::string NoTable(int code) {
  return "la diocesi " + std::to_string(code) + " (" +
         console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(code)) +
         ") non ha una tabella: " + std::string(TrimBlanks(scopes::NoDataMessage(code)));
}

int ExportOne(const std::string& name, char separator, console::FileSystem& system) {
  const std::optional<TableId> table = ParseTableName(name);
  if (!table) {
    Tell("--esporta: nessuna tabella si chiama \"" + console::Printable(name) +
         "\"; si esportano N061 ... N064, R061 ... R0616, D061 ... D06226, nazionale, nord, "
         "centro, sud, regione:1 ... regione:16, diocesi:1 ... diocesi:226, oppure tutto "
         "CARTELLA");
    return 2;
  }
  const std::string what = "la tabella " + DataFileName(*table);
  console::Files files(system);
  std::array<float, scopes::kDiocesi + 1> status{};
  if (table->scope == Scope::kDiocese && !ReadStatus(files, status, what)) return 2;
  const std::optional<Form> form = FormOf(*table, status);
  if (!form) {
    Tell(NoTable(table->code));
    return 2;
  }
  StandardOutput out;
  try {
    OpenTable(files, *table);
    WriteOpenTable(files, *table, *form, separator, out);
  } catch (const TableFailure& failure) {
    Tell("impossibile esportare " + what + ": " +
         Hinted(FileProblem(files, failure.number, failure.file), failure.opening));
    return 2;
  } catch (const WriteFailure& failure) {
    Tell("impossibile scrivere " + what +
         " sull'uscita standard: " + console::SystemErrorText(failure.error));
    return 2;
  }
  return 0;
}

// The progress line on standard error, when it is a terminal: rewritten in place after each
// table, taken away before any other line and at the end.
class Progress {
 public:
  explicit Progress(int total) : total_(total), shown_(StandardErrorIsTerminal()) {}
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(int done) {
    if (!shown_) return;
    const std::string text =
        "esportate " + std::to_string(done) + " tabelle di " + std::to_string(total_);
    WriteStandardError("\r" + text + "\u2026");
    width_ = text.size() + 1;
  }

  // Tells `line` on a line of its own.
  void Tell(const std::string& line) {
    Clear();
    csv::Tell(line);
  }

 private:
  void Clear() {
    if (width_ == 0) return;
    WriteStandardError("\r" + std::string(width_, ' ') + "\r");
    width_ = 0;
  }

  int total_;
  bool shown_;
  std::size_t width_ = 0;
};

int ExportAll(const std::string& folder, const std::string& path, char separator,
              console::FileSystem& system) {
  const std::string what = "le tabelle";
  // The register first: outside a yearbook's folder nothing is made.
  console::Files files(system);
  std::array<float, scopes::kDiocesi + 1> status{};
  if (!ReadStatus(files, status, what)) return 2;
  try {
    MakeFolder(path);
  } catch (const WriteFailure& failure) {
    Tell("impossibile scrivere nella cartella " + console::Printable(folder) + ": " +
         console::SystemErrorText(failure.error));
    return 2;
  }
  std::vector<std::pair<TableId, Form>> tables;
  for (const TableId& table : EveryScope()) {
    if (const std::optional<Form> form = FormOf(table, status)) tables.emplace_back(table, *form);
  }
  const int total = static_cast<int>(tables.size());
  int done = 0;
  int failed = 0;
  bool stopped = false;
  {
    Progress progress(total);
    progress.Show(0);
    for (const auto& [table, form] : tables) {
      const std::string name = DataFileName(table);
      try {
        OpenTable(files, table);
        PendingFile out(path, name + ".csv");
        WriteOpenTable(files, table, form, separator, out);
        out.Commit();
        ++done;
      } catch (const TableFailure& failure) {
        ++failed;
        progress.Tell("tabella " + name +
                      " non esportata: " + FileProblem(files, failure.number, failure.file));
      } catch (const WriteFailure& failure) {
        // The folder can take no more: the rest would fail the same way.
        progress.Tell("impossibile scrivere nella cartella " + console::Printable(folder) + ": " +
                      console::SystemErrorText(failure.error));
        stopped = true;
        break;
      }
      progress.Show(done);
    }
  }
  files.FileCloseAll();
  std::string summary = "esportate " + std::to_string(done) + " tabelle di " +
                        std::to_string(total) + " nella cartella " + console::Printable(folder);
  if (done < total) summary += "; " + std::to_string(total - done) + " non esportate";
  try {
    StandardOutput().Write(summary + "\n");
  } catch (const WriteFailure&) {
    // The files are written; only the summary is lost.
  }
  return failed == 0 && !stopped ? 0 : 2;
}

}  // namespace

int Export(const options::Options& options, const std::string& folder_path,
           console::FileSystem& system) {
  if (options.ExportsEveryTable())
    return ExportAll(options.export_folder, folder_path, options.separator, system);
  return ExportOne(options.table, options.separator, system);
}

}  // namespace csv
