// Usage: annuario_print_driver DATA TEXT PRINTER
//
// Runs the printing routine once, as the table-action dispatch does: DATA (a table data file)
// is open as file #1, TEXT is the table text file, and the printer is the file or device
// PRINTER. Both files are looked up in DATA's folder under their names in upper case, as the
// program does. Prints the number of bytes that reached the printer file; exits 1 on an error.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "tables/printing.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATA TEXT PRINTER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path data = fs::absolute(argv[1]);
  const fs::path text = argv[2];
  const fs::path printer_path = fs::absolute(argv[3]);
  if (chdir(data.parent_path().c_str()) != 0) {
    std::perror(data.parent_path().c_str());
    return 1;
  }

  bench::PrintingProgram run(printer_path.string());
  program::Program& p = run.p;
  p.TableFileName = data.filename().string();
  p.TextFileName = text.filename().string();
  try {
    p.files.FileOpenInput(program::kTableFile, p.TableFileName);
    tables::PrintTable(p);
    p.printer.PrinterFlush();
  } catch (const console::TrapError& error) {
    std::fprintf(stderr, "error %d\n", error.number);
    return 1;
  }
  std::error_code ec;
  std::printf("%ju\n", static_cast<std::uintmax_t>(fs::file_size(printer_path, ec)));
  return 0;
}
