// Drives a real browser (Chromium, headless, through playwright-core) over pages of the web
// edition and tells what it saw, as JSON on standard output; the checks are made by the caller.
//
// Usage: node browser.mjs TASKS.json
// TASKS.json: {"chromium": PATH, "folder": FOLDER, "tasks": [TASK, ...]}; each task has a
// "kind" and a "page" (a file of FOLDER) and gives one result, in order:
//   check     loaded from file:// at "width" px (default 1280), with the script unless
//             "script" is false: the requests that left FOLDER, the console's errors, the
//             axe-core violations of WCAG 2.1 A and AA, the page's and the window's widths
//   cells     every table of the page: its id, caption and rows (row header, whether a sub-row,
//             the text of each data cell)
//   sort      the comparisons after "clicks" clicks on the header of column "column": each
//             row's name and cells, and the header's aria-sort
//   filter    the index after typing "text" in its filter box: the dioceses still shown
//   links     with the script off: the page's links, and whether the filter box is shown
//   shot      a screenshot at "width" px to "file"; "print": the print preview as PDF to "file"
//   load      the median of "times" loads, in ms from the start to the load event
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const job = JSON.parse(readFileSync(process.argv[2], "utf8"));
const folderUrl = pathToFileURL(job.folder).href + "/";

const browser = await chromium.launch({
  executablePath: job.chromium,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});

// One page for each width and script setting, reused by the tasks that ask for the same: the
// requests and the errors are gathered for each load anew.
const pages = new Map();

async function open(task) {
  const key = (task.width || 1280) + (task.script === false ? " off" : " on");
  let entry = pages.get(key);
  if (!entry) {
    const context = await browser.newContext({
      viewport: { width: task.width || 1280, height: 900 },
      javaScriptEnabled: task.script !== false,
    });
    const page = await context.newPage();
    entry = { page, seen: { outside: [], errors: [] } };
    page.on("request", (request) => {
      if (!request.url().startsWith(folderUrl)) entry.seen.outside.push(request.url());
    });
    page.on("requestfailed", (request) => entry.seen.errors.push("failed: " + request.url()));
    page.on("console", (message) => {
      if (message.type() === "error") entry.seen.errors.push(message.text());
    });
    page.on("pageerror", (error) => entry.seen.errors.push(String(error)));
    pages.set(key, entry);
  }
  entry.seen = { outside: [], errors: [] };
  await entry.page.goto("about:blank");
  await entry.page.emulateMedia({ media: "screen" });
  await entry.page.goto(folderUrl + task.page, { waitUntil: "load" });
  return { page: entry.page, seen: entry.seen };
}

const kinds = {
  async check(task) {
    const { page, seen } = await open(task);
    // What the page did by itself, before the checker (which reads the stylesheets on its own,
    // a request that a file:// page refuses) runs in it.
    const outside = [...seen.outside];
    const errors = [...seen.errors];
    await page.addScriptTag({ content: axeSource });
    const axe = await page.evaluate(async () => {
      const result = await window.axe.run(document, {
        runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
      });
      return result.violations.map((v) => ({
        id: v.id, impact: v.impact, nodes: v.nodes.slice(0, 3).map((n) => n.html),
      }));
    });
    const widths = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth, window: document.documentElement.clientWidth,
    }));
    return { outside, errors, axe, widths };
  },

  async cells(task) {
    const { page } = await open(task);
    const tables = await page.evaluate(() => Array.from(document.querySelectorAll("table"))
      .map((table) => ({
        id: table.id,
        caption: table.caption ? table.caption.textContent : "",
        rows: Array.from(table.tBodies[0].rows).map((row) => ({
          // The label as shown: without the parent's, which only a screen reader reads.
          label: Array.from(row.cells[0].childNodes)
            .filter((node) => !(node.classList && node.classList.contains("vh")))
            .map((node) => node.textContent).join(""),
          read: row.cells[0].textContent,
          sub: row.classList.contains("sotto"),
          cells: Array.from(row.cells).slice(1).map((cell) => cell.textContent),
        })),
      })));
    return tables;
  },

  async sort(task) {
    const { page } = await open(task);
    const head = page.locator("#tabella-confronti thead th").nth(task.column);
    for (let i = 0; i < task.clicks; i += 1) await head.locator("button").click();
    const result = await page.evaluate((column) => {
      const table = document.getElementById("tabella-confronti");
      return {
        sort: table.tHead.rows[0].cells[column].getAttribute("aria-sort"),
        rows: Array.from(table.tBodies[0].rows)
          .map((row) => Array.from(row.cells).map((cell) => cell.textContent)),
      };
    }, task.column);
    return result;
  },

  async filter(task) {
    const { page } = await open(task);
    await page.locator("#filtro").pressSequentially(task.text);
    const shown = await page.evaluate(() => Array.from(document.querySelectorAll("li[data-nome]"))
      .filter((item) => !item.hidden && item.offsetParent !== null)
      .map((item) => item.textContent));
    const told = await page.locator("#trovate").textContent();
    return { shown, told };
  },

  async links(task) {
    const { page } = await open({ ...task, script: false });
    const result = await page.evaluate(() => ({
      links: Array.from(document.querySelectorAll("a[href]")).map((a) => a.getAttribute("href")),
      filter: Array.from(document.querySelectorAll(".filtro"))
        .some((box) => box.offsetParent !== null),
      rows: Array.from(document.querySelectorAll("#tabella-confronti tbody tr"))
        .map((row) => row.cells[2].textContent),
    }));
    return result;
  },

  async shot(task) {
    const { page } = await open(task);
    if (task.print) {
      await page.emulateMedia({ media: "print" });
      await page.pdf({ path: task.file, format: "A4", printBackground: false });
    } else {
      await page.screenshot({ path: task.file, fullPage: !!task.full });
    }
    return { file: path.basename(task.file) };
  },

  async load(task) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    const times = [];
    for (let i = 0; i < (task.times || 20); i += 1) {
      await page.goto(folderUrl + task.page, { waitUntil: "load" });
      times.push(await page.evaluate(() => {
        const entry = performance.getEntriesByType("navigation")[0];
        return entry.loadEventStart - entry.startTime;
      }));
      await page.goto("about:blank");
    }
    await context.close();
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], times };
  },
};

const results = [];
try {
  for (const task of job.tasks) results.push(await kinds[task.kind](task));
} finally {
  await browser.close();
}
process.stdout.write(JSON.stringify(results) + "\n");
