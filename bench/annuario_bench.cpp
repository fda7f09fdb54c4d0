// The benchmarks of the file reader and of the printing routine, on files made at start in a
// temporary folder (removed at the end): "LINES80", 50 MiB of 80-byte lines, and the table
// pair "TABELLA" (50 MiB of 79-byte table lines) and "TESTO" (a few short lines of text). The
// printer is a file in the same folder (or a command writing it). CopyBlocks, a plain
// read/write copy of the table data file in 64 KiB blocks, is the anchor the others are read
// against.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console/files.h"
#include "tables/printing.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFileBytes = 50ull << 20;

// The temporary folder with the benchmark files; made on first use, the current directory
// from then on, removed at exit.
class Folder {
 public:
  static Folder& Get() {
    static Folder folder;
    return folder;
  }
  ~Folder() {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }

  // The size of the file `name` in the folder.
  std::uint64_t Size(const char* name) const { return fs::file_size(path_ / name); }
  std::string Printer() const { return (path_ / "PRINTER.OUT").string(); }

 private:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "annuario-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    old_ = fs::current_path();
    fs::current_path(path_);
    if (!bench::WriteTableFile("LINES80", kFileBytes, 80) ||
        !bench::WriteTableFile("TABELLA", kFileBytes, 79)) {
      std::perror("writing the benchmark files");
      std::exit(1);
    }
    std::FILE* text = std::fopen("TESTO", "wb");
    for (int k = 1; k <= 12; ++k)
      std::fprintf(text, "Nota %d: dati riferiti all'anno scolastico 2005/06.\r\n", k);
    std::fclose(text);
  }

  fs::path path_;
  fs::path old_;
};

// FileReadLine over the whole 80-byte-line file, tested with FileAtEnd before every read.
void FileReadLine(benchmark::State& state) {
  Folder& folder = Folder::Get();
  std::uint64_t lines = 0;
  for (auto _ : state) {
    bench::Reader reader;
    console::Files& files = reader.files;
    files.FileOpenInput(1, "LINES80");
    while (!files.FileAtEnd(1)) {
      std::string line = files.FileReadLine(1);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
    files.FileClose(1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Size("LINES80")));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines) / static_cast<double>(state.iterations()));
}
BENCHMARK(FileReadLine)->Unit(benchmark::kMillisecond);

// The whole printing routine on the 50 MiB table, to a printer file made anew each time.
void PrintTable(benchmark::State& state) {
  Folder& folder = Folder::Get();
  const std::string printer = folder.Printer();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(printer);
    state.ResumeTiming();
    bench::PrintingProgram run(printer);
    run.p.TextFileName = "TESTO";
    run.files.FileOpenInput(program::kTableFile, "TABELLA");
    tables::PrintTable(run.p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * (folder.Size("TABELLA") + folder.Size("TESTO"))));
  state.counters["printed"] = benchmark::Counter(static_cast<double>(fs::file_size(printer)));
}
BENCHMARK(PrintTable)->Unit(benchmark::kMillisecond);

// The printing routine on the same table with the printout in UTF-8: to the printer file
// (ANNUARIO_PRINTER_ENCODING=utf-8), and through a command, `|cat > PRINTER.OUT`, which
// receives UTF-8 by default (one run of cat, fed through a pipe, for the whole printout).
void PrintTableUtf8(benchmark::State& state, bool command) {
  Folder& folder = Folder::Get();
  const std::string printer = folder.Printer();
  const host::PrinterChoice choice =
      command ? host::PrinterChoice{host::PrinterChoice::Kind::Shell, "cat > " + printer}
              : host::PrinterChoice{host::PrinterChoice::Kind::Device, printer};
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(printer);
    state.ResumeTiming();
    bench::PrintingProgram run(choice, console::PrinterEncoding::Utf8);
    run.p.TextFileName = "TESTO";
    run.files.FileOpenInput(program::kTableFile, "TABELLA");
    tables::PrintTable(run.p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * (folder.Size("TABELLA") + folder.Size("TESTO"))));
  state.counters["printed"] = benchmark::Counter(static_cast<double>(fs::file_size(printer)));
}
BENCHMARK_CAPTURE(PrintTableUtf8, File, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrintTableUtf8, Command, true)->Unit(benchmark::kMillisecond);

// The anchor: the table data file copied to the printer file with read and write.
void CopyBlocks(benchmark::State& state) {
  Folder& folder = Folder::Get();
  const std::string printer = folder.Printer();
  std::vector<char> block(64 * 1024);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(printer);
    state.ResumeTiming();
    const int in = open("TABELLA", O_RDONLY);
    const int out = open(printer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ssize_t n;
    while ((n = read(in, block.data(), block.size())) > 0) {
      if (write(out, block.data(), static_cast<std::size_t>(n)) != n) state.SkipWithError("write");
    }
    close(in);
    close(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Size("TABELLA")));
}
BENCHMARK(CopyBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
