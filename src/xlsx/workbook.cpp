// The workbook through libxlsxwriter. In its constant-memory mode each row goes to a temporary
// file once the next one is begun, so every sheet is written from its top row down; what the
// sheets need at their end (column widths, "Confronti" and its chart) is kept here and written
// at the close. That mode leaves out the library's worksheet tables and merged cells, which
// these sheets do without: a block is a range under one bold header row.
#include "xlsx/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace xlsx {

namespace {

constexpr const char* kIndexSheet = "Indice";
constexpr const char* kComparisonSheet = "Confronti";
// The index's columns: the table's file, its scope (the columns that "Confronti" begins with
// too) and its heading.
constexpr std::string_view kIndexColumns[] = {"file",    "ambito", "codice", "nome",
                                              "regione", "area",   "titolo"};
constexpr int kScopeColumns = 5;
// Column widths, in characters: at least, at most, and what is added to the longest text.
constexpr double kNarrowest = 6;
constexpr double kWidest = 60;
constexpr double kMargin = 2;

// The characters of the UTF-8 `text`.
std::size_t Characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The widths a sheet's columns need, from the texts written in them.
class Widths {
 public:
  void Note(int column, std::string_view text) {
    if (column >= static_cast<int>(chars_.size())) chars_.resize(column + 1, 0);
    chars_[column] = std::max(chars_[column], Characters(text));
  }

  void Apply(lxw_worksheet* sheet) const {
    for (std::size_t column = 0; column < chars_.size(); ++column) {
      const double width =
          std::clamp(static_cast<double>(chars_[column]) + kMargin, kNarrowest, kWidest);
      worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                           width, nullptr);
    }
  }

 private:
  std::vector<std::size_t> chars_;
};

// The number that the digits `code` write, or nothing (the national table's empty code).
std::optional<double> CodeNumber(std::string_view code) {
  if (code.empty()) return std::nullopt;
  double value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The row of "Confronti" of one scope: who it is and the cells of its table's total row.
struct Comparison {
  model::ScopeInfo scope;
  std::vector<model::Cell> cells;
};

// The row that holds a table's total: the last data row of its first block.
const model::Row* TotalRow(const model::Table& table) {
  if (!table.Fits() || table.blocks.empty() || table.blocks.front().rows.empty()) return nullptr;
  return &table.blocks.front().rows.back();
}

}  // namespace

struct Workbook::Parts {
  lxw_workbook* book = nullptr;
  lxw_format* bold = nullptr;
  lxw_format* header = nullptr;
  lxw_format* link = nullptr;
  // Its storage lives as long as the workbook: the library keeps the pointer.
  std::string temporaries;
  bool whole = false;

  lxw_worksheet* index = nullptr;
  lxw_row_t index_row = 0;
  Widths index_widths;

  std::vector<Comparison> comparisons;
  std::vector<std::string> figure_names;  // the national table's, else the first table's
  bool named_by_national = false;

