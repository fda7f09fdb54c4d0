// The error handlers and the keypress wait that installs the second of them.
#include "program/program.h"

#include "console/fatal.h"

namespace program {

void HandleError(Program& p, const console::TrapError& error) {
  const std::optional<int> label = p.trap.Receive(error);
  if (!label) console::FatalReport(p.con, p.trap.ErrorNumber(), p.trap.ErrorLocation());
  // `FatalReport` never returns (it ends the program by throwing `console::ProgramEnd`), so
  // `label` holds a handler from here on.
  if (*label == kStartUpHandler)
    console::FatalReport(p.con, error.number, p.trap.ErrorLocation(),
                         p.fatal_note ? p.fatal_note(error) : std::string());
  p.trap.ResumeAt(kKeypressReturn);
}

void KeypressWait(Program& p) {
  while (p.con.PollKey().empty()) p.con.WaitForKey();
  p.trap.InstallErrorHandler(kKeypressHandler);
}

}  // namespace program
