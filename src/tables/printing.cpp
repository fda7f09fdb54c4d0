// The printing routine: the data part line by line with the printer's own line placement, the
// separating end-of-line and the text part. Nothing else goes to the printer.
#include "tables/printing.h"

namespace tables {

void PrintTable(frame::Program& p) {
  auto& files = p.files;
  auto& printer = p.printer;
  while (!files.FileAtEnd(frame::kTableFile))
    printer.PrinterWrite(files.FileReadLine(frame::kTableFile));
  printer.PrinterFlush();
  files.FileCloseAll();
  files.FileOpenInput(frame::kTextFile, p.TextFileName);  // label 4010
  printer.PrinterEndLine();
  while (!files.FileAtEnd(frame::kTextFile)) {  // label 4020
    printer.PrinterWrite(files.FileReadLine(frame::kTextFile));
    printer.PrinterEndLine();
  }
  files.FileClose(frame::kTextFile);
}

}  // namespace tables
