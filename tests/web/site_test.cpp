// The pages of the web edition as text: figures and escapes, a table page's structure (header
// cells, row headers, a sub-row read with its parent, the symbol "-" with its words, the notes),
// a page in the site and one that stands alone, the index's lists and the comparisons' columns.
// What a browser makes of the pages is tested in a real one (tests/web/).
#include "web/site.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text.h"
#include "model/scope.h"
#include "model/table.h"

namespace {

using model::Scope;
using model::TableId;

std::vector<std::string> Cp437Lines(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* line : utf8) lines.push_back(console::Cp437(line));
  return lines;
}

// A short table of two levels, the second with a sub-row, a "-" and a text cell that must be
// escaped.
model::Table SmallTable() {
  const auto data = Cp437Lines({
      "    ANNUARIO 2006 - Diocesi di Prova",
      "┌─────────────────────┬──────────┬──────────┐",
      "│ Grado <scolastico>  │ Istituti │  Classi  │",
      "├─────────────────────┼──────────┼──────────┤",
      "│ Scuola primaria     │    1204  │       -  │",
      "│   statali           │     699  │    2411  │",
      "│ Altro & varie       │      a<b │       7  │",
      "└─────────────────────┴──────────┴──────────┘",
  });
  const std::vector<std::string> text = {"Note \"prime\"", "", "Fonte: prova."};
  return model::MakeTable(data, text, model::Form::kShort);
}

web::Entry Diocese(int code, std::optional<model::Table> table) {
  return {{Scope::kDiocese, code},
          model::DescribeScope({Scope::kDiocese, code}),
          std::move(table),
          table ? "" : "  Questa Diocesi non ha trasmesso i dati !  "};
}

bool Holds(const std::string& page, const std::string& part) {
  return page.find(part) != std::string::npos;
}

TEST(WebText, FiguresWithItalianThousandsAndEscapes) {
  const struct {
    std::int64_t figure;
    const char* shown;
  } figures[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1204, "1.204"},
                 {12345, "12.345"},
                 {435513, "435.513"},
                 {1000000, "1.000.000"},
                 {-1204, "-1.204"}};
  for (const auto& c : figures) EXPECT_EQ(web::ItalianFigure(c.figure), c.shown) << c.figure;
  EXPECT_EQ(web::Escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(web::Escape("Città è"), "Città è");
}

TEST(WebTablePage, BlocksAsTablesWithHeaderCellsAndRowHeaders) {
  const model::Table table = SmallTable();
  ASSERT_TRUE(table.Fits()) << table.misfit->reason;
  const std::string page = web::TablePage(Diocese(106, table), web::Standing::kInSite);
  EXPECT_TRUE(Holds(page, "<html lang=\"it\">"));
  EXPECT_TRUE(Holds(page, "<meta charset=\"utf-8\">"));
  EXPECT_TRUE(Holds(page, "<h1>ANNUARIO 2006 - Diocesi di Prova</h1>"));
  EXPECT_TRUE(Holds(page, "<caption id=\"b1t\">Grado &lt;scolastico&gt;</caption>"));
  EXPECT_TRUE(Holds(page, "<th scope=\"col\">Istituti</th>"));
  EXPECT_TRUE(Holds(page, "<tr><th scope=\"row\">Scuola primaria</th>"));
  EXPECT_TRUE(Holds(page, "<td>1.204</td>"));
  EXPECT_TRUE(Holds(page, "<td><abbr title=\"nessun dato\">-</abbr></td>"));
  // The sub-row: indented, its label read after its parent's.
  EXPECT_TRUE(Holds(page,
                    "<tr class=\"sotto\"><th scope=\"row\"><span class=\"vh\">Scuola "
                    "primaria, </span>statali</th><td>699</td>"));
  EXPECT_TRUE(Holds(page, "<tr><th scope=\"row\">Altro &amp; varie</th><td>a&lt;b</td>"));
  // The notes, without the empty line.
  EXPECT_TRUE(Holds(page, "<p>Note &quot;prime&quot;</p>\n<p>Fonte: prova.</p>"));
  EXPECT_FALSE(Holds(page, "<p></p>"));
}

