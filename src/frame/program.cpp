// The error handlers and the main loop: screens and menus are reached by jumps, so each screen
// function gives back the place to jump to next and the loop goes there.
#include "frame/program.h"

#include "console/fatal.h"
#include "frame/menus.h"
#include "frame/startup.h"
#include "scopes/scopes.h"

namespace frame {

void HandleError(Program& p, const console::TrapError& error) {
  const std::optional<int> label = p.trap.Take(error);
  if (!label) console::FatalReport(p.con, p.trap.ErrorNumber(), p.trap.ErrorLocation());
  if (*label == kStartUpHandler) console::FatalReport(p.con, error.number, error.location);
  p.trap.ResumeAt(kKeypressReturn);
}

namespace {

// Shows the screen `where` and gives back where control jumps next.
Jump Show(Program& p, Jump where) {
  switch (where) {
    case Jump::MainMenu:
      return MainMenu(p);
    case Jump::NationalScope:
      return scopes::NationalScope(p);
    case Jump::AreaScope:
      return scopes::AreaScope(p);
    case Jump::RegionScope:
      return scopes::RegionScope(p);
    case Jump::DioceseScope:
      return scopes::DioceseScope(p);
  }
  return Jump::MainMenu;
}

}  // namespace

void Run(Program& p) {
  StartUp(p);
  Jump next = Jump::MainMenu;
  for (;;) {
    // An error outside any routine (a table file that cannot be opened, a file number still
    // open, an answer too large for a number) leaves nothing to return from: the handler
    // resumes, every file is closed and the main menu is shown afresh.
    if (Call(p, [&] { next = Show(p, next); })) {
      p.files.FileCloseAll();
      next = Jump::MainMenu;
    }
  }
}

}  // namespace frame
