// The yearbook as a static web site: the index of the scopes the way the main menu offers them,
// one page per table, the page of comparisons between places, the stylesheet and the one small
// script. Every page is whole without the script; the script only adds the diocese filter of
// the index and the sorting of the comparisons. Pages are UTF-8 and link only to one another.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/scope.h"
#include "model/table.h"

namespace web {

// The files of the site beside its pages.
inline constexpr std::string_view kIndexPage = "index.html";
inline constexpr std::string_view kComparisonsPage = "confronti.html";
inline constexpr std::string_view kStylesheet = "annuario.css";
inline constexpr std::string_view kScript = "annuario.js";

// One table of the yearbook as the site shows it: which it is, its scope, and the table read
// from its files; a diocese without a table has none, and `missing` says why as the diocese
// screen does.
struct Entry {
  model::TableId id;
  model::ScopeInfo scope;
  std::optional<model::Table> table;
  std::string missing;
};

// How a table page stands: in the site (its stylesheet and the other pages beside it) or alone
// (its style inside, no link to a page that is not there).
enum class Standing { kInSite, kAlone };

// The page of `entry`'s table, named `PageName(entry.id)` in the site.
std::string TablePage(const Entry& entry, Standing standing);

// The file name of the page of `table`: "N061.html".
std::string PageName(const model::TableId& table);

// The index: the yearbook's heading and every scope of `entries` (the national table, the areas,
// the regions, the dioceses grouped by region), each a link to its page; a diocese without a
// table is listed with the reason.
std::string IndexPage(std::span<const Entry> entries);

// The comparisons: one row per scope with a table and one column per figure of the first
// block's last data row, named from the national table; and for each figure a bar chart of the
// sixteen regions with its numbers in a table beside it.
std::string ComparisonsPage(std::span<const Entry> entries);

// The stylesheet and the script of the site.
std::string_view StylesheetText();
std::string_view ScriptText();

// `figure` with a point between groups of three digits: 1204 as "1.204".
std::string ItalianFigure(std::int64_t figure);

// `text` made safe inside an HTML element or a quoted attribute.
std::string Escape(std::string_view text);

}  // namespace web
