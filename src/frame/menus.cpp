// The main menu, the table-action menu and the dispatch, each as the sequence of console steps
// that draws it.
#include "frame/menus.h"

#include "console/print_at.h"
#include "console/printer_device.h"
#include "console/trap.h"
#include "tables/printing.h"
#include "tables/viewer.h"

namespace frame {

namespace {

using console::PrintAt;

// Shows the wrong-code message on row 23 and blanks the old answer on the prompt's row from
// column 15, before the prompt is asked again.
void WrongCode(Program& p, int prompt_row) {
  auto& con = p.con;
  con.SetColour(30);
  PrintAt(con, 23, 13, " CODICE SBAGLIATO : RIPETI IL NUMERO DELL'OPZIONE SCELTA ! ");
  con.SetColour(12);
  PrintAt(con, prompt_row, 15, std::string(54, ' '));
}

}  // namespace

Jump MainMenu(Program& p) {
  auto& con = p.con;
  p.AtLabel(420);
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  con.SetWidth(80);
  con.SetColour(14, 4);
  PrintAt(con, 1, 22, std::string(12, ' ') + "MARENSIO" + std::string(12, ' '));
  PrintAt(con, 2, 18, std::string(16, ' ') + "VELDORAN" + std::string(16, ' '));
  PrintAt(con, 4, 16, std::string(19, ' ') + "TESSORIA" + std::string(19, ' '));
  PrintAt(con, 5, 16, "            NELLE SCUOLE ITALIANE             ");
  PrintAt(con, 7, 24, "  ANNUARIO 2006 (a.s. 05/06) ");
  con.SetColour(3);
  PrintAt(con, 10, 20, "          1. dati NAZIONALI          ");
  PrintAt(con, 12, 20, "        2. dati NORD-CENTRO-SUD      ");
  PrintAt(con, 14, 20, "    3. dati per REGIONE PASTORALE    ");
  PrintAt(con, 16, 20, "          4. dati per DIOCESI        ");
  PrintAt(con, 18, 20, "              5. USCITA              ");
  for (;;) {
    p.AtLabel(590);
    con.MoveCursor(21, 13);
    con.SetColour(9);
    p.ActionChoice = con.AskNumber("Indicare il numero dell'opzione scelta (1-2-3-4-5):  ");
    if (p.ActionChoice == 1) return Jump::NationalScope;  // label 610
    if (p.ActionChoice == 2) return Jump::AreaScope;
    if (p.ActionChoice == 3) return Jump::RegionScope;
    if (p.ActionChoice == 4) return Jump::DiocesiScope;
    if (p.ActionChoice == 5) con.EndProgram();
    p.AtLabel(640);
    WrongCode(p, 21);
  }
}

void ActionMenu(Program& p) {
  auto& con = p.con;
  p.AtLabel(2000);
  con.SetColour(4, 2);
  PrintAt(con, 12, 23, "          1. VISIONE TABELLA         ");
  // Row 14 is the place of option 2, which is taken (as 3) but not shown: its bar is written
  // in blanks, so the menu still has a green bar on every other row from 12 to 20.
  PrintAt(con, 14, 23, std::string(37, ' '));
  PrintAt(con, 16, 23, "    3. VISIONE E STAMPA TABELLA      ");
  PrintAt(con, 18, 23, "          4. MENU' PRINCIPALE        ");
  PrintAt(con, 20, 23, "              5. USCITA              ");
  p.AtLabel(2010);
  con.MoveCursor(22, 13);
  con.SetColour(4);
  p.ActionChoice = con.AskNumber("Indicare il numero dell'opzione scelta (1-3-4-5):  ");
  if (p.ActionChoice == 2) p.ActionChoice = 3;
  p.AtLabel(2020);
  if (p.ActionChoice == 3) p.printer.PrinterEndLine();
}

namespace {

// Tells on row 25 that the printout failed, and why, and waits for a key.
void ReportFailedPrinting(Program& p, const console::PrinterCause& cause) {
  auto& con = p.con;
  con.SetColour(14, 4);
  con.MoveCursor(25, 1);
  con.PrintText(" STAMPA NON RIUSCITA: " + std::string(cause.text) + " - PREMERE UN TASTO ");
  program::KeypressWait(p);
}

// Shows the table; a view ended by an error leaves no file open behind it.
void View(Program& p) {
  if (program::CallRoutine(p, [&] { tables::ViewTable(p); })) p.files.FileCloseAll();
}

}  // namespace

Jump Dispatch(Program& p) {
  auto& con = p.con;
  for (;;) {
    // An answer too large for a number leaves no choice to carry out: as with any error outside
    // a routine, every file is closed and the main menu is shown afresh.
    const auto menu_failure = program::CallRoutine(p, [&] { ActionMenu(p); });
    if (menu_failure && menu_failure->number == console::kOverflow) {
      p.files.FileCloseAll();
      return Jump::MainMenu;
    }
    if (p.ActionChoice == 1) {
      View(p);
      return Jump::MainMenu;
    }
    if (p.ActionChoice == 3) {
      const auto failure = program::CallRoutine(p, [&] { tables::PrintTable(p); });
      const console::PrinterCause* cause =
          failure ? console::PrinterCauseOf(failure->number) : nullptr;
      // A routine left by an error leaves its printout open: it ends here, with what was
      // printed before (a command printer's input is closed and its job goes out).
      if (failure) p.printer.PrinterDrain();
      if (cause) {
        p.files.FileCloseAll();
        ReportFailedPrinting(p, *cause);
      }
      p.files.FileOpenInput(program::kTableFile, p.TableFileName);
      View(p);
      return Jump::MainMenu;
    }
    if (p.ActionChoice == 4) {
      p.files.FileCloseAll();
      return Jump::MainMenu;
    }
    if (p.ActionChoice == 5) con.EndProgram();
    WrongCode(p, 22);
  }
}

}  // namespace frame