  // Writes `text` at `row`, `column` of `sheet`, noting its width in `widths` (when given).
  void Text(lxw_worksheet* sheet, lxw_row_t row, int column, std::string_view text, Widths* widths,
            lxw_format* format = nullptr) {
    if (text.empty()) return;
    const std::string copy(text);
    worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column), copy.c_str(), format);
    if (widths) widths->Note(column, text);
  }

  // Writes `cell`: a figure as a number, "-" and texts as texts, an empty cell not at all.
  void Value(lxw_worksheet* sheet, lxw_row_t row, int column, const model::Cell& cell,
             Widths& widths) {
    switch (cell.kind) {
      case model::CellKind::kEmpty:
        return;
      case model::CellKind::kFigure:
        worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column),
                               static_cast<double>(cell.figure), nullptr);
        widths.Note(column, std::to_string(cell.figure));
        return;
      case model::CellKind::kNone:
      case model::CellKind::kText:
        Text(sheet, row, column, cell.text, &widths);
        return;
    }
  }

  void Scope(lxw_worksheet* sheet, lxw_row_t row, int column, const model::ScopeInfo& scope,
             Widths& widths) {
    Text(sheet, row, column, scope.kind, &widths);
    if (const std::optional<double> code = CodeNumber(scope.code)) {
      worksheet_write_number(sheet, row, static_cast<lxw_col_t>(column + 1), *code, nullptr);
      widths.Note(column + 1, scope.code);
    } else {
      Text(sheet, row, column + 1, scope.code, &widths);
    }
    Text(sheet, row, column + 2, scope.name, &widths);
    Text(sheet, row, column + 3, scope.region, &widths);
    Text(sheet, row, column + 4, scope.area, &widths);
  }

  void TableSheet(const std::string& name, const model::Table& table) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    if (!sheet) throw WorkbookFailure{"il foglio " + name + " non si aggiunge"};
    Widths widths;
    lxw_row_t row = 0;
    Text(sheet, row, 0, table.heading, nullptr, bold);
    row += 2;
    if (table.Fits()) {
      for (const model::Block& block : table.blocks) {
        const bool sub_rows = std::any_of(block.rows.begin(), block.rows.end(),
                                          [](const model::Row& r) { return r.IsSubRow(); });
        const int first_value = sub_rows ? 2 : 1;
        Text(sheet, row, 0, block.section, &widths, header);
        if (sub_rows) worksheet_write_blank(sheet, row, 1, header);
        for (std::size_t j = 0; j < block.columns.size(); ++j) {
          const int column = first_value + static_cast<int>(j);
          if (block.columns[j].empty())
            worksheet_write_blank(sheet, row, static_cast<lxw_col_t>(column), header);
          else
            Text(sheet, row, column, block.columns[j], &widths, header);
        }
        if (&block == &table.blocks.front()) worksheet_freeze_panes(sheet, row + 1, 1);
        ++row;
        for (std::size_t i = 0; i < block.rows.size(); ++i) {
          const model::Row& data = block.rows[i];
          Text(sheet, row, 0, block.TopLabel(i), &widths);
          if (data.IsSubRow()) Text(sheet, row, 1, data.label, &widths);
          for (std::size_t j = 0; j < data.cells.size(); ++j)
            Value(sheet, row, first_value + static_cast<int>(j), data.cells[j], widths);
          ++row;
        }
        ++row;
      }
    } else {
      // As the page shows it, cell by cell.
      for (const model::Line& line : table.lines) {
        for (std::size_t j = 0; j < line.cells.size(); ++j)
          Value(sheet, row, static_cast<int>(j), line.cells[j], widths);
        ++row;
      }
      ++row;
    }
    // The notes run on to the right as they are: they do not widen the first column.
    for (const std::string& note : table.notes) {
      Text(sheet, row, 0, note, nullptr);
      ++row;
    }
    widths.Apply(sheet);
  }

  void IndexRow(const std::string& name, const model::Table& table, const model::ScopeInfo& scope) {
    ++index_row;
    const std::string target = "internal:'" + name + "'!A1";
    worksheet_write_url_opt(index, index_row, 0, target.c_str(), link, name.c_str(), nullptr);
    index_widths.Note(0, name);
    Scope(index, index_row, 1, scope, index_widths);
    Text(index, index_row, 1 + kScopeColumns, table.heading, &index_widths);
  }

  void Compare(const model::TableId& id, const model::Table& table, const model::ScopeInfo& scope) {
    Comparison comparison{scope, {}};
    if (const model::Row* total = TotalRow(table)) {
      comparison.cells = total->cells;
      const bool national = id.scope == model::Scope::kNational;
      if (national || (figure_names.empty() && !named_by_national)) {
        figure_names = table.blocks.front().columns;
        named_by_national = national;
      }
    }
    comparisons.push_back(std::move(comparison));
  }

  void ComparisonSheet() {
    lxw_worksheet* sheet = workbook_add_worksheet(book, kComparisonSheet);
    if (!sheet)
      throw WorkbookFailure{std::string("il foglio ") + kComparisonSheet + " non si aggiunge"};
    Widths widths;
    for (int column = 0; column < kScopeColumns; ++column)
      Text(sheet, 0, column, kIndexColumns[column + 1], &widths, header);
    std::size_t figures = figure_names.size();
    for (const Comparison& c : comparisons) figures = std::max(figures, c.cells.size());
    for (std::size_t j = 0; j < figures; ++j) {
      const int column = kScopeColumns + static_cast<int>(j);
      if (j < figure_names.size() && !figure_names[j].empty())
        Text(sheet, 0, column, figure_names[j], &widths, header);
      else
        worksheet_write_blank(sheet, 0, static_cast<lxw_col_t>(column), header);
    }
    lxw_row_t row = 0;
    std::optional<lxw_row_t> first_region;
    lxw_row_t last_region = 0;
    for (const Comparison& c : comparisons) {
      ++row;
      Scope(sheet, row, 0, c.scope, widths);
      for (std::size_t j = 0; j < c.cells.size(); ++j)
        Value(sheet, row, kScopeColumns + static_cast<int>(j), c.cells[j], widths);
      if (c.scope.kind == "regione") {
        if (!first_region) first_region = row;
        last_region = row;
      }
    }
    const lxw_col_t last_column = static_cast<lxw_col_t>(kScopeColumns + figures - 1);
    worksheet_autofilter(sheet, 0, 0, row, last_column);
    worksheet_freeze_panes(sheet, 1, 3);
    widths.Apply(sheet);
    if (figures == 0 || !first_region) return;
    // The last figure of the total row, region by region.
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_BAR);
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    chart_series_set_categories(series, kComparisonSheet, *first_region, 2, last_region, 2);
    chart_series_set_values(series, kComparisonSheet, *first_region, last_column, last_region,
                            last_column);
    const std::string title = figures <= figure_names.size() && !figure_names.back().empty()
                                  ? figure_names.back()
                                  : "Totale";
    chart_series_set_name(series, title.c_str());
    chart_title_set_name(chart, (title + " per regione").c_str());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_options placement{};
    placement.x_scale = 1.5;
    placement.y_scale = 2;
    worksheet_insert_chart_opt(sheet, 1, last_column + 2, chart, &placement);
  }
};

