// The main loop: screens and menus are reached by jumps, so each screen function gives back the
// place to jump to next and the loop goes there.
#include "frame/run.h"

#include "frame/menus.h"
#include "frame/startup.h"
#include "scopes/scopes.h"

namespace frame {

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
    case Jump::DiocesiScope:
      return scopes::DiocesiScope(p);
    case Jump::Dispatch:
      return Dispatch(p);
  }
  return Jump::MainMenu;
}

}  // namespace

void Run(Program& p) {
  StartUp(p);
  Jump next = Jump::MainMenu;
  for (;;) {
    // Screens are reached by jumps, not called: an error outside any routine (a table file
    // that cannot be opened, a file number still open, an answer too large for a number)
    // leaves nothing to return from. The handler resumes, every file is closed and the main
    // menu is shown afresh.
    try {
      next = Show(p, next);
    } catch (const console::TrapError& error) {
      program::HandleError(p, error);
      p.files.FileCloseAll();
      next = Jump::MainMenu;
    }
  }
}

}  // namespace frame
