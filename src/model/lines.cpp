// The rules of a table line and its cutting into cells.
#include "model/lines.h"

#include <algorithm>

namespace model {

namespace {

constexpr unsigned char kHorizontal = 0xC4;        // ─
constexpr unsigned char kDoubleHorizontal = 0xCD;  // ═

}  // namespace

bool IsBoxDrawing(unsigned char b) { return b >= 0xB3 && b <= 0xDA; }

bool IsVerticalRule(unsigned char b) {
  return IsBoxDrawing(b) && b != kHorizontal && b != kDoubleHorizontal;
}

bool HoldsCells(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    return c != ' ' && !IsBoxDrawing(static_cast<unsigned char>(c));
  });
}

bool IsRuleLine(std::string_view line) {
  // The second test tells a rule from a blank line, which holds no cells either but draws no
  // horizontal.
  return !HoldsCells(line) && std::any_of(line.begin(), line.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == kHorizontal || b == kDoubleHorizontal;
  });
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Columns count from 1, and `junctions` must be in ascending order, since the iterator moves on
// only when its column is reached. For "ab│cd" with junctions 3, 8 and 12 the cells are "ab", "cd"
// and an empty one.
void SplitCells(std::string_view line, std::span<const int> junctions,
                std::vector<std::string_view>& cells) {
  cells.clear();
  const int length = static_cast<int>(line.size());
  const int last_junction = junctions.empty() ? 0 : junctions.back();
  auto junction = junctions.begin();
  int start = 1;  // the column where the current stretch begins
  bool cut_before = false;
  // The columns from `start` up to `end` (not included) as a cell, when they make one.
  auto take = [&](int end, bool closed) {
    // Both ends are clamped to one past the line, so substr stays in range for junctions beyond
    // it: with length 5, start 9 and end 12 both become 6, an empty cell.
    const int from = std::min(start, length + 1);
    const int to = std::min(end, length + 1);
    const std::string_view cell = TrimBlanks(line.substr(from - 1, std::max(0, to - from)));
    if ((cut_before && closed) || !cell.empty()) cells.push_back(cell);
  };
  // Going on to the last junction is what gives a short line its empty cells.
  for (int column = 1; column <= std::max(length, last_junction); ++column) {
    const bool at_junction = junction != junctions.end() && *junction == column;
    if (at_junction) ++junction;
    const auto byte = column <= length ? static_cast<unsigned char>(line[column - 1]) : ' ';
    const bool rule = IsVerticalRule(byte);
    if (!at_junction && !rule) continue;
    take(column, true);
    cut_before = true;
    // A letter standing at a junction stays in the next cell: start remains on its column.
    start = rule || byte == ' ' ? column + 1 : column;
  }
  // Not closed by a cut, so the tail counts only when it holds text.
  take(length + 1, false);
}

}  // namespace model
