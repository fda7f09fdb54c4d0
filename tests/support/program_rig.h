// A whole program on scripted keys, in a fresh temporary folder that is the current directory
// while the rig lives, with a printer that records what it receives and can fail on a chosen
// byte. Screens can be captured at every key the program takes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/printer.h"
#include "console/trap.h"
#include "frame/run.h"
#include "program/program.h"
#include "program/services.h"
#include "support/fakes.h"
#include "support/folders.h"

namespace testing_support {

// A folder made for one test and made the current directory until the test ends.
class TempDir {
 public:
  TempDir() : path_(scratch_.path()), old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path_);
  }
  ~TempDir() { std::filesystem::current_path(old_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to the file `name` in the folder.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }

 private:
  ScratchFolder scratch_;
  std::filesystem::path path_;
  std::filesystem::path old_;
};

// Keeps every byte it accepts; from byte `fail_at` on (counted over the whole run) it answers
// `failure` and takes nothing more. Notes where each printout ended.
struct PaperTrail {
  std::string bytes;
  std::size_t fail_at = SIZE_MAX;
  console::PrinterStatus failure = console::PrinterStatus::TimeOut;
  bool fail_once = false;  // after one failure the printer takes bytes again
  int sends = 0;
  // How many bytes stood on the paper at each end of a printout, and the answer to an end.
  std::vector<std::size_t> ends_at;
  console::PrinterStatus end_answer = console::PrinterStatus::Accepted;
};

class RecordingPrinter : public console::PrinterDevice {
 public:
  explicit RecordingPrinter(PaperTrail& trail) : trail_(trail) {}
  console::PrinterStatus Send(const std::uint8_t* bytes, std::size_t size, std::size_t& accepted,
                              const console::PrinterOfferEnd&) override {
    ++trail_.sends;
    accepted = 0;
    while (accepted < size) {
      if (trail_.bytes.size() >= trail_.fail_at) {
        if (trail_.fail_once) trail_.fail_at = SIZE_MAX;
        return trail_.failure;
      }
      trail_.bytes.push_back(static_cast<char>(bytes[accepted++]));
    }
    return console::PrinterStatus::Accepted;
  }
  console::PrinterStatus EndPrintout() override {
    trail_.ends_at.push_back(trail_.bytes.size());
    return trail_.end_answer;
  }

 private:
  PaperTrail& trail_;
};

// Scripted keys that also keep a copy of the screen as it stood when each key was taken.
class WatchingKeys : public ScriptedKeys {
 public:
  std::string Poll() override {
    std::string key = ScriptedKeys::Poll();
    if (!key.empty() && watch) screens.push_back(watch->screen());
    return key;
  }
  const console::Console* watch = nullptr;
  std::vector<console::Screen> screens;
};

// How a run of the program ended.
struct Outcome {
  bool ended = false;        // through the end of the program
  bool out_of_keys = false;  // waiting for a key the script does not have
  int status = -1;
  std::string note;
};

struct ProgramRig {
  TempDir dir;
  WatchingKeys keys;
  RecordingTones tones;
  TestHost host;
  PaperTrail paper;
  program::Services services{keys, tones, host,
                             [this] { return std::make_unique<RecordingPrinter>(paper); }};
  console::Files& files = services.files;
  console::Console& con = services.con;
  console::Printer& printer = services.printer;
  console::Trap& trap = services.trap;
  program::Program& p = services.program;

  ProgramRig() { keys.watch = &con; }

  // Runs `body` until the program ends or waits for a key that is not scripted.
  template <class Body>
  Outcome Until(Body&& body) {
    Outcome outcome;
    try {
      body();
    } catch (const ProgramEnded& end) {
      outcome.ended = true;
      outcome.status = end.status;
      outcome.note = end.note;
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
