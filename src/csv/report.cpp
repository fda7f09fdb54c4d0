// What an export tells, and the opening of a table's files.
#include "csv/report.h"

#include "console/cp437.h"
#include "console/messages.h"
#include "console/trap.h"
#include "csv/cells.h"
#include "host/output.h"
#include "program/program.h"
#include "scopes/names.h"
#include "scopes/register.h"
#include "scopes/scopes.h"

namespace csv {

// Closing everything first frees numbers #1 and #5, so one table can be opened right after
// another. Each open has its own `Reading`, so the `TableFailure` carries the name of the file
// that failed; when the text file fails, the data file has already been opened.
void OpenTable(console::Files& files, const TableId& table) {
  files.FileCloseAll();
  const std::string data = DataFileName(table);
  const std::string text = TextFileName(table);
  Reading(data, [&] { files.FileOpenInput(program::kTableFile, data); });
  Reading(text, [&] { files.FileOpenInput(program::kTextFile, text); });
}

void Tell(const std::string& line) { host::WriteStandardError("annuario: " + line + "\n"); }

// The folder named is the current one at the time of this call, so call it before any change of
// folder.
std::string FileProblem(int number, const std::string& file) {
  const std::string where = " nella cartella " + console::Printable(host::CurrentFolder());
  switch (number) {
    case 53:
      return "manca il file " + file + where;
    case 62:
      return "il file " + file + where + " finisce prima del previsto";
    case 75:
      return "non si riesce ad aprire il file " + file + where;
    default:
      return "non si riesce a leggere il file " + file + where + " (errore " +
             std::to_string(number) + ")";
  }
}

bool ReadStatus(console::Files& files, std::array<float, 227>& status, const std::string& what) {
  try {
    scopes::ReadRegister(files, status);
  } catch (const console::TrapError& error) {
    Tell("impossibile esportare " + what + ": " +
         FileProblem(error.number, "ANAG06 (l'anagrafe delle diocesi)"));
    return false;
  }
  // Reached only after a successful read; it frees the register's file number for the caller's
  // next opens.
  files.FileClose(program::kRegisterFile);
  return true;
}

std::string NoTable(int code) {
  return "la diocesi " + std::to_string(code) + " (" +
         console::Cp437ToUtf8(scopes::DiocesiNameUnfilled(code)) +
         ") non ha una tabella: " + std::string(TrimBlanks(scopes::NoDataMessage(code)));
}

std::string NoSuchTable(const std::string& name) {
  return "--esporta: nessuna tabella si chiama \"" + console::Printable(name) +
         "\"; si esportano N061 ... N064, R061 ... R0616, D061 ... D06226, nazionale, nord, "
         "centro, sud, regione:1 ... regione:16, diocesi:1 ... diocesi:226, oppure tutto "
         "CARTELLA";
}

std::string Summary(int done, int total, const std::string& folder) {
  std::string summary = "esportate " + std::to_string(done) + " tabelle di " +
                        std::to_string(total) + " nella cartella " + console::Printable(folder);
  // With 310 of 312 done the line ends in "; 2 non esportate"; with all done nothing is added.
  if (done < total) summary += "; " + std::to_string(total - done) + " non esportate";
  return summary;
}

// The terminal is asked for once, here. When it is none, `Show` returns before setting `width_`,
// so `Clear` writes nothing either.
Progress::Progress(int total) : total_(total), shown_(host::StandardErrorIsTerminal()) {}

void Progress::Show(int done) {
  if (!shown_) return;
  const std::string text =
      "esportate " + std::to_string(done) + " tabelle di " + std::to_string(total_);
  // The carriage return overwrites the old text without blanking it, which works as long as `done`
  // does not lose digits from one call to the next.
  host::WriteStandardError("\r" + text + "\u2026");
  // The width is in columns: the text is ASCII, one byte each, and the ellipsis takes one column
  // though several bytes. "esportate 5 tabelle di 312" gives 26 + 1 = 27.
  width_ = text.size() + 1;
}

void Progress::Tell(const std::string& line) {
  Clear();
  // The qualifier is needed: a bare `Tell` would name this member and recurse.
  csv::Tell(line);
}

void Progress::Clear() {
  // Zero means that no progress line is showing, so repeated calls, the destructor's included,
  // write nothing.
  if (width_ == 0) return;
  host::WriteStandardError("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}

}  // namespace csv
