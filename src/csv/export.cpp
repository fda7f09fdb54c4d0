// The export: one table to standard output or every table into a folder, the rows of a table
// read line by line from its two files in the form of the pages, or the table read whole into
// the model for the long form and the workbook.
#include "csv/export.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "console/cp437.h"
#include "console/messages.h"
#include "console/trap.h"
#include "csv/cells.h"
#include "csv/long.h"
#include "host/scratch.h"
#include "model/table.h"
#include "program/program.h"
#include "scopes/names.h"
#include "scopes/register.h"
#include "scopes/scopes.h"
#include "web/site.h"
#include "xlsx/workbook.h"

namespace csv {

namespace {

using program::kRegisterFile;
using program::kTableFile;
using program::kTextFile;

using model::kNarrowFrom;
// The bytes gathered before they are written.
constexpr std::size_t kFlushAt = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kIndexName = "indice.csv";
constexpr std::string_view kWorkbookName = "annuario.xlsx";
constexpr std::string_view kNoWorkbooks =
    "--formato xlsx non è disponibile: questo annuario è stato costruito senza libxlsxwriter";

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
  // The buffer itself, for rows made elsewhere; `Filled` after them.
  std::string& Buffer() { return buffer_; }
  void Filled() {
    if (buffer_.size() >= kFlushAt) Flush();
  }

  // While held, nothing is written: what is gathered waits for `Hold(false)` or goes with the
  // object.
  void Hold(bool held) { held_ = held; }

  void Flush() {
    if (held_) return;
    out_.Write(buffer_);
    buffer_.clear();
  }

