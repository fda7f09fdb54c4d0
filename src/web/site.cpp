// The pages of the web edition, written as text: each page the same frame (a head, the path
// from Italia down to the scope, the main part, the links to the index and the comparisons),
// each block of a table one HTML table with its header rows and its row labels as header
// cells, so that a screen reader tells every figure with its column and its row.
#include "web/site.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "scopes/names.h"

namespace web {

namespace {

using model::Scope;
using model::TableId;

constexpr std::string_view kNoFigure = "nessun dato";

// Appends `text` to `out` made safe inside an element or a quoted attribute.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\'':
        entity = "&#39;";
        break;
      default:
        continue;
    }
    out.append(text.substr(from, i - from)).append(entity);
    from = i + 1;
  }
  out.append(text.substr(from));
}

// Appends `figure` with a point between groups of three digits.
void AppendFigure(std::string& out, std::int64_t figure) {
  char shown[32];
  char* at = shown + sizeof shown;
  std::uint64_t magnitude =
      figure < 0 ? 0 - static_cast<std::uint64_t>(figure) : static_cast<std::uint64_t>(figure);
  for (int digits = 0;; ++digits) {
    if (digits > 0 && digits % 3 == 0) *--at = '.';
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    if (magnitude == 0) break;
  }
  if (figure < 0) *--at = '-';
  out.append(at, static_cast<std::size_t>(shown + sizeof shown - at));
}

// Appends ` name="value"` to `out`.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value);
  out += '"';
}

std::string Attribute(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + Escape(value) + "\"";
}

// The page's head and the start of its body: the title, the style (linked in the site, inside
// when the page stands alone) and the script where the page has one.
std::string Head(std::string_view title, Standing standing, bool script) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      Escape(title) + "</title>\n";
  if (standing == Standing::kInSite) {
    out += "<link rel=\"stylesheet\"" + Attribute("href", kStylesheet) + ">\n";
    if (script) out += "<script defer" + Attribute("src", kScript) + "></script>\n";
  } else {
    out += "<style>\n" + std::string(StylesheetText()) + "</style>\n";
  }
  return out + "</head>\n<body>\n";
}

// The links every page of the site ends with.
std::string Foot(Standing standing) {
  if (standing == Standing::kAlone) return "</body>\n</html>\n";
  return "<footer>\n<nav aria-label=\"Sito\">\n<ul class=\"sito\">\n"
         "<li><a href=\"" +
         std::string(kIndexPage) +
         "\">Indice dell'annuario</a></li>\n"
         "<li><a href=\"" +
         std::string(kComparisonsPage) +
         "\">Confronti fra i luoghi</a></li>\n</ul>\n</nav>\n</footer>\n</body>\n</html>\n";
}

// The tables the path from Italia down to `table` passes through, `table` last.
std::vector<TableId> PathTo(const TableId& table, const model::ScopeInfo& scope) {
  std::vector<TableId> path{{Scope::kNational, 0}};
  if (table.scope == Scope::kNational) return path;
  path.push_back({Scope::kArea, scope.area_code});
  if (table.scope == Scope::kArea) return path;
  path.push_back({Scope::kRegion, scope.region_code});
  if (table.scope == Scope::kDiocese) path.push_back(table);
  return path;
}

// Where the scope of `entry` sits: Italia › NORD › LOMBARDIA › Milano, each a link to its page
// in the site, the page's own scope marked as the current one.
std::string Path(const Entry& entry, Standing standing) {
  std::string out = "<nav aria-label=\"Percorso\">\n<ol class=\"percorso\">\n";
  const std::vector<TableId> path = PathTo(entry.id, entry.scope);
  for (const TableId& step : path) {
    const std::string name = model::DescribeScope(step).name;
    const bool current = step == entry.id;
    out += "<li>";
    if (standing == Standing::kAlone)
      out += Escape(name);
    else
      out += "<a" + Attribute("href", PageName(step)) + (current ? " aria-current=\"page\"" : "") +
             ">" + Escape(name) + "</a>";
    out += "</li>\n";
  }
  return out + "</ol>\n</nav>\n";
}

