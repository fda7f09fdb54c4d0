// The printing routine: the data part line by line with the printer's own line placement, the
// separating end-of-line and the text part. Nothing else goes to the printer.
#include "tables/printing.h"

#include <string>

#include "console/files.h"

namespace tables {

void PrintTable(program::Program& p) {
  p.AtLabel(4000);
  auto& files = p.files;
  auto& printer = p.printer;
  std::string line;  // the line just read, its storage kept from line to line
  while (!files.FileAtEnd(program::kTableFile)) {
    files.FileReadLine(program::kTableFile, line);
    printer.PrinterWrite(line);
  }
  printer.PrinterFlush();
  files.FileCloseAll();
  p.AtLabel(4010);
  files.FileOpenInput(program::kTextFile, p.TextFileName);
  printer.PrinterEndLine();
  p.AtLabel(4020);
  while (!files.FileAtEnd(program::kTextFile)) {
    files.FileReadLine(program::kTextFile, line);
    printer.PrinterWrite(line);
    printer.PrinterEndLine();
  }
  files.FileClose(program::kTextFile);
  printer.PrinterEndPrintout();  // a command printer's job goes out, or fails, now
}

}  // namespace tables
