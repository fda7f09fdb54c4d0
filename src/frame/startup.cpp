// Start-up in its fixed order and the title screen row by row.
#include "frame/startup.h"

#include "console/text.h"
#include "console/trap.h"
#include "scopes/register.h"

namespace frame {

void StartUp(Program& p) {
  // The start-up statements stand before the title screen's labels 20 to 190.
  p.AtLabel(10);
  p.TableLayout = 0;
  p.trap.InstallErrorHandler(program::kStartUpHandler);
  // A register that is open when the load fails was found and is too short: the report says
  // enough. One that is not open was never found, and the user may be in the wrong folder.
  p.fatal_note = [&p](const console::TrapError& error) {
    return p.files.IsOpen(program::kRegisterFile)
               ? std::string()
               : MissingRegisterNote(error.number, p.files.Folder());
  };
  program::CallRoutine(p, [&] { scopes::LoadRegister(p); });
  p.fatal_note = nullptr;
  p.con.SetWidth(40);
  p.AtLabel(20);
  TitleScreen(p);
  program::KeypressWait(p);
}

std::string MissingRegisterNote(int number, const std::string& folder) {
  const std::string what = "il file ANAG06 (l'anagrafe delle diocesi) nella cartella " + folder;
  return "annuario: " +
         (number == console::kFileNotFound ? "manca " + what : "non si riesce ad aprire " + what) +
         "; " + std::string(scopes::kOtherFolderHint);
}

void TitleScreen(Program& p) {
  auto& con = p.con;
  using console::Cp437;
  const std::string blank = Cp437("║") + std::string(38, ' ') + Cp437("║");
  // A text in red (or magenta) on black inside the cyan box.
  auto highlighted = [&](int fg, const std::string& left, const std::string& text,
                         const std::string& right) {
    con.PrintText(Cp437(left));
    con.SetColour(fg, 0);
    con.PrintText(text);
    con.SetColour(0, 3);
    con.PrintText(Cp437(right));
  };

  con.SelectTextMode(0, 0);
  con.ClearScreen();
  con.SetColour(0, 3);
  con.HideKeyLine();
  con.ClearScreen();
  con.PrintText(Cp437("╔══════════════════════════════════════╗"));
  con.PrintText(Cp437("║") + std::string(14, ' ') + "QUARVELLO" + std::string(15, ' ') +
                Cp437("║"));
  for (int row = 3; row <= 6; ++row) con.PrintText(blank);
  con.PrintText(Cp437("║") + std::string(15, ' ') + "VELDORAN" + std::string(15, ' ') + Cp437("║"));
  con.PrintText(Cp437("╠══════════════════════════════════════╣"));
  con.PrintText(blank);
  highlighted(4, "║           ", "    TESSORIA    ", "           ║");
  highlighted(4, "║      ", std::string(27, ' '), "     ║");
  highlighted(4, "║     ", "NELLE SCUOLE STATALI ITALIANE", "    ║");
  con.PrintText(blank);
  highlighted(5, "║      ", "A N N U A R I O    2 0 0 6 ", "     ║");
  highlighted(5, "║       ", " (anno scolastico 05/06)", "       ║");
  con.PrintText(blank);
  con.PrintText(blank);
  con.PrintText(Cp437("║              a cura di               ║"));
  con.PrintText(Cp437("║") + std::string(15, ' ') + "BRONDELL" + std::string(15, ' ') + Cp437("║"));
  con.PrintText(Cp437("╠══════════════════════════════════════╣"));
  con.PrintText(blank);
  highlighted(4, "║ ", "  PREMERE UN TASTO PER CONTINUARE   ", " ║");
  con.PrintText(Cp437("╚══════════════════════════════════════╝"));
}

}  // namespace frame
