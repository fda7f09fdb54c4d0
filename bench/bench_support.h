// What the benchmark and the drivers share: a program with no keyboard, no tones and a file
// printer, as the printing routine sees it, and the writing of large table files made of
// 79-byte table lines (code page 437 rules and figures) with CR LF line ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/devices.h"
#include "console/files.h"
#include "host/files.h"
#include "host/printer_file.h"
#include "host/printer_system.h"
#include "program/program.h"
#include "program/services.h"

namespace bench {

// A keyboard with no keys: the printing routine never asks for one.
class NoKeys : public console::KeySource {
 public:
  std::string Poll() override { return {}; }
  void Wait() override { std::abort(); }
  // As the terminal does it: the flag is only exchanged when it is set.
  bool TakeBreak() override {
    return pending_break.load(std::memory_order_relaxed) && pending_break.exchange(false);
  }
  void Flush() override {}
  std::atomic<bool> pending_break{false};
};

// A tone generator that plays every tone at once.
class NoTones : public console::ToneSink {
 public:
  void Queue(const console::Tone&) override {}
  std::size_t Pending() override { return 0; }
  void WaitOne() override {}
};

// The sequential files as the program builds them, on a console without keys.
struct Reader {
  NoKeys keys;
  NoTones tones;
  console::Console con{keys, tones};
  host::DiskFiles disk;
  console::Files files{disk, con};
};

// A whole program whose printer is the file or device at `printer_path` (or, as
// ANNUARIO_PRINTER names it, whatever `choice` says, receiving `encoding`), built as main()
// builds the real one.
struct PrintingProgram {
  explicit PrintingProgram(const std::string& printer_path)
      : services(keys, tones, disk, [printer_path] { return host::OpenPrinterAt(printer_path); }) {}
  PrintingProgram(const host::PrinterChoice& choice,
                  std::optional<console::PrinterEncoding> encoding)
      : services(keys, tones, disk,
                 [choice, encoding] { return host::OpenPrinter(choice, encoding); }) {}

  NoKeys keys;
  NoTones tones;
  host::DiskFiles disk;
  program::Services services;
  console::Files& files = services.files;
  program::Program& p = services.program;
};

// The 79 bytes of table line `k`: a first column, five value columns and the vertical rules
// (code page 437 0xB3) where the table's borders have their junctions.
inline std::string TableLine(std::uint64_t k) {
  char line[96];
  std::snprintf(
      line, sizeof line, "\xB3 Riga %-13llu \xB3%9llu \xB3%9llu \xB3%9llu \xB3%9llu \xB3%10llu\xB3",
      static_cast<unsigned long long>(k), static_cast<unsigned long long>(k * 7 % 1000000),
      static_cast<unsigned long long>(k * 13 % 100000),
      static_cast<unsigned long long>(k * 17 % 10000),
      static_cast<unsigned long long>(k * 19 % 1000),
      static_cast<unsigned long long>(k * 23 % 10000000));
  std::string s(line);
  s.resize(79, ' ');
  return s;
}

// Writes at least `bytes` bytes of lines of `width` bytes (79 for a table file), each ended
// by CR LF, to `path`. Returns false when the file cannot be written.
inline bool WriteTableFile(const std::string& path, std::uint64_t bytes, std::size_t width = 79) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  std::string block;
  std::uint64_t written = 0;
  for (std::uint64_t k = 1; written < bytes; ++k) {
    std::string line = TableLine(k);
    line.resize(width, '-');
    block += line;
    block += "\r\n";
    written += line.size() + 2;
    if (block.size() >= (1u << 20)) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  return std::fclose(out) == 0;
}

}  // namespace bench
