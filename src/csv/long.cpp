// The rows of the long form, the index rows and the Data Package. The fields that repeat (the
// scope's, the block's, the row's, a column's) are made once and copied into every row.
#include "csv/long.h"

#include <optional>

#include "csv/cells.h"

namespace csv {

namespace {

// Appends each of `fields` as a field followed by `separator`.
template <class Texts>
std::string Fields(const Texts& fields, char separator) {
  // The last field gets a separator too, so the result can be put straight in front of further
  // fields; a caller that ends its row here has to take that separator off.
  std::string out;
  for (const auto& field : fields) {
    AppendText(out, field, separator);
    out += separator;
  }
  return out;
}

// Makes the six leading fields that long rows and index rows share. Their order has to stay that
// of the first six names in `kSchema`, from `tabella` to `area`, because nothing checks the values
// against the header.
std::string ScopeFields(const TableId& id, char separator) {
  const model::ScopeInfo scope = model::DescribeScope(id);
  const std::string fields[] = {
      DataFileName(id), std::string(scope.kind), scope.code, scope.name, scope.region, scope.area};
  return Fields(fields, separator);
}

// The names go out as they are, not through `AppendText`, so a name must not hold the separator, a
// quote or a line break.
void AppendHeader(std::string& out, std::span<const std::string_view> fields, char separator) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    out += fields[i];
  }
  out += "\r\n";
}

// Appends the last fields of a row: `ncol`, the column's field and separator (`column`), then
// `valore` and `simbolo` of `cell`.
void AppendCell(std::string& out, std::size_t ncol, std::string_view column,
                const model::Cell& cell, char separator) {
  out += std::to_string(ncol);
  out += separator;
  out += column;
  // Each case writes exactly one separator, so `valore` and `simbolo` are both present whatever
  // the kind. With ";", `ncol` 3 and the column "Totale;", the figure 120 gives "3;Totale;120;"
  // and a text cell "n.d." gives "3;Totale;;n.d.".
  switch (cell.kind) {
    case model::CellKind::kFigure:
      out += std::to_string(cell.figure);
      out += separator;
      break;
    case model::CellKind::kNone:
    case model::CellKind::kText:
      out += separator;
      AppendText(out, cell.text, separator);
      break;
    case model::CellKind::kEmpty:
      out += separator;
      break;
  }
  out += "\r\n";
}

// `text` as a JSON string.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where `char` is signed, the bytes of an accented letter in UTF-8 are negative and would pass
    // the test for control characters below; as unsigned they are 0x80 or more and are copied
    // unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A field of the Table Schema: its name (one of `kLongFields`), its type and what it holds.
struct SchemaField {
  std::string_view name;
  std::string_view type;
  std::string_view description;
};
constexpr SchemaField kSchema[] = {
    {"tabella", "string", "il file della tabella (N061, R068, D06106)"},
    {"ambito", "string", "nazionale, area, regione o diocesi"},
    {"codice", "integer",
     "il codice dell'area, della regione o della diocesi; vuoto per "
     "la tabella nazionale"},
    {"nome", "string", "il nome dell'ambito"},
    {"regione", "string", "la regione pastorale dell'ambito (di una regione, sé stessa)"},
    {"area", "string", "l'area dell'ambito (NORD, CENTRO, SUD)"},
    {"blocco", "integer", "il numero del blocco nella tabella, da 1"},
    {"sezione", "string", "le parole d'intestazione della prima colonna del blocco"},
    {"riga", "string", "l'etichetta della riga"},
    {"voce", "string", "l'etichetta della sottoriga (rientrata sotto la riga), o vuoto"},
    {"ncol", "integer", "il numero della colonna nel blocco, da 1"},
    {"colonna", "string", "le parole d'intestazione della colonna"},
    {"valore", "integer", "la cifra; vuoto dove la tabella non ne ha"},
    {"simbolo", "string",
     "- dove la tabella mostra -, il testo di una cella di testo, "
     "altrimenti vuoto"},
};
// Compares the counts first, so that the loop stays within both arrays, then the names in order. A
// column added, renamed or moved in only one of the two lists stops the build; types and
// descriptions are not compared.
constexpr bool SchemaFollowsTheFields() {
  if (std::size(kSchema) != kLongFields.size()) return false;
  for (std::size_t i = 0; i < kLongFields.size(); ++i)
    if (kSchema[i].name != kLongFields[i]) return false;
  return true;
}
static_assert(SchemaFollowsTheFields());

}  // namespace

void AppendLongHeader(std::string& out, char separator) {
  AppendHeader(out, kLongFields, separator);
}

void AppendIndexHeader(std::string& out, char separator) {
  AppendHeader(out, kIndexFields, separator);
}