bool Workbook::Available() { return true; }

Workbook::Workbook(const std::string& path, const std::string& temporaries, bool whole)
    : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  p.temporaries = temporaries;
  p.whole = whole;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = p.temporaries.data();
  p.book = workbook_new_opt(path.c_str(), &options);
  if (!p.book) throw WorkbookFailure{"la libreria dei fogli di calcolo non ha memoria"};
  p.bold = workbook_add_format(p.book);
  format_set_bold(p.bold);
  p.header = workbook_add_format(p.book);
  format_set_bold(p.header);
  format_set_bottom(p.header, LXW_BORDER_THIN);
  p.link = workbook_get_default_url_format(p.book);
  if (!whole) return;
  p.index = workbook_add_worksheet(p.book, kIndexSheet);
  for (std::size_t column = 0; column < std::size(kIndexColumns); ++column)
    p.Text(p.index, 0, static_cast<int>(column), kIndexColumns[column], &p.index_widths, p.header);
  worksheet_freeze_panes(p.index, 1, 1);
}

Workbook::~Workbook() {
  if (parts_->book) lxw_workbook_free(parts_->book);
}

void Workbook::Add(const model::TableId& id, const model::Table& table) {
  const std::string name = model::DataFileName(id);
  parts_->TableSheet(name, table);
  if (!parts_->whole) return;
  const model::ScopeInfo scope = model::DescribeScope(id);
  parts_->IndexRow(name, table, scope);
  parts_->Compare(id, table, scope);
}

void Workbook::Close() {
  Parts& p = *parts_;
  if (p.whole) {
    worksheet_autofilter(p.index, 0, 0, p.index_row,
                         static_cast<lxw_col_t>(std::size(kIndexColumns) - 1));
    p.index_widths.Apply(p.index);
    p.ComparisonSheet();
  }
  lxw_workbook* book = p.book;
  p.book = nullptr;  // closed, and freed, by the library whatever happens
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR)
    throw WorkbookFailure{std::string("la libreria dei fogli di calcolo dice: ") +
                          lxw_strerror(error)};
}

}  // namespace xlsx
