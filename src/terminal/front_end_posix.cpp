// The front end of the POSIX systems: the terminal of standard input and output, described by
// TERM.
#include "terminal/front_end.h"
#include "terminal/terminal.h"

namespace terminal {

std::string FrontEndUnusable() {
  if (!Terminal::Available()) {
    return "annuario: l'ingresso e l'uscita standard devono essere un terminale "
           "(almeno 80x25 caratteri)";
  }
  return Terminal::Unusable();
}

void RunOnFrontEnd(const std::function<void(FrontEnd&)>& body) {
  FrontEndOf<Terminal> tty;
  body(tty);
}

// Nothing to do: the terminal keeps the message on the screen the shell goes on in.
void AfterEnd(int) {}

}  // namespace terminal
