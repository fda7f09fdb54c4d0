// How the Windows console is drawn on, and the console's answer to the question that decides
// it. A console that interprets virtual-terminal sequences answers the cursor-position question
// (ESC [6n) with a report (ESC [ row ; column R) among its input records; one that only shows
// them as text, or that refuses the mode, is drawn on cell by cell. ANNUARIO_CONSOLE forces
// either way: "sequenze" or "celle". Plain types only, so that the choice is tried everywhere.
#pragma once

#include <string_view>
#include <vector>

#include "terminal/console_keys.h"

namespace terminal {

enum class ConsoleOutput {
  kSequences,  // virtual-terminal sequences, from the display's strings
  kCells,      // the console's cells, written as they are
};

// The way ANNUARIO_CONSOLE's value `forced` names ("sequenze", "celle"), or null for none or
// any other value (the console is then asked).
const ConsoleOutput* ForcedConsoleOutput(const char* forced);

// The way a console is drawn on that accepted the sequences' mode (`accepted`) and, when it did,
// answered the cursor-position question in time (`answered`).
ConsoleOutput ChooseConsoleOutput(bool accepted, bool answered);

// Takes the console's cursor-position report out of its key records, whenever it comes: while
// one is awaited, the records that may begin it are held back, and given on as keys as soon as
// they turn out to be something else (an Esc typed, a key). A report that comes after the
// choice was made is taken out all the same, never typed, until the console is given up on.
// Wine's console, where it reads a terminal, decodes the terminal's report as F3 (a key without
// a character): the first such key while a report is awaited is the report.
class PositionReportFilter {
 public:
  // A report is awaited from now on.
  void Expect();
  // Whether a whole report came since `Expect`.
  bool Answered() const { return answered_; }
  // The records to take as keys, in order, now that `record` has come.
  std::vector<ConsoleKeyRecord> Pass(const ConsoleKeyRecord& record);
  // No report is awaited any more: what comes is keys.
  void GiveUp();
  // Whether records are held back, waiting for the rest of a report.
  bool Holding() const { return !held_.empty(); }
  // The records held back, as keys: for when no more input comes after them (a report comes
  // whole, an Esc typed by itself must not wait for the next key).
  std::vector<ConsoleKeyRecord> Release();

 private:
  enum Step { kEsc, kBracket, kRowDigits, kColumnDigits };
  bool awaiting_ = false;
  bool answered_ = false;
  Step step_ = kEsc;
  bool digits_ = false;                 // a digit came in the present number
  std::vector<ConsoleKeyRecord> held_;  // the records of the report so far
};

}  // namespace terminal