// `appended`, which may be empty, is called after each line or row of the table, even one that
// added nothing. `out` is only ever appended to and never read back, so the callback may write out
// and clear what it holds.
void AppendLongRows(std::string& out, const TableId& id, const model::Table& table, char separator,
                    const std::function<void()>& appended) {
  const std::string scope = ScopeFields(id, separator);
  const std::string no_column(1, separator);  // an empty `colonna` and its separator
  // Without blocks to go by, the rows come from the raw lines: the first cell becomes `riga`,
  // while `blocco`, `sezione`, `voce` and `colonna` stay empty. Every line needs at least one
  // cell.
  if (!table.Fits()) {
    // blocco, sezione, riga, voce.
    for (const model::Line& line : table.lines) {
      std::string row = scope + separator + separator;
      AppendText(row, line.cells.front().text, separator);
      row += separator;
      row += separator;
      // Cell 0 is the label, so the index is already the column number counted from 1. Empty cells
      // are skipped but still counted: a label, an empty cell and 5 give one row, with `ncol` 2.
      for (std::size_t i = 1; i < line.cells.size(); ++i) {
        if (line.cells[i].kind == model::CellKind::kEmpty) continue;
        out += row;
        AppendCell(out, i, no_column, line.cells[i], separator);
      }
      if (appended) appended();
    }
    return;
  }
  for (const model::Block& block : table.blocks) {
    std::string block_fields = scope + std::to_string(block.number) + separator;
    AppendText(block_fields, block.section, separator);
    block_fields += separator;
    // Made once per block, each with its separator, the form in which `AppendCell` expects its
    // column.
    std::vector<std::string> columns;
    for (const std::string& column : block.columns) {
      std::string field;
      AppendText(field, column, separator);
      columns.push_back(field + separator);
    }
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      const model::Row& row = block.rows[r];
      std::string row_fields = block_fields;
      // `riga` takes its label from `TopLabel`, and `voce` is filled only for a sub-row, with that
      // row's own label. Both separators are written either way, which keeps the later fields in
      // their columns.
      AppendText(row_fields, block.TopLabel(r), separator);
      row_fields += separator;
      if (row.IsSubRow()) AppendText(row_fields, row.label, separator);
      row_fields += separator;
      for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (row.cells[c].kind == model::CellKind::kEmpty) continue;
        out += row_fields;
        // `c` counts from 0 and `ncol` from 1. A row must not have more cells than its block has
        // columns, as the index into `columns` is not checked.
        AppendCell(out, c + 1, columns[c], row.cells[c], separator);
      }
      if (appended) appended();
    }
  }
}

void AppendIndexRow(std::string& out, const TableId& id, std::string_view file, char separator) {
  AppendText(out, file, separator);
  out += separator;
  std::string scope = ScopeFields(id, separator);
  scope.pop_back();  // the last field's separator
  out += scope;
  out += "\r\n";
}

std::string DataPackage(std::string_view heading, char separator) {
  // The year is optional: with 1990 the package is named "annuario-1990" and has an `anno`;
  // without one it is plain "annuario" and `anno` is left out.
  const std::optional<int> year = model::YearOf(heading);
  std::string out = "{\n";
  out += "  \"profile\": \"tabular-data-package\",\n";
  out += "  \"name\": " + Json(year ? "annuario-" + std::to_string(*year) : "annuario") + ",\n";
  if (!heading.empty()) out += "  \"title\": " + Json(heading) + ",\n";
  if (year) out += "  \"anno\": " + std::to_string(*year) + ",\n";
  out += "  \"resources\": [\n";
  out += "    {\n";
  out += "      \"profile\": \"tabular-data-resource\",\n";
  out += "      \"name\": \"annuario\",\n";
  out += "      \"path\": " + Json(kLongFileName) + ",\n";
  out += "      \"format\": \"csv\",\n";
  out += "      \"mediatype\": \"text/csv\",\n";
  out += "      \"encoding\": \"utf-8\",\n";
  out += "      \"dialect\": {\n";
  // Must be the separator the rows were written with, or readers of the package will split them
  // wrongly.
  out += "        \"delimiter\": " + Json(std::string(1, separator)) + ",\n";
  out += "        \"lineTerminator\": \"\\r\\n\",\n";
  out += "        \"quoteChar\": \"\\\"\",\n";
  out += "        \"doubleQuote\": true,\n";
  out += "        \"skipInitialSpace\": false,\n";
  out += "        \"header\": true\n";
  out += "      },\n";
  out += "      \"schema\": {\n";
  out += "        \"fields\": [\n";
  for (std::size_t i = 0; i < std::size(kSchema); ++i) {
    const SchemaField& field = kSchema[i];
    out += "          {\"name\": " + Json(field.name) + ", \"type\": " + Json(field.type) +
           ", \"description\": " + Json(field.description);
    // A validator refuses any other value, so a new kind of scope has to be added to this list
    // too.
    if (field.name == "ambito")
      out += ", \"constraints\": {\"enum\": [\"nazionale\", \"area\", \"regione\", \"diocesi\"]}";
    // JSON allows no comma after the last element of an array.
    out += i + 1 < std::size(kSchema) ? "},\n" : "}\n";
  }
  out += "        ],\n";
  // Lets the integer columns `codice`, `blocco` and `valore` be empty in a row without failing as
  // numbers.
  out += "        \"missingValues\": [\"\"]\n";
  out += "      }\n";
  out += "    }\n";
  out += "  ]\n";
  out += "}\n";
  return out;
}

}  // namespace csv