TEST(WebTablePage, InTheSiteItLinksItsPathAloneItLinksNothing) {
  const model::Table table = SmallTable();
  // Diocese 106 lies in LOMBARDIA (region 8), in the NORD (area 1).
  const std::string in_site = web::TablePage(Diocese(106, table), web::Standing::kInSite);
  EXPECT_TRUE(Holds(in_site, "<link rel=\"stylesheet\" href=\"annuario.css\">"));
  EXPECT_TRUE(Holds(in_site, "<a href=\"N061.html\">Italia</a>"));
  EXPECT_TRUE(Holds(in_site, "<a href=\"N062.html\">NORD</a>"));
  EXPECT_TRUE(Holds(in_site, "<a href=\"R068.html\">LOMBARDIA</a>"));
  EXPECT_TRUE(Holds(in_site, "<a href=\"D06106.html\" aria-current=\"page\">"));
  EXPECT_TRUE(Holds(in_site, "<a href=\"index.html\">"));

  const std::string alone = web::TablePage(Diocese(106, table), web::Standing::kAlone);
  EXPECT_TRUE(Holds(alone, "<style>"));
  EXPECT_FALSE(Holds(alone, "href="));
  EXPECT_FALSE(Holds(alone, "src="));
  EXPECT_TRUE(Holds(alone, "<li>LOMBARDIA</li>"));
}

TEST(WebIndexPage, EveryScopeLinkedAndADioceseWithoutATableWithItsReason) {
  std::vector<web::Entry> entries;
  for (const TableId& id : model::EveryScope()) {
    if (id.scope == Scope::kDiocese && id.code > 12) break;
    entries.push_back(id.code == 12 ? Diocese(12, std::nullopt)
                                    : web::Entry{id, model::DescribeScope(id), SmallTable(), ""});
  }
  const std::string page = web::IndexPage(entries);
  EXPECT_TRUE(Holds(page, "<h1>ANNUARIO 2006</h1>"));
  EXPECT_TRUE(Holds(page, "<a href=\"N061.html\">Italia</a>"));
  EXPECT_TRUE(Holds(page, "<a href=\"N064.html\">Circoscrizione SUD</a>"));
  EXPECT_TRUE(Holds(page, "<a href=\"R0616.html\">Regione pastorale UMBRIA</a>"));
  EXPECT_TRUE(Holds(page, "<a href=\"D061.html\">1 "));
  EXPECT_TRUE(Holds(page, "(Questa Diocesi non ha trasmesso i dati !)"));
  EXPECT_FALSE(Holds(page, "D0612.html"));
  EXPECT_TRUE(Holds(page, "<script defer src=\"annuario.js\">"));
}

TEST(WebComparisonsPage, ColumnsOfTheTotalRowAndAChartOfTheRegions) {
  std::vector<web::Entry> entries;
  for (const TableId& id : model::EveryScope())
    if (id.scope != Scope::kDiocese || id.code == 106)
      entries.push_back({id, model::DescribeScope(id), SmallTable(), ""});
  const std::string page = web::ComparisonsPage(entries);
  // The columns are the total row's figures, named by the national table's first block.
  EXPECT_TRUE(Holds(page, "<th scope=\"col\" data-ordina>Istituti</th>"));
  EXPECT_TRUE(Holds(page, "<th scope=\"col\" data-ordina>Classi</th>"));
  EXPECT_TRUE(Holds(page, "<a href=\"D06106.html\">"));
  // One chart per column, each with its title, description and table of numbers.
  for (const char* id : {"g1", "g2"}) {
    EXPECT_TRUE(Holds(page, std::string("<title id=\"") + id + "t\">")) << id;
    EXPECT_TRUE(Holds(page, std::string("<desc id=\"") + id + "d\">")) << id;
    EXPECT_TRUE(Holds(page, std::string("<caption id=\"") + id + "n\">")) << id;
  }
  EXPECT_FALSE(Holds(page, "<title id=\"g3t\">"));
}

}  // namespace
