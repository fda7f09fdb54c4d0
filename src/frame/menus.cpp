// The main menu, the table-action menu and the dispatch, each as the sequence of console steps
// that draws it.
#include "frame/menus.h"

#include "console/printer_device.h"
#include "tables/printing.h"
#include "tables/viewer.h"

namespace frame {

namespace {

// Shows the wrong-code message on row 23 and blanks the old answer on the prompt's row from
// column 15, before the prompt is asked again.
void WrongCode(Program& p, int prompt_row) {
  auto& con = p.con;
  con.SetColour(30);
  con.MoveCursor(23, 13);
  con.PrintText(" CODICE SBAGLIATO : RIPETI IL NUMERO DELL'OPZIONE SCELTA ! ");
  con.PrintNewLine();
  con.MoveCursor(prompt_row, 15);
  con.SetColour(12);
  con.PrintText(std::string(54, ' '));
  con.PrintNewLine();
}

}  // namespace

Jump MainMenu(Program& p) {
  auto& con = p.con;
  p.AtLabel(420);
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  con.SetWidth(80);
  con.MoveCursor(1, 22);
  con.SetColour(14, 4);
  con.PrintText(std::string(12, ' ') + "MARENSIO" + std::string(12, ' '));
  con.PrintNewLine();
  con.MoveCursor(2, 18);
  con.PrintText(std::string(16, ' ') + "VELDORAN" + std::string(16, ' '));
  con.PrintNewLine();
  con.MoveCursor(4, 16);
  con.PrintText(std::string(19, ' ') + "TESSORIA" + std::string(19, ' '));
  con.PrintNewLine();
  con.MoveCursor(5, 16);
  con.PrintText("            NELLE SCUOLE ITALIANE             ");
  con.PrintNewLine();
  con.MoveCursor(7, 24);
  con.PrintText("  ANNUARIO 2006 (a.s. 05/06) ");
  con.PrintNewLine();
  con.MoveCursor(10, 20);
  con.SetColour(3);
  con.PrintText("          1. dati NAZIONALI          ");
  con.PrintNewLine();
  con.MoveCursor(12, 20);
  con.PrintText("        2. dati NORD-CENTRO-SUD      ");
  con.PrintNewLine();
  con.MoveCursor(14, 20);
  con.PrintText("    3. dati per REGIONE PASTORALE    ");
  con.PrintNewLine();
  con.MoveCursor(16, 20);
  con.PrintText("          4. dati per DIOCESI        ");
  con.PrintNewLine();
  con.MoveCursor(18, 20);
  con.PrintText("              5. USCITA              ");
  con.PrintNewLine();
  for (;;) {
    p.AtLabel(590);
    con.MoveCursor(21, 13);
    con.SetColour(9);
    p.ActionChoice = con.AskNumber("Indicare il numero dell'opzione scelta (1-2-3-4-5):  ");
    if (p.ActionChoice == 1) return Jump::NationalScope;  // label 610
    if (p.ActionChoice == 2) return Jump::AreaScope;
    if (p.ActionChoice == 3) return Jump::RegionScope;
    if (p.ActionChoice == 4) return Jump::DioceseScope;
    if (p.ActionChoice == 5) con.EndProgram();
    p.AtLabel(640);
    WrongCode(p, 21);
  }
}

void ActionMenu(Program& p) {
  auto& con = p.con;
  p.AtLabel(2000);
  con.MoveCursor(12, 23);
  con.SetColour(4, 2);
  con.PrintText("          1. VISIONE TABELLA         ");
  con.PrintNewLine();
  con.MoveCursor(14, 23);
  con.PrintText(std::string(37, ' '));
  con.PrintNewLine();
  con.MoveCursor(16, 23);
  con.PrintText("    3. VISIONE E STAMPA TABELLA      ");
  con.PrintNewLine();
  con.MoveCursor(18, 23);
  con.PrintText("          4. MENU' PRINCIPALE        ");
  con.PrintNewLine();
  con.MoveCursor(20, 23);
  con.PrintText("              5. USCITA              ");
  con.PrintNewLine();
  p.AtLabel(2010);
  con.MoveCursor(22, 13);
  con.SetColour(4);
  p.ActionChoice = con.AskNumber("Indicare il numero dell'opzione scelta (1-3-4-5):  ");
  if (p.ActionChoice == 2) p.ActionChoice = 3;
  p.AtLabel(2020);
  if (p.ActionChoice == 2 || p.ActionChoice == 3) p.printer.PrinterEndLine();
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
    if (menu_failure && menu_failure->number == 6) {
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
