// The printing routine: the data part line by line with the printer's own line placement, the
// separating end-of-line and the text part. Nothing else goes to the printer.
#include "tables/printing.h"

#include <string>

#include "console/file_lines.h"
#include "console/files.h"

namespace tables {

void PrintTable(program::Program& p) {
  p.AtLabel(4000);
  auto& files = p.files;
  auto& printer = p.printer;
  std::string line;  // the line just read, its storage kept from line to line
  // The data lines just read: one, and the lines behind it that the file's buffer holds whole,
  // each taken from the file when its turn to be written comes. An end test before any of
  // those would find data left, so this is the end test, the read and the write of one line
  // after another.
  console::FileLines lines;
  while (!files.FileAtEnd(program::kTableFile)) {
    files.FileReadLines(program::kTableFile, lines);
    printer.PrinterWrite(lines);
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
