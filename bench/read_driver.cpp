// Usage: annuario_read_driver FILE
//
// Opens FILE (looked up in its folder under its name in upper case) as file #1 and reads it
// line by line with FileReadLine until FileAtEnd, as the printing routine does. Prints the
// number of lines and of bytes read; exits 1 on an error.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "bench_support.h"
#include "console/files.h"
#include "console/trap.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path file = fs::absolute(argv[1]);
  if (chdir(file.parent_path().c_str()) != 0) {
    std::perror(file.parent_path().c_str());
    return 1;
  }
  bench::Reader reader;
  console::Files& files = reader.files;
  std::uint64_t lines = 0, bytes = 0;
  try {
    files.FileOpenInput(1, file.filename().string());
    while (!files.FileAtEnd(1)) {
      bytes += files.FileReadLine(1).size();
      ++lines;
    }
  } catch (const console::TrapError& error) {
    std::fprintf(stderr, "error %d\n", error.number);
    return 1;
  }
  std::printf("%ju lines, %ju bytes\n", static_cast<std::uintmax_t>(lines),
              static_cast<std::uintmax_t>(bytes));
  return 0;
}
