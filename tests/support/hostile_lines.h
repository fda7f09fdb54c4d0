// Table files that test the reader's line rules and the printer's line placement together:
// each several reader blocks long, so that block edges fall inside them, some with a chosen
// piece (a CR LF split over the edge, a long line across it, ...) placed on every edge.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "console/files.h"

namespace testing_support {

struct HostileFile {
  const char* name;
  std::string bytes;
};

// The bytes of a line of `length` bytes, all ordinary, numbered by `k`.
inline std::string PlainLine(std::size_t k, std::size_t length) {
  std::string line = "R" + std::to_string(k) + " ";
  while (line.size() < length) line += static_cast<char>('a' + (line.size() + k) % 26);
  line.resize(length);
  return line;
}

// Lines made by `line(k)` for k = 0, 1, ..., each followed by `end`, until at least `size`
// bytes.
template <class MakeLine>
std::string Lines(std::size_t size, const std::string& end, MakeLine&& line) {
  std::string out;
  for (std::size_t k = 0; out.size() < size; ++k) out += line(k) + end;
  return out;
}

// 79-byte lines with CR LF up to `edge_offset` bytes before each reader block edge, `piece` there,
// and so on for `edges` edges, then a few more lines.
inline std::string OnEveryEdge(const std::string& piece, std::size_t edge_offset, int edges = 2) {
  constexpr std::size_t kBlock = console::Files::kBufferSize;
  std::string out;
  std::size_t k = 0;
  for (int e = 1; e <= edges; ++e) {
    const std::size_t target = e * kBlock - edge_offset;
    while (out.size() + 81 <= target) out += PlainLine(k++, 79) + "\r\n";
    out += std::string(target - out.size(), 'f');  // the last filler line, shorter
    out += piece;
  }
  for (int i = 0; i < 50; ++i) out += PlainLine(k++, 79) + "\r\n";
  return out;
}

// A mix drawn from a seeded generator: lines of 0 to 300 bytes of any byte but CR and Ctrl-Z,
// ended by CR LF, CR, CR LF LF, LF CR (which does not end a line) or nothing.
inline std::string SeededMix(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  const char* ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\r\n\n", "\n\r", "\r\n\n\n", ""};
  while (out.size() < size) {
    const std::size_t length = random() % 4 == 0 ? random() % 301 : 70 + random() % 11;
    for (std::size_t i = 0; i < length; ++i) {
      char c = static_cast<char>(random() & 0xFF);
      if (c == '\r' || c == '\x1a') c = 'x';
      if (random() % 50 == 0) c = '\n';
      out += c;
    }
    out += ends[random() % 8];
  }
  return out;
}

// The table of hostile table files.
inline std::vector<HostileFile> HostileFiles() {
  constexpr std::size_t kBlock = console::Files::kBufferSize;
  const std::size_t size = 2 * kBlock + kBlock / 2;
  auto length = [](std::size_t n) { return [n](std::size_t k) { return PlainLine(k, n); }; };
  std::string ctrl_z = Lines(size, "\r\n", length(79));
  ctrl_z.insert(kBlock + 1000, "\x1a");
  std::string ctrl_z_after_cr = Lines(size, "\r\n", length(79));
  ctrl_z_after_cr.insert(ctrl_z_after_cr.find('\r', kBlock) + 1, "\x1a");
  return {
      {"lines of 79", Lines(size, "\r\n", length(79))},
      {"lines of 80", Lines(size, "\r\n", length(80))},
      {"lines of 41", Lines(size, "\r\n", length(41))},
      {"short lines of 30", Lines(size, "\r\n", length(30))},
      {"lines of 1 to 300",
       Lines(size, "\r\n", [](std::size_t k) { return PlainLine(k, (k * 37) % 301); })},
      {"lines of 254 to 256",
       Lines(size, "\r\n", [](std::size_t k) { return PlainLine(k, 254 + k % 3); })},
      {"lone line feeds inside lines",
       Lines(size, "\r\n",
             [](std::size_t k) { return PlainLine(k, 30) + "\n" + PlainLine(k, 48); })},
      {"line feed before the CR",
       Lines(size, "\r\n",
             [](std::size_t k) { return PlainLine(k, 40) + "\n\r" + PlainLine(k, 20); })},
      {"CR without LF", Lines(size, "\r", length(79))},
      {"CR LF LF", Lines(size, "\r\n\n", length(79))},
      {"empty lines between", Lines(size, "\r\n\r\n", length(79))},
      {"line feeds only", Lines(size, "\n", length(79))},
      {"Ctrl-Z in the middle of a line", ctrl_z},
      {"Ctrl-Z right after a CR", ctrl_z_after_cr},
      {"CR at the end of a block, LF at the start of the next", OnEveryEdge("x\r\nyz\r\n", 2)},
      {"CR LF at the end of a block, LF at the start of the next", OnEveryEdge("x\r\n\nyz\r\n", 3)},
      {"a line of 79 across the edge", OnEveryEdge(PlainLine(7, 79) + "\r\n", 40)},
      {"a line of 300 across the edge", OnEveryEdge(PlainLine(7, 300) + "\r\n", 100)},
      {"a line of 255 ending on the edge", OnEveryEdge(PlainLine(7, 255) + "\r\n", 255)},
      {"LF at the end of a block, CR at the start of the next", OnEveryEdge("ab\n\rcd\r\n", 3)},
      {"a seeded mix", SeededMix(size, 42)},
      {"another seeded mix", SeededMix(size, 7)},
  };
}

}  // namespace testing_support
