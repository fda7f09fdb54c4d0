// The front end of Windows: the console of standard input and output.
#include "terminal/console_windows.h"
#include "terminal/front_end.h"

namespace terminal {

std::string FrontEndUnusable() {
  if (WindowsConsole::Available()) return "";
  return "annuario: l'ingresso e l'uscita standard devono essere la console "
         "(almeno 80x25 caratteri)";
}

void RunOnFrontEnd(const std::function<void(FrontEnd&)>& body) {
  FrontEndOf<WindowsConsole> console;
  body(console);
}

void AfterEnd(int status) {
  if (status != 0) KeepMessageOnScreen();
}

}  // namespace terminal
