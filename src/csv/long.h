// The long form of the export (`--formato lungo`): one row per cell of a table that holds a
// figure, the symbol "-" or text, with the table, its scope, the block, the row and the column
// it stands in; the index of the tables written; and the Data Package (datapackage.json, a
// Table Schema of the long file) that describes the long file to the programs that read it.
// Nothing here reads or writes a file.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "csv/tables.h"
#include "model/table.h"

namespace csv {

// The fields of the long form, in their order: its header row.
inline constexpr std::array<std::string_view, 14> kLongFields = {
    "tabella", "ambito", "codice", "nome", "regione", "area",   "blocco",
    "sezione", "riga",   "voce",   "ncol", "colonna", "valore", "simbolo"};

// The fields of the index of `--esporta tutto` in the form of the pages (indice.csv).
inline constexpr std::array<std::string_view, 7> kIndexFields = {
    "file", "tabella", "ambito", "codice", "nome", "regione", "area"};

// The name of the long file and of its description in the folder of `--esporta tutto`.
inline constexpr std::string_view kLongFileName = "annuario.csv";
inline constexpr std::string_view kDataPackageName = "datapackage.json";

// Appends the header row of the long form (or of the index), ended by CR LF.
void AppendLongHeader(std::string& out, char separator);
void AppendIndexHeader(std::string& out, char separator);

// Appends the rows of `table`, the table `id`, in the long form. A cell of a value column that
// holds a figure gives its `valore`, the symbol "-" and text their `simbolo`; an empty cell no
// row. A sub-row's label is its `voce` under the label of the row it belongs to. A table that
// does not fit the model gives one row per such cell of each of its lines but the first cell,
// which is the row's label: without block, section, column words or sub-row. `appended`, when
// given, is called after the rows of each table row, so that `out` can be written out and
// emptied as it fills.
void AppendLongRows(std::string& out, const TableId& id, const model::Table& table, char separator,
                    const std::function<void()>& appended = {});

// Appends the index row of the table `id`, written as the file `file`.
void AppendIndexRow(std::string& out, const TableId& id, std::string_view file, char separator);

// The datapackage.json of a long file written with `separator`: the package titled by `heading`
// (the national table's, or empty) and its year, the file's CSV dialect and its Table Schema.
std::string DataPackage(std::string_view heading, char separator);

}  // namespace csv
