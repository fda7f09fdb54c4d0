// The stylesheet and the script of the web edition. The style is for the screen (a narrow one
// too: a wide table scrolls inside its own box, the page does not) and for paper (A4, black on
// white, without the links' underlines and the navigation, a block kept on one page where it
// fits, its header rows repeated on every page). The script adds what a page does not need to
// be read: the diocese filter of the index and the sorting of the comparisons.
#include "web/site.h"

namespace web {

namespace {

// The class names here are the ones site.cpp writes into its markup, so a rename has to be made in
// both places. The sub-row parents' labels (.vh) are clipped to one pixel rather than given
// display: none, which would keep them from a screen reader as well. The hidden rule needs its
// !important so that no class that sets display, now or later, can bring back what the script or
// the markup hides. On paper the scrolling box turns to visible overflow, since what it cuts off
// could not be scrolled to. Escapes such as \203A reach the browser untouched because the literal
// is raw.
constexpr std::string_view kStyle = R"css(:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0 auto; max-width: 66rem; padding: 0 1rem 2rem; font: 1rem/1.5 system-ui,
  sans-serif; color: #1b1b1b; background: #fff; overflow-wrap: break-word; }
a { color: #0b4fa8; }
a:focus, button:focus, input:focus, [tabindex]:focus { outline: 3px solid #a34f00;
  outline-offset: 2px; }
h1 { font-size: 1.5rem; line-height: 1.25; margin: 1rem 0; }
h2 { font-size: 1.25rem; margin: 1.5rem 0 .5rem; }
h3 { font-size: 1.05rem; margin: 1rem 0 .25rem; }
.percorso { display: flex; flex-wrap: wrap; list-style: none; margin: 1rem 0 0; padding: 0; }
.percorso li + li::before { content: "\203A"; padding: 0 .5em; color: #4a4a4a; }
.scorre { overflow-x: auto; max-width: 100%; margin: .75rem 0 1.5rem; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding: .25rem 0; }
th, td { border: 1px solid #8a8a8a; padding: .15rem .45rem; }
thead th { background: #e6edf5; text-align: center; vertical-align: bottom; }
tbody th { text-align: left; font-weight: normal; white-space: nowrap; }
tr.sotto th { padding-left: 1.75rem; }
.vh { position: absolute; width: 1px; height: 1px; margin: -1px; padding: 0; overflow: hidden;
  clip: rect(0 0 0 0); white-space: nowrap; border: 0; }
td { text-align: right; white-space: nowrap; }
td.t { text-align: left; }
abbr[title] { text-decoration: none; cursor: help; }
.note p { margin: .2rem 0; }
.manca { color: #4a4a4a; }
ul.ambiti, ul.diocesi { columns: 16rem; column-gap: 2rem; padding-left: 1.25rem; }
.filtro label { display: block; font-weight: bold; }
.filtro input { font: inherit; padding: .25rem .4rem; width: 100%; max-width: 24rem;
  border: 1px solid #5a5a5a; }
.grafico { margin: 1rem 0 2rem; display: flex; flex-wrap: wrap; gap: 0 2rem;
  align-items: flex-start; }
.grafico figcaption { flex-basis: 100%; font-weight: bold; }
.grafico svg { display: block; flex: 1 1 20rem; max-width: 36rem; height: auto; }
.grafico rect { fill: #2a5d9f; }
.grafico text { font-size: 12px; fill: #1b1b1b; }
.grafico .etichetta { text-anchor: end; }
th button { font: inherit; font-weight: bold; color: inherit; background: none; border: 0;
  padding: 0; cursor: pointer; text-align: inherit; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
footer { border-top: 1px solid #8a8a8a; margin-top: 2rem; }
.sito { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: .5rem 1.5rem; }
[hidden] { display: none !important; }
@media print {
  @page { size: A4; margin: 15mm; }
  body { max-width: none; padding: 0; color: #000; background: #fff; font-size: 10pt; }
  header nav, footer, .filtro { display: none; }
  a { color: #000; text-decoration: none; }
  .scorre { overflow: visible; }
  .scorre, figure { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  thead th { background: none; }
  th, td { border-color: #000; }
  .grafico rect { fill: #000; }
  .grafico text { fill: #000; }
}
)css";

// IndexPage writes the filter box hidden and the script reveals it, so a reader without scripts
// sees no dead control. The data-nome values come from scopes::FoldForSearch, and fold must reduce
// typed text to the same form or nothing matches: "Forlì" becomes "forli". With no words typed,
// every() holds for each item and the whole list returns. Items are set before groups, because a
// group hides when no visible item is left in it. Sorting strips the points AppendFigure puts in,
// so "1.234" counts as 1234 and follows "987", while "-" gives null. Ties use the index in the
// page's first order, not the last sort.
constexpr std::string_view kBehaviour = R"js("use strict";
(function () {
  // A name or a typed text made comparable: lower case, accents and apostrophes taken off.
  function fold(text) {
    return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "")
      .replace(/['`\u00b4\u2018\u2019]/g, "");
  }

  // The index: the dioceses whose names hold every word typed in the filter box.
  var box = document.getElementById("filtro");
  if (box) {
    box.parentNode.hidden = false;
    var items = Array.prototype.slice.call(document.querySelectorAll("li[data-nome]"));
    var groups = Array.prototype.slice.call(document.querySelectorAll("section.gruppo"));
    var told = document.getElementById("trovate");
    box.addEventListener("input", function () {
      var words = fold(box.value).split(/\s+/).filter(Boolean);
      var found = 0;
      items.forEach(function (item) {
        var name = item.getAttribute("data-nome");
        var shown = words.every(function (word) { return name.indexOf(word) >= 0; });
        item.hidden = !shown;
        if (shown) found += 1;
      });
      groups.forEach(function (group) {
        group.hidden = !group.querySelector("li:not([hidden])");
      });
      told.textContent = !words.length ? "" :
        found === 1 ? "1 diocesi trovata" : found + " diocesi trovate";
    });
  }

  // The comparisons: a click on a column's header sorts the rows by it, up and then down; rows
  // of the same value keep their order of codes, rows without a figure go last.
  var table = document.getElementById("tabella-confronti");
  if (table) {
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    var heads = Array.prototype.slice.call(table.querySelectorAll("th[data-ordina]"));
    var valueOf = function (cell) {
      var text = cell.textContent.trim().replace(/\./g, "");
      return /^\d+$/.test(text) ? Number(text) : null;
    };
    heads.forEach(function (head) {
      var button = document.createElement("button");
      button.type = "button";
      while (head.firstChild) button.appendChild(head.firstChild);
      head.appendChild(button);
      button.addEventListener("click", function () {
        var column = head.cellIndex;
        var down = head.getAttribute("aria-sort") === "ascending";
        heads.forEach(function (other) { other.removeAttribute("aria-sort"); });
        head.setAttribute("aria-sort", down ? "descending" : "ascending");
        var keyed = rows.map(function (row, at) {
          return { row: row, value: valueOf(row.cells[column]), at: at };
        });
        keyed.sort(function (a, b) {
          if (a.value === null || b.value === null) {
            if (a.value === b.value) return a.at - b.at;
            return a.value === null ? 1 : -1;
          }
          if (a.value !== b.value) return down ? b.value - a.value : a.value - b.value;
          return a.at - b.at;
        });
        keyed.forEach(function (entry) { body.appendChild(entry.row); });
      });
    });
  }
})();
)js";

}  // namespace

// The view points at a constant that lasts as long as the program, so callers may keep it without
// a copy. Head pastes this text unescaped into a style element when a page stands alone, and links
// kStylesheet when it is in the site. The stylesheet must therefore never contain a closing style
// tag, and it has to do its work without any companion file.
std::string_view StylesheetText() { return kStyle; }
// Head only ever links the script, with defer, so the whole document is parsed by the time it runs
// and its lookups by id can succeed. The index and the comparisons ask for it and table pages do
// not. Those two share this one text, which is why each half first tests that its own element
// exists.
std::string_view ScriptText() { return kBehaviour; }

}  // namespace web
