// A table read into blocks. The lines of the table data file are taken in order: a rule (a line
// of box-drawing characters with a horizontal among them) ends a run of rows; a run that holds
// no figure in its value cells and follows a rule is a header and begins a block; any other
// run is data of the block above it. Every row of a block has the block's columns.
#include "model/table.h"

#include <algorithm>
#include <limits>

#include "console/cp437.h"
#include "model/lines.h"
#include "program/program.h"

namespace model {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The figure that `text` spells: digits alone, or one to three digits followed by groups of a
// point and three digits; nothing for any other text and for a number too large to hold.
std::optional<std::int64_t> Figure(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t head = std::min(text.find('.'), text.size());
  if (head == 0 || !std::all_of(text.begin(), text.begin() + head, IsDigit)) return std::nullopt;
  if (head < text.size()) {
    if (head > 3 || (text.size() - head) % 4 != 0) return std::nullopt;
    for (std::size_t i = head; i < text.size(); i += 4) {
      if (text[i] != '.' || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3]))
        return std::nullopt;
    }
  }
  std::int64_t value = 0;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  for (char c : text) {
    if (c == '.') continue;
    const int digit = c - '0';
    if (value > (kMost - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool HoldsFigure(const Cell& cell) {
  return cell.kind == CellKind::kFigure || cell.kind == CellKind::kNone;
}

// Whether a line's `cells` hold a figure behind the label's column: such a line is no header.
bool HoldsValueFigure(const std::vector<Cell>& cells) {
  return cells.size() > 1 && std::any_of(cells.begin() + 1, cells.end(), HoldsFigure);
}

// The junctions at which line `number` of a table in `form` is cut.
std::span<const int> JunctionsOf(Form form, std::size_t number) {
  if (form == Form::kShort) return {};
  if (number < kNarrowFrom) return kWideJunctions;
  return kNarrowJunctions;
}

// The blanks directly before `label`, a view into `line`.
int IndentOf(std::string_view line, std::string_view label) {
  if (label.empty()) return 0;
  std::size_t at = static_cast<std::size_t>(label.data() - line.data());
  int blanks = 0;
  while (at > 0 && line[at - 1] == ' ') {
    --at;
    ++blanks;
  }
  return blanks;
}

// A line that holds cells, as the blocks are made of it.
struct Content {
  std::size_t index;  // its cells: `Table::lines[index]`, the label's column first
  int indent;
  bool after_rule;  // whether the run it belongs to follows a rule
};

Misfit Ragged(std::size_t line, std::size_t has, std::size_t wants) {
  return {line, "la riga " + std::to_string(line) + " ha " + std::to_string(has) +
                    " colonne invece di " + std::to_string(wants)};
}

// The runs of `contents` (each ending at a rule, given as the index one past its last row)
// made into the blocks of `table`; the first line that does not fit goes into its `misfit`.
void MakeBlocks(const std::vector<Content>& contents, const std::vector<std::size_t>& run_ends,
                Table& table) {
  auto line_of = [&table](const Content& content) -> const Line& {
    return table.lines[content.index];
  };
  std::size_t begin = 0;
  for (const std::size_t end : run_ends) {
    if (begin == end) continue;
    const Content& first = contents[begin];
    const std::size_t first_line = line_of(first).number;
    if (!first.after_rule) {
      table.misfit =
          Misfit{first_line, "la riga " + std::to_string(first_line) + " non sta sotto un bordo"};
      return;
    }
    const bool header = std::none_of(
        contents.begin() + static_cast<std::ptrdiff_t>(begin),
        contents.begin() + static_cast<std::ptrdiff_t>(end),
        [&](const Content& content) { return HoldsValueFigure(line_of(content).cells); });
    if (header) {
      Block& block = table.blocks.emplace_back();
      block.number = static_cast<int>(table.blocks.size());
      block.first_line = first_line;
    } else if (table.blocks.empty()) {
      table.misfit = Misfit{first_line, "la riga " + std::to_string(first_line) +
                                            " ha cifre prima di ogni intestazione"};
      return;
    }
    Block& block = table.blocks.back();
    const std::size_t width =
        block.header.empty() ? line_of(first).cells.size() : block.header.front().size();
    for (std::size_t i = begin; i < end; ++i) {
      const Content& content = contents[i];
      const Line& line = line_of(content);
      if (line.cells.size() != width) {
        table.misfit = Ragged(line.number, line.cells.size(), width);
        return;
      }
      if (header) {
        std::vector<std::string>& words = block.header.emplace_back();
        for (const Cell& cell : line.cells) words.push_back(cell.text);
        continue;
      }
      Row& row = block.rows.emplace_back();
      row.line = line.number;
      row.label = line.cells.front().text;
      row.indent = content.indent;
      row.cells.assign(line.cells.begin() + 1, line.cells.end());
      // The nearest row above with a label less indented.
      for (int above = static_cast<int>(block.rows.size()) - 2; above >= 0; --above) {
        const Row& candidate = block.rows[static_cast<std::size_t>(above)];
        if (!candidate.label.empty() && candidate.indent < row.indent) {
          row.parent = above;
          break;
        }
      }
    }
    begin = end;
  }
}

// The joined header words of each column of `block`.
void NameColumns(Block& block) {
  const std::size_t width = block.header.front().size();
  for (std::size_t column = 0; column < width; ++column) {
    std::string words;
    for (const std::vector<std::string>& header_row : block.header) {
      const std::string joined = JoinWords(header_row[column]);
      if (joined.empty()) continue;
      if (!words.empty()) words += ' ';
      words += joined;
    }
    if (column == 0)
      block.section = words;
    else
      block.columns.push_back(words);
  }
}

}  // namespace

Cell MakeCell(std::string_view cp437) {
  Cell cell;
  const std::string_view trimmed = TrimBlanks(cp437);
  if (trimmed.empty()) return cell;
  cell.text = console::Cp437ToUtf8(trimmed);
  if (trimmed == "-") {
    cell.kind = CellKind::kNone;
  } else if (const std::optional<std::int64_t> figure = Figure(trimmed)) {
    cell.kind = CellKind::kFigure;
    cell.figure = *figure;
  } else {
    cell.kind = CellKind::kText;
  }
  return cell;
}

std::string JoinWords(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

const std::string& Block::TopLabel(std::size_t index) const {
  std::size_t top = index;
  while (rows[top].parent >= 0) top = static_cast<std::size_t>(rows[top].parent);
  return rows[top].label;
}

Table MakeTable(std::span<const std::string> data, std::span<const std::string> text, Form form) {
  Table table;
  table.line_count = data.size();
  for (const std::string& note : text) {
    std::string_view line = note;
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    table.notes.push_back(console::Cp437ToUtf8(line));
  }
  if (data.empty()) {
    table.misfit = Misfit{0, "la tabella non ha righe"};
    return table;
  }
  table.heading = console::Cp437ToUtf8(TrimBlanks(data.front()));

  std::vector<Content> contents;
  std::vector<std::size_t> run_ends;  // where each run of `contents` ends
  bool rules = false;
  bool after_rule = false;
  std::vector<std::string_view> cut;
  for (std::size_t number = 2; number <= data.size(); ++number) {
    const std::string& line = data[number - 1];
    if (IsRuleLine(line)) {
      rules = true;
      after_rule = true;
      run_ends.push_back(contents.size());
      continue;
    }
    if (!HoldsCells(line)) continue;
    SplitCells(line, JunctionsOf(form, number), cut);
    Line& shown = table.lines.emplace_back();
    shown.number = number;
    shown.cells.reserve(cut.size());
    for (std::string_view cell : cut) shown.cells.push_back(MakeCell(cell));
    contents.push_back({table.lines.size() - 1, IndentOf(line, cut.front()), after_rule});
  }
  run_ends.push_back(contents.size());
  if (!rules) {
    table.misfit = Misfit{0, "la tabella non ha bordi"};
    return table;
  }
  MakeBlocks(contents, run_ends, table);
  if (!table.misfit && table.blocks.empty())
    table.misfit = Misfit{0, "la tabella non ha intestazioni"};
  if (table.misfit) {
    table.blocks.clear();
    return table;
  }
  for (Block& block : table.blocks) NameColumns(block);
  return table;
}

std::vector<std::string> ReadAllLines(console::Files& files, int number) {
  std::vector<std::string> lines;
  std::string line;
  while (!files.FileAtEnd(number)) {
    files.FileReadLine(number, line);
    lines.push_back(line);
  }
  return lines;
}

Table ReadTable(console::Files& files, Form form) {
  const std::vector<std::string> data = ReadAllLines(files, program::kTableFile);
  return MakeTable(data, ReadAllLines(files, program::kTextFile), form);
}

std::vector<std::size_t> BlockOpenings(std::span<const std::string> lines) {
  std::vector<std::size_t> openings;
  std::vector<std::string_view> cut;
  std::vector<Cell> cells;
  std::optional<std::size_t> rule;  // the rule above the run under way
  bool header = false;              // whether that run holds no figure so far
  bool rows = false;                // whether it holds a row
  auto end_run = [&] {
    if (rule && rows && header) openings.push_back(*rule);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (IsRuleLine(line)) {
      end_run();
      rule = i;
      header = true;
      rows = false;
      continue;
    }
    if (!HoldsCells(line)) continue;
    SplitCells(line, {}, cut);
    cells.clear();
    for (std::string_view cell : cut) cells.push_back(MakeCell(cell));
    rows = true;
    if (HoldsValueFigure(cells)) header = false;
  }
  // The lines after the last rule (the table's notes) close no header: they begin no block.
  return openings;
}

std::optional<int> YearOf(std::string_view heading) {
  for (std::size_t i = 0; i + 4 <= heading.size(); ++i) {
    const bool starts = i == 0 || !IsDigit(heading[i - 1]);
    const bool ends = i + 4 == heading.size() || !IsDigit(heading[i + 4]);
    if (starts && ends &&
        std::all_of(heading.begin() + static_cast<std::ptrdiff_t>(i),
                    heading.begin() + static_cast<std::ptrdiff_t>(i + 4), IsDigit))
      return (heading[i] - '0') * 1000 + (heading[i + 1] - '0') * 100 +
             (heading[i + 2] - '0') * 10 + (heading[i + 3] - '0');
  }
  return std::nullopt;
}

}  // namespace model