// Appends the labels of the rows that `row` is indented under, from the top, each followed by a
// comma.
void AppendParents(std::string& out, const model::Block& block, const model::Row& row) {
  if (row.parent < 0) return;
  const model::Row& parent = block.rows[static_cast<std::size_t>(row.parent)];
  AppendParents(out, block, parent);
  AppendEscaped(out, parent.label);
  out += ", ";
}

// Appends the cell of a figure, of the symbol "-" (with the words it stands for) or of text.
void AppendCell(std::string& out, const model::Cell& cell) {
  out += "<td";
  switch (cell.kind) {
    case model::CellKind::kFigure:
      out += '>';
      AppendFigure(out, cell.figure);
      out += "</td>";
      return;
    case model::CellKind::kNone:
      out += "><abbr title=\"";
      out += kNoFigure;
      out += "\">-</abbr>";
      break;
    case model::CellKind::kText:
      out += '>';
      AppendEscaped(out, cell.text);
      break;
    case model::CellKind::kEmpty:
      out += '>';
      break;
  }
  out += "</td>";
}

std::string DataCell(const model::Cell& cell) {
  std::string out;
  AppendCell(out, cell);
  return out;
}

// One block as a table: its caption, its header rows (a header cell per column, an empty one as
// an empty cell), its data rows with their labels as row headers. A sub-row's label carries its
// parent's before it, unseen but read with it ("Scuola primaria, statali").
void AppendBlock(std::string& out, const model::Block& block) {
  const std::string id = "b" + std::to_string(block.number);
  out += "<div class=\"scorre\" role=\"region\" tabindex=\"0\"";
  AppendAttribute(out, "aria-labelledby", id + "t");
  out += ">\n<table";
  AppendAttribute(out, "id", id);
  out += ">\n<caption";
  AppendAttribute(out, "id", id + "t");
  out += '>';
  AppendEscaped(out, block.section);
  out += "</caption>\n<thead>\n";
  const std::size_t columns = block.columns.size() + 1;
  for (const std::vector<std::string>& header : block.header) {
    out += "<tr>";
    for (std::size_t c = 0; c < columns; ++c) {
      const std::string text = c < header.size() ? model::JoinWords(header[c]) : std::string();
      if (text.empty()) {
        out += "<td></td>";
        continue;
      }
      out += "<th scope=\"col\">";
      AppendEscaped(out, text);
      out += "</th>";
    }
    out += "</tr>\n";
  }
  out += "</thead>\n<tbody>\n";
  for (const model::Row& row : block.rows) {
    if (row.IsSubRow()) {
      out += "<tr class=\"sotto\"><th scope=\"row\"><span class=\"vh\">";
      AppendParents(out, block, row);
      out += "</span>";
    } else {
      out += "<tr><th scope=\"row\">";
    }
    AppendEscaped(out, row.label);
    out += "</th>";
    for (const model::Cell& cell : row.cells) AppendCell(out, cell);
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n";
}

// A table that does not make blocks: its lines as the page shows them, the first cell of each
// as the row's header.
std::string LinesTable(const model::Table& table) {
  std::string out =
      "<div class=\"scorre\" role=\"region\" tabindex=\"0\" aria-labelledby=\"righe\">\n"
      "<table>\n<caption id=\"righe\">Righe della tabella</caption>\n<tbody>\n";
  for (const model::Line& line : table.lines) {
    out += "<tr>";
    for (std::size_t c = 0; c < line.cells.size(); ++c) {
      if (c == 0)
        out += "<th scope=\"row\">" + Escape(line.cells[c].text) + "</th>";
      else
        out += DataCell(line.cells[c]);
    }
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n</div>\n";
}

// The lines of the table text file, under the tables.
std::string Notes(const model::Table& table) {
  if (table.notes.empty()) return {};
  std::string out =
      "<section class=\"note\" aria-labelledby=\"note\">\n<h2 id=\"note\">Note alla "
      "tavola</h2>\n";
  for (const std::string& note : table.notes)
    if (!note.empty()) out += "<p>" + Escape(model::JoinWords(note)) + "</p>\n";
  return out + "</section>\n";
}

// How a scope is named in a list: "LOMBARDIA", "Diocesi 106 Milano".
std::string ScopeLabel(const Entry& entry) {
  switch (entry.id.scope) {
    case Scope::kNational:
      return "Italia";
    case Scope::kArea:
      return "Circoscrizione " + entry.scope.name;
    case Scope::kRegion:
      return "Regione pastorale " + entry.scope.name;
    case Scope::kDiocese:
      break;
  }
  return "Diocesi di " + entry.scope.name;
}

// The yearbook's heading: what the headings of its tables begin with alike, up to the last
// " - " before they differ; the one heading when there is one table.
std::string YearbookHeading(std::span<const Entry> entries) {
  std::optional<std::string> common;
  for (const Entry& entry : entries) {
    if (!entry.table) continue;
    const std::string& heading = entry.table->heading;
    if (!common) {
      common = heading;
      continue;
    }
    std::size_t same = 0;
    while (same < common->size() && same < heading.size() && (*common)[same] == heading[same])
      ++same;
    if (same < common->size()) common->resize(same);
  }
  if (!common) return "Annuario";
  std::size_t tables = 0;
  for (const Entry& entry : entries) tables += entry.table ? 1 : 0;
  if (tables > 1) {
    const std::size_t cut = common->rfind(" - ");
    if (cut != std::string::npos) common->resize(cut);
  }
  return model::JoinWords(*common);
}

const Entry* Find(std::span<const Entry> entries, const TableId& id) {
  for (const Entry& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

// A link to the page of `entry`, or its name and why it has none.
std::string ListItem(const Entry& entry, std::string_view text, bool searchable) {
  std::string out = "<li";
  if (searchable) out += Attribute("data-nome", scopes::FoldForSearch(entry.scope.name));
  out += ">";
  if (entry.table)
    out += "<a" + Attribute("href", PageName(entry.id)) + ">" + Escape(text) + "</a>";
  else
    out += Escape(text) + " <span class=\"manca\">(" + Escape(model::JoinWords(entry.missing)) +
           ")</span>";
  return out + "</li>\n";
}

// The figures of the last data row of the first block of `table`, by position.
std::vector<const model::Cell*> TotalRow(const model::Table& table) {
  std::vector<const model::Cell*> cells;
  if (table.blocks.empty() || table.blocks.front().rows.empty()) return cells;
  for (const model::Cell& cell : table.blocks.front().rows.back().cells) cells.push_back(&cell);
  return cells;
}

// The value of `cell` for sorting and charting: its figure, or nothing.
std::optional<std::int64_t> FigureOf(const model::Cell* cell) {
  if (cell && cell->kind == model::CellKind::kFigure) return cell->figure;
  return std::nullopt;
}

// A horizontal bar chart of one figure of the sixteen regions, each bar labelled with its value;
// its title and description for a screen reader, its numbers also in a table beside it.
std::string RegionChart(std::size_t column, const std::string& name,
                        std::span<const Entry* const> regions) {
  constexpr int kRowHeight = 22;
  constexpr int kLabelWidth = 150;
  constexpr int kBarWidth = 360;
  constexpr int kValueWidth = 80;
  std::int64_t largest = 0;
  for (const Entry* region : regions) {
    const auto cells = TotalRow(*region->table);
    if (const auto value = FigureOf(column < cells.size() ? cells[column] : nullptr))
      largest = std::max(largest, *value);
  }
  const std::string id = "g" + std::to_string(column + 1);
  const int height = kRowHeight * static_cast<int>(regions.size()) + 8;
  const int width = kLabelWidth + kBarWidth + kValueWidth;
  std::string out =
      "<figure class=\"grafico\"" + Attribute("aria-labelledby", id + "c") + ">\n<figcaption" +
      Attribute("id", id + "c") + ">" + Escape(name) +
      " per regione pastorale</figcaption>\n<svg role=\"img\"" +
      Attribute("viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height)) +
      Attribute("aria-labelledby", id + "t " + id + "d") + ">\n<title" + Attribute("id", id + "t") +
      ">" + Escape(name) + " per regione pastorale</title>\n<desc" + Attribute("id", id + "d") +
      ">Grafico a barre orizzontali: una barra per ciascuna delle " +
      std::to_string(regions.size()) +
      " regioni pastorali, lunga quanto il valore, che è scritto accanto; gli "
      "stessi numeri sono nella tabella che segue.</desc>\n";
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const Entry& region = *regions[i];
    const auto cells = TotalRow(*region.table);
    const std::optional<std::int64_t> value =
        FigureOf(column < cells.size() ? cells[column] : nullptr);
    const int y = 4 + kRowHeight * static_cast<int>(i);
    const int bar = value && largest > 0 ? static_cast<int>(*value * kBarWidth / largest) : 0;
    out += "<text class=\"etichetta\"" + Attribute("x", std::to_string(kLabelWidth - 6)) +
           Attribute("y", std::to_string(y + 15)) + ">" + Escape(region.scope.name) +
           "</text><rect" + Attribute("x", std::to_string(kLabelWidth)) +
           Attribute("y", std::to_string(y + 3)) + Attribute("width", std::to_string(bar)) +
           Attribute("height", std::to_string(kRowHeight - 6)) + "></rect><text class=\"valore\"" +
           Attribute("x", std::to_string(kLabelWidth + bar + 4)) +
           Attribute("y", std::to_string(y + 15)) + ">" +
           (value ? ItalianFigure(*value) : std::string("-")) + "</text>\n";
  }
  out += "</svg>\n<div class=\"scorre\" role=\"region\" tabindex=\"0\"" +
         Attribute("aria-labelledby", id + "n") + ">\n<table class=\"numeri\">\n<caption" +
         Attribute("id", id + "n") + ">" + Escape(name) +
         " per regione pastorale: i numeri</caption>\n<thead>\n<tr><th scope=\"col\">Regione "
         "pastorale</th><th scope=\"col\">" +
         Escape(name) + "</th></tr>\n</thead>\n<tbody>\n";
  for (const Entry* region : regions) {
    const auto cells = TotalRow(*region->table);
    out += "<tr><th scope=\"row\">" + Escape(region->scope.name) + "</th>" +
           DataCell(column < cells.size() ? *cells[column] : model::Cell{}) + "</tr>\n";
  }
  return out + "</tbody>\n</table>\n</div>\n</figure>\n";
}

}  // namespace

std::string Escape(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

std::string ItalianFigure(std::int64_t figure) {
  std::string out;
  AppendFigure(out, figure);
  return out;
}

std::string PageName(const TableId& table) { return model::DataFileName(table) + ".html"; }

std::string TablePage(const Entry& entry, Standing standing) {
  const model::Table& table = *entry.table;
  std::string out;
  out.reserve(64 * 1024);
  out += Head(ScopeLabel(entry) + " \u2013 tabella " + model::DataFileName(entry.id) + " \u2013 " +
                  table.heading,
              standing, false);
  out += "<header>\n" + Path(entry, standing) + "</header>\n<main>\n<h1>" + Escape(table.heading) +
         "</h1>\n";
  if (table.Fits()) {
    for (const model::Block& block : table.blocks) AppendBlock(out, block);
  } else {
    out += LinesTable(table);
  }
  out += Notes(table) + "</main>\n";
  return out + Foot(standing);
}

std::string IndexPage(std::span<const Entry> entries) {
  const std::string heading = YearbookHeading(entries);
  std::string out = Head(heading + " \u2013 indice", Standing::kInSite, true);
  out += "<main>\n<h1>" + Escape(heading) + "</h1>\n";
  out += "<p><a" + Attribute("href", kComparisonsPage) +
         ">Confronti fra i luoghi: i totali di ogni ambito e i grafici delle regioni "
         "pastorali</a></p>\n";
  auto section = [&](std::string_view id, std::string_view title) {
    return "<section" + Attribute("aria-labelledby", id) + ">\n<h2" + Attribute("id", id) + ">" +
           std::string(title) + "</h2>\n";
  };
  auto list = [&](Scope scope, int count, std::string_view id, std::string_view title) {
    std::string part = section(id, title) + "<ul class=\"ambiti\">\n";
    for (int code = scope == Scope::kNational ? 0 : 1;
         code <= (scope == Scope::kNational ? 0 : count); ++code) {
      if (const Entry* entry = Find(entries, {scope, code}))
        part += ListItem(*entry, ScopeLabel(*entry), false);
    }
    return part + "</ul>\n</section>\n";
  };
  out += list(Scope::kNational, 0, "nazionali", "Dati nazionali");
  out += list(Scope::kArea, scopes::kAreas, "circoscrizioni", "Dati NORD-CENTRO-SUD");
  out += list(Scope::kRegion, scopes::kRegions, "regioni", "Dati per regione pastorale");
  out += section("diocesi", "Dati per diocesi") +
         "<div class=\"filtro\" hidden>\n<label for=\"filtro\">Cerca una diocesi per "
         "nome</label>\n<input id=\"filtro\" type=\"search\" autocomplete=\"off\">\n<p "
         "id=\"trovate\" aria-live=\"polite\"></p>\n</div>\n";
  for (int region = 1; region <= scopes::kRegions; ++region) {
    std::string items;
    for (const Entry& entry : entries)
      if (entry.id.scope == Scope::kDiocese && entry.scope.region_code == region)
        items += ListItem(entry, entry.scope.code + " " + entry.scope.name, true);
    if (items.empty()) continue;
    const std::string id = "regione" + std::to_string(region);
    out += "<section class=\"gruppo\"" + Attribute("aria-labelledby", id) + ">\n<h3" +
           Attribute("id", id) + ">" + Escape(scopes::RegionNames()[region - 1]) +
           "</h3>\n<ul class=\"diocesi\">\n" + items + "</ul>\n</section>\n";
  }
  out += "</section>\n</main>\n";
  return out + Foot(Standing::kInSite);
}

std::string ComparisonsPage(std::span<const Entry> entries) {
  std::string out = Head("Confronti fra i luoghi", Standing::kInSite, true);
  out += "<main>\n<h1>Confronti fra i luoghi</h1>\n";
  // The columns: the figures of the national table's total row, named by its first block.
  std::vector<std::string> names;
  if (const Entry* national = Find(entries, {Scope::kNational, 0});
      national && national->table && national->table->Fits() && !national->table->blocks.empty()) {
    const model::Block& first = national->table->blocks.front();
    const std::size_t count = TotalRow(*national->table).size();
    for (std::size_t c = 0; c < count; ++c)
      names.push_back(c < first.columns.size() ? first.columns[c]
                                               : "(" + std::to_string(c + 1) + ")");
  }
  out +=
      "<p>Una riga per ambito, con le cifre della riga del totale del primo blocco di ogni "
      "tabella. Si ordina facendo clic sul titolo di una colonna.</p>\n";
  out +=
      "<div class=\"scorre\" role=\"region\" tabindex=\"0\" aria-labelledby=\"confronti\">\n"
      "<table id=\"tabella-confronti\" class=\"confronti\">\n<caption id=\"confronti\">Totali per "
      "ambito</caption>\n<thead>\n<tr><th scope=\"col\">Ambito</th><th scope=\"col\">Codice</th>"
      "<th scope=\"col\">Nome</th>";
  for (const std::string& name : names)
    out += "<th scope=\"col\" data-ordina>" + Escape(name) + "</th>";
  out += "</tr>\n</thead>\n<tbody>\n";
  std::vector<const Entry*> regions;
  for (const Entry& entry : entries) {
    if (!entry.table || !entry.table->Fits()) continue;
    if (entry.id.scope == Scope::kRegion) regions.push_back(&entry);
    const auto cells = TotalRow(*entry.table);
    out += "<tr><td class=\"t\">" + std::string(entry.scope.kind) + "</td><td>" +
           Escape(entry.scope.code) + "</td><th scope=\"row\"><a" +
           Attribute("href", PageName(entry.id)) + ">" + Escape(entry.scope.name) + "</a></th>";
    for (std::size_t c = 0; c < names.size(); ++c) {
      const model::Cell* cell = c < cells.size() ? cells[c] : nullptr;
      AppendCell(out, cell ? *cell : model::Cell{});
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n";
  out += "<h2>Le regioni pastorali a confronto</h2>\n";
  for (std::size_t c = 0; c < names.size(); ++c) out += RegionChart(c, names[c], regions);
  out += "</main>\n";
  return out + Foot(Standing::kInSite);
}

}  // namespace web