 private:
  Output& out_;
  char separator_;
  std::string buffer_;
  bool held_ = false;
};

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

// The problem of `failure`; with the hint for a file that was not found when `hinted`.
std::string Problem(const console::Files& files, const TableFailure& failure, bool hinted) {
  if (!failure.words.empty()) return failure.words;
  const std::string problem = FileProblem(files, failure.number, failure.file);
  return hinted ? Hinted(problem, failure.opening) : problem;
}

// Why a write failed, in words.
std::string Reason(const WriteFailure& failure) {
  return failure.words.empty() ? console::SystemErrorText(failure.error)
                               : std::string(failure.words);
}

// A table data file `file` of `lines` lines, when its layout needs `needed`: nothing when it
// has them; otherwise the failure of an empty or a short file.
std::optional<TableFailure> Incomplete(const console::Files& files, const std::string& file,
                                       std::size_t lines, std::size_t needed) {
  if (lines >= needed) return std::nullopt;
  if (lines == 0)
    return TableFailure{console::kInputPastEnd, file, false,
                        "il file " + file + " nella cartella " + files.Folder() + " è vuoto"};
  return TableFailure{console::kInputPastEnd, file};
}

// The rows of the table data file (file #1), to its end; the number of its lines. Nothing is
// written before the `needed` lines of its layout are read.
std::size_t AddDataRows(console::Files& files, Form form, Rows& rows, std::size_t needed) {
  std::string line;
  std::vector<std::string_view> cells;
  rows.Hold(needed > 0);
  std::size_t number = 1;
  for (; !files.FileAtEnd(kTableFile); ++number) {
    files.FileReadLine(kTableFile, line);
    if (number == needed) rows.Hold(false);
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
  return number - 1;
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
  const std::string data = DataFileName(table);
  std::size_t lines = 0;
  Reading(data, [&] { lines = AddDataRows(files, form, rows, model::LinesNeeded(table, form)); });
  if (const std::optional<TableFailure> failure =
          Incomplete(files, data, lines, model::LinesNeeded(table, form)))
    throw *failure;
  Reading(TextFileName(table), [&] { AddTextRows(files, rows); });
  rows.Flush();
  files.FileCloseAll();
}

namespace {

// Reads the table whose files `OpenTable` opened into the model; an empty table data file, or
// one shorter than its layout needs, fails.
model::Table ReadOpenTable(console::Files& files, const TableId& table, Form form) {
  std::vector<std::string> data, text;
  Reading(DataFileName(table), [&] { data = model::ReadAllLines(files, kTableFile); });
  if (const std::optional<TableFailure> failure =
          Incomplete(files, DataFileName(table), data.size(), model::LinesNeeded(table, form)))
    throw *failure;
  Reading(TextFileName(table), [&] { text = model::ReadAllLines(files, kTextFile); });
  files.FileCloseAll();
  return model::MakeTable(data, text, form);
}

// What is told of a table that does not fit the model, and so goes out cell by cell.
std::string CellByCell(const TableId& table, const model::Misfit& misfit) {
  return "tabella " + DataFileName(table) + " esportata cella per cella: " + misfit.reason;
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

// Writes the table `table` in the long form, its header first, to standard output.
void WriteLongTable(console::Files& files, const TableId& table, Form form, char separator) {
  const model::Table read = ReadOpenTable(files, table, form);
  StandardOutput out;
  Rows rows(out, separator);
  AppendLongHeader(rows.Buffer(), separator);
  AppendLongRows(rows.Buffer(), table, read, separator, [&rows] { rows.Filled(); });
  rows.Flush();
  if (read.misfit) Tell(CellByCell(table, *read.misfit));
}

// Writes the workbook of the table `table` alone to standard output: made in a scratch folder
// of the system's temporary folder (the library writes files only), then copied.
void WriteTableWorkbook(console::Files& files, const TableId& table, Form form) {
  const model::Table read = ReadOpenTable(files, table, form);
  host::ScratchFolder scratch("", std::string(kWorkbookName));
  {
    xlsx::Workbook book(scratch.File(), scratch.Folder(), false);
    book.Add(table, read);
    book.Close();
  }
  StandardOutput out;
  scratch.CopyTo(out);
  if (read.misfit) Tell(CellByCell(table, *read.misfit));
}

// The web page of the table whose files `OpenTable` opened, standing alone, on standard output.
void WritePage(console::Files& files, const TableId& table, Form form) {
  web::Entry entry{table, model::DescribeScope(table), ReadOpenTable(files, table, form), ""};
  StandardOutput().Write(web::TablePage(entry, web::Standing::kAlone));
  if (entry.table->misfit) Tell(CellByCell(table, *entry.table->misfit));
}

// Why one table in `format` may not go to a terminal: a file to open in a program, not text to
// read there; empty for the forms that are text.
std::string NotForATerminal(const std::string& name, const TableId& table, options::Format format) {
  if (format == Format::kWorkbook)
    return "--formato xlsx scrive un file, non un testo da leggere sul terminale: si dirige "
           "l'uscita standard su un file (per esempio annuario --esporta " +
           console::Printable(name) + " --formato xlsx > " + DataFileName(table) +
           ".xlsx) oppure si usa --esporta tutto CARTELLA";
  if (format == Format::kHtml)
    return "--esporta " + console::Printable(name) +
           " --formato html scrive la pagina sull'uscita standard, che qui è il terminale: la si "
           "mandi in un file (per esempio > pagina.html)";
  return {};
}

int ExportOne(const std::string& name, char separator, options::Format format,
              console::FileSystem& system) {
  const std::optional<TableId> table = ParseTableName(name);
  if (!table) {
    Tell("--esporta: nessuna tabella si chiama \"" + console::Printable(name) +
         "\"; si esportano N061 ... N064, R061 ... R0616, D061 ... D06226, nazionale, nord, "
         "centro, sud, regione:1 ... regione:16, diocesi:1 ... diocesi:226, oppure tutto "
         "CARTELLA");
    return 2;
  }
  if (const std::string why = NotForATerminal(name, *table, format);
      !why.empty() && StandardOutputIsTerminal()) {
    Tell(why);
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
  try {
    OpenTable(files, *table);
    if (format == Format::kLong) {
      WriteLongTable(files, *table, *form, separator);
    } else if (format == Format::kHtml) {
      WritePage(files, *table, *form);
    } else if (format == Format::kWorkbook) {
      WriteTableWorkbook(files, *table, *form);
    } else {
      StandardOutput out;
      WriteOpenTable(files, *table, *form, separator, out);
    }
  } catch (const TableFailure& failure) {
    Tell("impossibile esportare " + what + ": " + Problem(files, failure, true));
    return 2;
  } catch (const WriteFailure& failure) {
    Tell("impossibile scrivere " + what + " sull'uscita standard: " + Reason(failure));
    return 2;
  } catch (const xlsx::WorkbookFailure& failure) {
    Tell("impossibile scrivere " + what + " in una cartella di lavoro: " + failure.reason);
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

// Where the tables of "--esporta tutto" go, in one of the forms.
class Sink {
 public:
  virtual ~Sink() = default;
  // Writes the table whose files `OpenTable` opened; what does not fit the model, when it is
  // written cell by cell. Throws `TableFailure` for the table, `WriteFailure` for the folder.
  virtual std::optional<model::Misfit> Add(console::Files& files, const TableId& table,
                                           Form form) = 0;
  // Writes what goes after the tables; throws `WriteFailure`.
  virtual void Finish() = 0;
};

// The form of the pages: NOME.csv per table, then the index of the files written.
class PageFiles : public Sink {
 public:
  PageFiles(const std::string& path, char separator) : path_(path), separator_(separator) {
    if (separator == ';') index_ += kByteOrderMark;
    AppendIndexHeader(index_, separator);
  }

  std::optional<model::Misfit> Add(console::Files& files, const TableId& table,
                                   Form form) override {
    const std::string name = DataFileName(table) + ".csv";
    PendingFile out(path_, name);
    WriteOpenTable(files, table, form, separator_, out);
    out.Commit();
    AppendIndexRow(index_, table, name, separator_);
    return std::nullopt;
  }

  void Finish() override {
    PendingFile out(path_, std::string(kIndexName));
    out.Write(index_);
    out.Commit();
  }

 private:
  std::string path_;
  char separator_;
  std::string index_;
};

// The long form: one file of every table's rows, then its Data Package.
class LongFile : public Sink {
 public:
  LongFile(const std::string& path, char separator)
      : path_(path),
        separator_(separator),
        out_(path, std::string(kLongFileName)),
        rows_(out_, separator) {
    AppendLongHeader(rows_.Buffer(), separator);
  }

  std::optional<model::Misfit> Add(console::Files& files, const TableId& table,
                                   Form form) override {
    const model::Table read = ReadOpenTable(files, table, form);
    AppendLongRows(rows_.Buffer(), table, read, separator_, [this] { rows_.Filled(); });
    if (table.scope == Scope::kNational) heading_ = read.heading;
    return read.misfit;
  }

  void Finish() override {
    rows_.Flush();
    out_.Commit();
    PendingFile package(path_, std::string(kDataPackageName));
    package.Write(DataPackage(heading_, separator_));
    package.Commit();
  }

 private:
  std::string path_;
  char separator_;
  PendingFile out_;
  Rows rows_;
  std::string heading_;
};

// The workbook: one file of every table's sheet, with the index and the comparison, made in a
// scratch folder inside the folder and renamed into place once it is whole.
class WorkbookFile : public Sink {
 public:
  explicit WorkbookFile(const std::string& path)
      : path_(path), scratch_(path, std::string(kWorkbookName)) {
    Library([&] {
      book_ = std::make_unique<xlsx::Workbook>(scratch_.File(), scratch_.Folder(), true);
    });
  }

  std::optional<model::Misfit> Add(console::Files& files, const TableId& table,
                                   Form form) override {
    const model::Table read = ReadOpenTable(files, table, form);
    Library([&] { book_->Add(table, read); });
    return read.misfit;
  }

  void Finish() override {
    Library([&] { book_->Close(); });
    scratch_.MoveTo(path_ + "/" + std::string(kWorkbookName));
  }

 private:
  // Runs `step`; the library's failure goes on as one of the folder, in its own words.
  template <class Step>
  void Library(Step&& step) {
    try {
      step();
    } catch (const xlsx::WorkbookFailure& failure) {
      failure_ = failure.reason;
      throw WriteFailure{0, failure_};
    }
  }

  std::string path_;
  host::ScratchFolder scratch_;
  std::unique_ptr<xlsx::Workbook> book_;
  std::string failure_;
};

// The web edition: a page per table as it is read, then the index, the comparisons, the
// stylesheet and the script. The tables are kept for the comparisons.
class Site : public Sink {
 public:
  Site(const std::string& path, const std::array<float, scopes::kDiocesi + 1>& status)
      : path_(path), status_(status) {}

  std::optional<model::Misfit> Add(console::Files& files, const TableId& table,
                                   Form form) override {
    web::Entry entry{table, model::DescribeScope(table), ReadOpenTable(files, table, form), ""};
    Write(web::PageName(table), web::TablePage(entry, web::Standing::kInSite));
    const std::optional<model::Misfit> misfit = entry.table->misfit;
    entries_.push_back(std::move(entry));
    return misfit;
  }

  void Finish() override {
    // Every scope in the order of the index, a diocese without a table with the reason its
    // screen gives, a table that could not be read without one.
    std::vector<web::Entry> all;
    std::size_t next = 0;
    for (const TableId& table : EveryScope()) {
      if (next < entries_.size() && entries_[next].id == table) {
        all.push_back(std::move(entries_[next++]));
        continue;
      }
      web::Entry missing{table, model::DescribeScope(table), std::nullopt, ""};
      missing.missing = FormOf(table, status_) ? "tabella non esportata"
                                               : std::string(scopes::NoDataMessage(table.code));
      all.push_back(std::move(missing));
    }
    Write(std::string(web::kStylesheet), web::StylesheetText());
    Write(std::string(web::kScript), web::ScriptText());
    Write(std::string(web::kComparisonsPage), web::ComparisonsPage(all));
    Write(std::string(web::kIndexPage), web::IndexPage(all));
  }

 private:
  void Write(const std::string& name, std::string_view text) {
    PendingFile out(path_, name);
    out.Write(text);
    out.Commit();
  }

  std::string path_;
  const std::array<float, scopes::kDiocesi + 1>& status_;
  std::vector<web::Entry> entries_;
};

int ExportAll(const std::string& folder, const std::string& path, char separator,
              options::Format format, console::FileSystem& system) {
  const std::string what = "le tabelle";
  if (path.empty()) {
    // A relative folder, from a start folder that has gone: not one inside the yearbook's.
    Tell("impossibile scrivere nella cartella " + console::Printable(folder) +
         ": la cartella da cui è partito il programma non c'è più; si indichi la cartella con il "
         "suo percorso intero");
    return 2;
  }
  // The register first: outside a yearbook's folder nothing is made.
  console::Files files(system);
  std::array<float, scopes::kDiocesi + 1> status{};
  if (!ReadStatus(files, status, what)) return 2;
  try {
    MakeFolder(path);
  } catch (const WriteFailure& failure) {
    Tell("impossibile scrivere nella cartella " + console::Printable(folder) + ": " +
         Reason(failure));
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
  std::vector<std::string> cell_by_cell;  // the tables that do not fit the model
  {
    Progress progress(total);
    auto folder_failure = [&](const WriteFailure& failure) {
      // The folder can take no more: the rest would fail the same way.
      progress.Tell("impossibile scrivere nella cartella " + console::Printable(folder) + ": " +
                    Reason(failure));
      stopped = true;
    };
    std::unique_ptr<Sink> sink;
    try {
      if (format == Format::kLong)
        sink = std::make_unique<LongFile>(path, separator);
      else if (format == Format::kHtml)
        sink = std::make_unique<Site>(path, status);
      else if (format == Format::kWorkbook)
        sink = std::make_unique<WorkbookFile>(path);
      else
        sink = std::make_unique<PageFiles>(path, separator);
    } catch (const WriteFailure& failure) {
      folder_failure(failure);
    }
    if (sink) progress.Show(0);
    for (std::size_t i = 0; sink && i < tables.size(); ++i) {
      const auto& [table, form] = tables[i];
      const std::string name = DataFileName(table);
      try {
        OpenTable(files, table);
        if (const std::optional<model::Misfit> misfit = sink->Add(files, table, form)) {
          progress.Tell(CellByCell(table, *misfit));
          cell_by_cell.push_back(name);
        }
        ++done;
      } catch (const TableFailure& failure) {
        ++failed;
        progress.Tell("tabella " + name + " non esportata: " + Problem(files, failure, false));
      } catch (const WriteFailure& failure) {
        folder_failure(failure);
        break;
      }
      progress.Show(done);
    }
    if (sink && !stopped) {
      try {
        sink->Finish();
      } catch (const WriteFailure& failure) {
        folder_failure(failure);
        // The long file or the workbook goes with its end: none of its tables is there.
        if (format == Format::kLong || format == Format::kWorkbook) done = 0;
      }
    }
  }
  files.FileCloseAll();
  // A long file or a workbook that stopped half way is not there, nor are the tables it held.
  if (stopped && (format == Format::kLong || format == Format::kWorkbook)) done = 0;
  std::string summary = "esportate " + std::to_string(done) + " tabelle di " +
                        std::to_string(total) + " nella cartella " + console::Printable(folder);
  if (done < total) summary += "; " + std::to_string(total - done) + " non esportate";
  if (!cell_by_cell.empty()) {
    summary += "; " + std::to_string(cell_by_cell.size()) + " cella per cella:";
    for (const std::string& name : cell_by_cell) summary += " " + name;
  }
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
  if (options.format == Format::kWorkbook && !xlsx::Workbook::Available()) {
    Tell(std::string(kNoWorkbooks));
    return 2;
  }
  if (options.ExportsEveryTable())
    return ExportAll(options.export_folder, folder_path, options.separator, options.format, system);
  return ExportOne(options.table, options.separator, options.format, system);
}

}  // namespace csv
