// A whole program on scripted keys, in a fresh temporary folder that is the current directory
// while the rig lives, with the fake printer (support/fake_printer.h). Screens can be captured
// at every key the program takes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/files.h"
#include "console/printer.h"
#include "console/trap.h"
#include "frame/run.h"
#include "host/files.h"
#include "program/program.h"
#include "program/services.h"
#include "support/fake_printer.h"
#include "support/fakes.h"
#include "support/folders.h"

namespace testing_support {

// Scripted keys that also keep a copy of the screen as it stood when each key was taken and,
// when asked, how deep the stack stood then.
class WatchingKeys : public ScriptedKeys {
 public:
  std::string Poll() override {
    volatile char here = 0;
    std::string key = ScriptedKeys::Poll();
    if (!key.empty() && watch) screens.push_back(watch->screen());
    if (!key.empty() && watch_depth) depths.push_back(reinterpret_cast<std::uintptr_t>(&here));
    return key;
  }
  const console::Console* watch = nullptr;
  std::vector<console::Screen> screens;
  bool watch_depth = false;
  std::vector<std::uintptr_t> depths;  // the address of a local of `Poll` at each key
};

// How a run of the program ended.
struct Outcome {
  bool ended = false;        // through the end of the program
  bool out_of_keys = false;  // waiting for a key the script does not have
  int status = -1;
  std::string note;
};

// The machine's files, counting how many are open.
class CountingFiles : public console::FileSystem {
 public:
  std::unique_ptr<console::InputFile> OpenForReading(const std::string& path,
                                                     console::OpenFailure& failure) override {
    std::unique_ptr<console::InputFile> file = disk_.OpenForReading(path, failure);
    if (!file) return file;
    return std::make_unique<Counted>(std::move(file), open);
  }
  std::string CurrentFolder() const override { return disk_.CurrentFolder(); }

  int open = 0;  // files opened and not yet closed

 private:
  class Counted : public console::InputFile {
   public:
    Counted(std::unique_ptr<console::InputFile> file, int& open)
        : file_(std::move(file)), open_(open) {
      ++open_;
    }
    ~Counted() override { --open_; }
    long Read(char* to, std::size_t size) override { return file_->Read(to, size); }
    void WaitForData(int milliseconds) override { file_->WaitForData(milliseconds); }
    bool MayWait() const override { return file_->MayWait(); }
    std::uint64_t Size() const override { return file_->Size(); }

   private:
    std::unique_ptr<console::InputFile> file_;
    int& open_;
  };
  host::DiskFiles disk_;
};

struct ProgramRig {
  TempDir dir;
  WatchingKeys keys;
  RecordingTones tones;
  CountingFiles disk;
  Paper paper;
  // The printer device; a `PaperPrinter` on `paper` unless a test sets another before the
  // first printout.
  program::PlainPrinterFactory make_printer = [this] {
    return std::make_unique<PaperPrinter>(paper);
  };
  std::optional<program::Services> built{std::in_place, keys, tones, disk,
                                         [this] { return make_printer(); }};
  // Valid until `TakeDown`.
  program::Services& services = *built;
  console::Files& files = services.files;
  console::Console& con = services.con;
  console::Printer& printer = services.printer;
  console::Trap& trap = services.trap;
  program::Program& p = services.program;

  ProgramRig() { keys.watch = &con; }

  // Runs `body` until the program ends (caught as `main` catches it) or waits for a key that
  // is not scripted.
  template <class Body>
  Outcome Until(Body&& body) {
    Outcome outcome;
    try {
      if (const auto end = program::RunToEnd(std::forward<Body>(body))) {
        outcome.ended = true;
        outcome.status = end->status;
        outcome.note = end->note;
      }
    } catch (const KeysExhausted&) {
      outcome.out_of_keys = true;
    }
    return outcome;
  }

  // Runs the whole program from start-up.
  Outcome RunProgram() {
    return Until([this] { frame::Run(p); });
  }

  // Makes the program stand as after the title screen: the keypress wait's handler active.
  void PastTitle() { trap.InstallErrorHandler(program::kKeypressHandler); }

  // Takes the services down as the end of `main` does: the printer sends out what it holds
  // and ends its printout, the files close.
  void TakeDown() {
    keys.watch = nullptr;
    built.reset();
  }
};

// A register whose 226 records have the given statuses (all 1 unless named).
inline std::string Register(const std::vector<std::pair<int, int>>& statuses = {}) {
  std::string out;
  for (int k = 1; k <= 226; ++k) {
    int status = 1;
    for (auto [code, s] : statuses)
      if (code == k) status = s;
    out += std::to_string(k) + "," + std::to_string(k % 16 + 1) + "," + std::to_string(status) +
           "\r\n";
  }
  return out;
}

// The text of line `k` of `TableLines`: "Lnn" filled with `fill` to `width` bytes.
inline std::string TableLine(int k, int width = 79, char fill = '.') {
  std::string line = "L" + std::to_string(k);
  line.resize(width, fill);
  return line;
}

// A table data file of `count` lines `TableLine(1)` to `TableLine(count)`, each ended by CR LF.
inline std::string TableLines(int count, int width = 79, char fill = '.') {
  std::string out;
  for (int k = 1; k <= count; ++k) out += TableLine(k, width, fill) + "\r\n";
  return out;
}

}  // namespace testing_support
