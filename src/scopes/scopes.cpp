// The scope screens step by step: headers, code prompts with their refusals, the file names of
// the chosen table and the open of its table data file.
#include "scopes/scopes.h"

#include <string>

#include "console/number.h"
#include "console/print_at.h"
#include "scopes/names.h"
#include "scopes/register.h"

namespace scopes {

namespace {

using console::PrintAt;

// The two lines of the heading that every scope screen begins with: the name, in red on black,
// and the yearbook's title under it, in green on red; 39 characters each.
const std::string kHeadingName = std::string(16, ' ') + "VELDORAN" + std::string(15, ' ');
const std::string kHeadingTitle = "     ANNUARIO ZEB -  edizione 2006     ";

// Whether `x` is one of the whole numbers `low` to `high`. The answer is compared with each of
// them in turn rather than cast to int: a cast of a huge, infinite or NaN value is undefined.
bool WholeBetween(float x, int low, int high) {
  for (int k = low; k <= high; ++k)
    if (x == k) return true;
  return false;
}

// Opens the chosen table data file and goes on into the scope's copy of the table-action
// dispatch, at `dispatch`.
program::Jump OpenTable(program::Program& p, int dispatch) {
  p.files.FileOpenInput(program::kTableFile, p.TableFileName);
  p.AtLabel(dispatch);
  return program::Jump::Dispatch;
}

}  // namespace

program::Jump NationalScope(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(710);
  p.TableLayout = 0;
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  PrintAt(con, 2, 22, kHeadingName);
  con.SetColour(2, 4);
  PrintAt(con, 4, 22, kHeadingTitle);
  PrintAt(con, 7, 22, "             dati NAZIONALI            ");
  p.TableFileName = "N061";
  p.TextFileName = "NT061";
  return OpenTable(p, 720);
}

program::Jump AreaScope(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(800);
  p.TableLayout = 1;
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  PrintAt(con, 1, 22, kHeadingName);
  con.SetColour(2, 4);
  PrintAt(con, 3, 22, kHeadingTitle);
  PrintAt(con, 5, 15, " dati per circoscrizione: NORD (1) - CENTRO (2) - SUD (3)");
  for (;;) {
    p.AtLabel(820);
    con.SetColour(2, 4);
    con.MoveCursor(7, 14);
    p.ActionChoice = con.AskNumber("Indicare il numero della circoscrizione scelta (1-2-3): ");
    if (WholeBetween(p.ActionChoice, 1, 3)) break;
    con.Beep();
    PrintAt(con, 7, 16, std::string(56, ' '));
  }
  // The national table is N061, so the areas 1 to 3 have the tables N062 to N064.
  const std::string digit = std::to_string(static_cast<int>(p.ActionChoice) + 1);
  p.TableFileName = "N06" + digit;
  p.TextFileName = "NT06" + digit;
  return OpenTable(p, 830);
}

program::Jump RegionScope(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(910);
  p.TableLayout = 0;
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  PrintAt(con, 1, 22, kHeadingName);
  con.SetColour(2, 4);
  PrintAt(con, 2, 22, kHeadingTitle);
  PrintAt(con, 3, 28, " dati per REGIONE PASTORALE ");
  PrintAt(con, 5, 25, " Codici assegnati alle REGIONI PASTORALI ");
  // Rows 6 to 9, from where the cursor stands: the 16 regions with their codes, four a row.
  for (int row = 1; row <= 4; ++row) {
    con.PrintText(RegionListRow(row));
    con.PrintNewLine();
  }
  float code = 0;
  for (;;) {
    p.AtLabel(920);
    con.SetColour(4, 2);
    con.MoveCursor(11, 20);
    code = con.AskNumber("Codice della REGIONE da esaminare (1-16): ");
    if (WholeBetween(code, 1, 16)) break;
    con.Beep();
    con.SetColour(2, 4);
    PrintAt(con, 11, 20, std::string(45, ' '));
  }
  const std::string digits = std::to_string(static_cast<int>(code));
  p.TableFileName = "R06" + digits;
  p.TextFileName = "RT06" + digits;
  return OpenTable(p, 930);
}

program::Jump DiocesiScope(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(1000);
  p.TableLayout = 1;
  con.SelectTextMode();
  con.SetColour(4, 0);
  con.ClearScreen();
  PrintAt(con, 1, 21, kHeadingName);
  con.SetColour(2, 4);
  PrintAt(con, 3, 21, kHeadingTitle);
  PrintAt(con, 5, 31, " dati per DIOCESI ");
  float code = 0;
  for (;;) {
    p.AtLabel(1020);
    con.SetColour(4, 2);
    con.MoveCursor(7, 15);
    code = con.AskNumber(" Codice della DIOCESI (si veda nel manuale 1-226): ");
    if (WholeBetween(code, 1, 226)) break;
    con.Beep();
    con.SetColour(2, 4);
    PrintAt(con, 7, 14, std::string(56, ' '));
  }
  p.DiocesiCode = code;
  const int index = static_cast<int>(p.DiocesiCode);
  if (p.DiocesiStatus[index] == 2) p.TableLayout = 2;
  LookUpDiocesiName(p, p.DiocesiCode);
  con.SetColour(4, 2);
  con.MoveCursor(9, 1);
  con.PrintText("D i o c e s i  di :");
  con.PrintNextZone();
  con.PrintText(p.DiocesiName);
  con.PrintNewLine();
  if (p.DiocesiStatus[index] == 0) return NoData(p);
  // The code's text begins with its sign position (a space for a positive number), which the
  // file names leave out.
  const std::string digits = con.TextFrom(console::NumberToText(p.DiocesiCode), 2);
  p.TableFileName = "D06" + digits;
  p.TextFileName = "DT06" + digits;
  return OpenTable(p, 1030);
}

program::Jump NoData(program::Program& p) {
  auto& con = p.con;
  p.AtLabel(9500);
  con.Beep();
  con.Beep();
  con.SetColour(20);
  PrintAt(con, 12, 20, std::string(NoDataMessage(p.DiocesiCode)));
  p.AtLabel(9520);
  p.files.FileCloseAll();
  con.SetColour(4, 2);
  PrintAt(con, 15, 23, "          1. MENU' PRINCIPALE        ");
  PrintAt(con, 17, 23, "              2. USCITA              ");
  con.MoveCursor(19, 16);
  const float answer = con.AskNumber("Indicare il numero dell'opzione scelta (1-2):  ");
  if (answer == 1) return program::Jump::MainMenu;
  con.EndProgram();
}

std::string_view NoDataMessage(float code) {
  const bool in_rome = code == 79 || code == 85 || code == 86;
  return in_rome ? "  Dati conglobati nella Diocesi di R O M A  "
                 : "  Questa Diocesi non ha trasmesso i dati !  ";
}

}  // namespace scopes
