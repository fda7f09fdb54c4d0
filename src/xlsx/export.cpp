// The workbook's export: the tables read into the model one by one and each added to the
// workbook at once, so that only one table is held at a time.
#include "xlsx/export.h"

#include <array>
#include <optional>
#include <vector>

#include "console/messages.h"
#include "csv/report.h"
#include "host/output.h"
#include "host/scratch.h"
#include "model/table.h"
#include "xlsx/workbook.h"

namespace xlsx {

namespace {

using csv::TableFailure;
using csv::Tell;

constexpr const char* kUnavailable =
    "--formato xlsx non è disponibile: questo annuario è stato costruito senza libxlsxwriter";

// The table `id` in `form`, read whole from its two files; a table data file shorter than its
// layout needs fails as one that ends too soon.
model::Table ReadTable(console::Files& files, const model::TableId& id, model::Form form) {
  // The three steps keep this order: the files are opened, the model is read out of them, then
  // they are closed. The length check can wait until after the close because it needs only the
  // `line_count` kept in the table.
  csv::OpenTable(files, id);
  model::Table table;
  csv::Reading(model::DataFileName(id), [&] { table = model::ReadTable(files, form); });
  files.FileCloseAll();
  if (table.line_count < model::LinesNeeded(id, form))
    throw TableFailure{62, model::DataFileName(id)};
  return table;
}

}  // namespace

// The checks run before any scratch folder exists, and each refusal returns 2 after its own
// message. From there on, a failure arrives as one of three exceptions, for reading, building or
// writing, and each becomes a message naming the table.
int ExportTable(const std::string& name, console::FileSystem& system) {
  const std::optional<model::TableId> id = model::ParseTableName(name);
  if (!id) {
    Tell(csv::NoSuchTable(name));
    return 2;
  }
  if (!Workbook::Available()) {
    Tell(kUnavailable);
    return 2;
  }
  if (host::StandardOutputIsTerminal()) {
    Tell(
        "--formato xlsx scrive un file, non un testo da leggere sul terminale: si dirige "
        "l'uscita standard su un file (per esempio annuario --esporta " +
        console::Printable(name) + " --formato xlsx > " + model::DataFileName(*id) +
        ".xlsx) oppure si usa --esporta tutto CARTELLA");
    return 2;
  }
  const std::string what = "la tabella " + model::DataFileName(*id);
  console::Files files(system);
  std::array<float, 227> status{};
  // Only a diocese needs the status read; for the other scopes the array goes to `FormOf` still
  // filled with zeros.
  if (id->scope == model::Scope::kDiocese && !csv::ReadStatus(files, status, what)) return 2;
  const std::optional<model::Form> form = model::FormOf(*id, status);
  if (!form) {
    Tell(csv::NoTable(id->code));
    return 2;
  }
  try {
    // Reading comes first, so a table that fails leaves standard output untouched.
    const model::Table table = ReadTable(files, *id, *form);
    host::ScratchFolder scratch("", kWorkbookName);
    {
      // The inner block ends the workbook's life before the copy. If `Add` throws, the workbook is
      // likewise destroyed before `scratch`, whose folder holds its temporary files.
      Workbook book(scratch.File(), scratch.Folder(), false);
      book.Add(*id, table);
      book.Close();
    }
    host::StandardOutput out;
    // Reached only when `Close` has not thrown, so a workbook that failed to close sends no bytes
    // out.
    scratch.CopyTo(out);
  } catch (const TableFailure& failure) {
    Tell("impossibile esportare " + what + ": " + csv::FileProblem(failure.number, failure.file));
    return 2;
  } catch (const WorkbookFailure& failure) {
    Tell("impossibile scrivere " + what + " in una cartella di lavoro: " + failure.reason);
    return 2;
  } catch (const host::WriteFailure& failure) {
    Tell("impossibile scrivere " + what +
         " sull'uscita standard: " + host::FailureReason(failure.error));
    return 2;
  }
  return 0;
}

int ExportEveryTable(const std::string& folder, const std::string& path,
                     console::FileSystem& system) {
  if (!Workbook::Available()) {
    Tell(kUnavailable);
    return 2;
  }
  const std::string where = "nella cartella " + console::Printable(folder);
  try {
    host::MakeFolder(path);
  } catch (const host::WriteFailure& failure) {
    Tell("impossibile scrivere " + where + ": " + host::FailureReason(failure.error));
    return 2;
  }
  console::Files files(system);
  std::array<float, 227> status{};
  if (!csv::ReadStatus(files, status, "le tabelle")) return 2;
  std::vector<std::pair<model::TableId, model::Form>> tables;
  // A scope without a form is left out here and counts neither in `total` nor as failed. The order
  // of the scopes becomes that of the sheets, and the regions must stay adjacent in it: the chart
  // of "Confronti" takes every row from the first region to the last.
  for (const model::TableId& id : model::EveryScope()) {
    if (const std::optional<model::Form> form = model::FormOf(id, status))
      tables.emplace_back(id, *form);
  }
  const int total = static_cast<int>(tables.size());
  int done = 0;
  int failed = 0;
  try {
    // The scratch folder is given the destination `path`, not the empty one of `ExportTable`,
    // because this workbook is renamed into place instead of copied.
    host::ScratchFolder scratch(path, kWorkbookName);
    {
      Workbook book(scratch.File(), scratch.Folder(), true);
      csv::Progress progress(total);
      progress.Show(0);
      for (const auto& [id, form] : tables) {
        const std::string name = model::DataFileName(id);
        // A table that cannot be read costs only itself: `ReadTable` throws before `Add` begins a
        // sheet, so no partial sheet is left. A `WorkbookFailure` passes to the outer handler and
        // ends the whole export before the move.
        try {
          const model::Table table = ReadTable(files, id, form);
          book.Add(id, table);
          ++done;
        } catch (const TableFailure& failure) {
          ++failed;
          progress.Tell("tabella " + name +
                        " non esportata: " + csv::FileProblem(failure.number, failure.file));
        }
        // Counts only exported tables: with 3 tables and 1 failure the line ends at 2.
        progress.Show(done);
      }
      book.Close();
    }
    scratch.MoveTo(path + "/" + kWorkbookName);
  } catch (const WorkbookFailure& failure) {
    Tell("impossibile scrivere " + std::string(kWorkbookName) + " " + where + ": " +
         failure.reason);
    return 2;
  } catch (const host::WriteFailure& failure) {
    Tell("impossibile scrivere " + std::string(kWorkbookName) + " " + where + ": " +
         host::FailureReason(failure.error));
    return 2;
  }
  try {
    host::StandardOutput().Write(csv::Summary(done, total, folder) + "\n");
  } catch (const host::WriteFailure&) {
    // The workbook is written; only the summary is lost.
  }
  // The workbook is already in place even when tables failed; in that example it holds 2 tables
  // and the status is 2.
  return failed == 0 ? 0 : 2;
}

}  // namespace xlsx
