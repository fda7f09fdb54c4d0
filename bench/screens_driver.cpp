// Usage: annuario_screens KEY... (run in the folder of a yearbook)
//
// Runs the whole program on the console model, giving it the keys one at a time, each only
// once the program waits for a key, as a person at a terminal does. At every wait it takes the
// screen the terminal would show then (a 40-column screen on terminal columns 21-60 of a black
// 80x25 terminal) and compares it with the screen of the wait before (the first with an empty
// black terminal). A key is a text of one byte, or "CR" for Enter. When the keys are used up it
// prints one line per shown screen, then the sums over the screens after the first one:
//   screen N: C changed cells, B bytes, V visible bytes
// where B is the UTF-8 bytes of the glyphs of the changed cells (a cell changes when its
// character or its colours do) and V the UTF-8 bytes of the non-blank cells of the screen.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "frame/run.h"
#include "host/printer_system.h"
#include "program/services.h"

namespace {

// A terminal's 80x25 cells, as the front end shows a console screen.
using Image = std::vector<console::Cell>;

Image Show(const console::Screen& screen) {
  Image image(console::kRows * console::kMaxColumns);
  const int offset = screen.Width() == 40 ? 20 : 0;
  for (int r = 1; r <= console::kRows; ++r)
    for (int c = 1; c <= screen.Width(); ++c)
      image[(r - 1) * console::kMaxColumns + offset + c - 1] = screen.At(r, c);
  return image;
}

// The UTF-8 bytes of the glyph of a cell.
std::size_t GlyphBytes(const console::Cell& cell) {
  std::string utf8;
  console::AppendUtf8(console::Cp437ToUnicode(cell.ch), utf8);
  return utf8.size();
}

// Gives one key each time the program waits, and keeps the screen shown at each wait.
class PacedKeys : public console::KeySource {
 public:
  explicit PacedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  std::string Poll() override {
    if (!armed_) return {};
    armed_ = false;
    return keys_[next_++];
  }
  void Wait() override {
    shown.push_back(Show(console->screen()));
    if (next_ == keys_.size()) Report();
    armed_ = true;
  }
  bool TakeBreak() override { return false; }
  void Flush() override {}

  const console::Console* console = nullptr;
  std::vector<Image> shown;

 private:
  [[noreturn]] void Report() {
    Image before(console::kRows * console::kMaxColumns);
    std::size_t total_cells = 0, total_bytes = 0, total_visible = 0;
    for (std::size_t n = 0; n < shown.size(); ++n) {
      std::size_t cells = 0, bytes = 0, visible = 0;
      for (std::size_t i = 0; i < before.size(); ++i) {
        const console::Cell& cell = shown[n][i];
        if (!(cell == before[i])) {
          ++cells;
          bytes += GlyphBytes(cell);
        }
        if (cell.ch != ' ' && cell.ch != 0 && cell.ch != 0xFF) visible += GlyphBytes(cell);
      }
      std::printf("screen %zu: %zu changed cells, %zu bytes, %zu visible bytes\n", n, cells, bytes,
                  visible);
      if (n > 0) {  // what the keys brought, not the title screen itself
        total_cells += cells;
        total_bytes += bytes;
        total_visible += visible;
      }
      before = shown[n];
    }
    std::printf("after the first key: %zu changed cells, %zu bytes, %zu visible bytes\n",
                total_cells, total_bytes, total_visible);
    std::exit(0);
  }

  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  bool armed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> keys;
  for (int i = 1; i < argc; ++i) keys.push_back(std::string(argv[i]) == "CR" ? "\r" : argv[i]);
  PacedKeys paced(keys);
  bench::NoTones tones;
  host::DiskFiles disk;
  program::Services services(paced, tones, disk,
                             [] { return host::OpenSystemPrinter(std::nullopt); });
  paced.console = &services.con;
  const auto end = program::RunToEnd([&] { frame::Run(services.program); });
  if (end && !end->note.empty()) std::fprintf(stderr, "%s\n", end->note.c_str());
  return end ? end->status : 0;
}
