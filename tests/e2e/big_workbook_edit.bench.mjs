// An edit of the cell that thousands of formulas read, on the page of the benchmark's big books
// (web/bench/big-book.mjs: 100,000 and 1,000,000 cells, T1 read by the ROUNDs of column Q), in
// the real program window: from the Enter that commits the new value typed into T1 to the
// painted frame that shows the new values of the dependants in view. Beside it, LibreOffice
// Calc's same edit on the same book (bench/calc_peer.py: the edit and the read of the
// dependants) measured in the same run. Also the time the commit's own task took, and the
// longest gap between two frames over the second after the edit (a page task over 100 ms shows
// there). The book is written through the commands the page saves with, then opened from the
// workbook list; the grid shows columns I to T, the dependants' rows 2 and down.
//   node tests/e2e/big_workbook_edit.bench.mjs <build-folder>
// VARELIX_E2E_TARGET=harness runs it in Chromium against the harness; VARELIX_BENCH_BOOKS=100k
// keeps to the smaller book (10k: a book of 10,000 cells, for a quick look at the page's work); VARELIX_BENCH_PROFILE=<file> (harness only) writes Chromium's CPU
// profiles of the first and third edits of each book to <file>-<book>-<edit>.cpuprofile, and
// VARELIX_BENCH_TRACE=<file> Chromium's timeline of the third edit to <file>-<book>.json. The window needs a display and a session bus with a keyring:
// scripts/run-benchmarks runs it under xvfb, dbus-run-session and with_keyring.sh.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { DEPENDANTS, EDITED, rowOf } from "../../web/bench/big-book.mjs";
import { showBooksInList, withPeerFigures } from "./big_book_page.mjs";

const RUNS = Number(process.env.VARELIX_BENCH_RUNS ?? 7);
const BOOKS = [
  // A quick look at the page's own work, run only when named.
  { key: "10k", name: "Dix mille cellules", rows: 500 },
  { key: "100k", name: "Cent mille cellules", rows: 5_000 },
  { key: "1m", name: "Un million de cellules", rows: 50_000 },
].filter((b) => (process.env.VARELIX_BENCH_BOOKS ?? "100k,1m").split(",").includes(b.key));
/** What a user leaves between the opening and the first edit. */
const SETTLE_MS = 2000;
const WATCH_MS = 1000;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));
process.env.VARELIX_E2E_TARGET ??= "window";
const { closeTargets, commandCaller, startApp, TARGET } = await import("./flows/target.mjs");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

/** The value of Q<r> once T1 holds `t`, as the formula of the book computes it. */
const dependant = (r, t) => Math.round(((((r * 31 + 4 * 17) % 997) / 7) * t) * 100) / 100;

const dir = await mkdtemp(join(tmpdir(), "varelix-bench-edit-"));
// LibreOffice first, before the program starts, on the same cells as flat ODS files, in one
// instance of its own.
const { books, peers } = await withPeerFigures(dir, BOOKS);

const app = await startApp(join(dir, "home"));
try {
  const { page } = app;
  const call = commandCaller(app);
  // The books, written through the commands the page saves with.
  await showBooksInList(app, call, books);

  const results = [];
  for (const book of books) {
    const opened = performance.now();
    await page.getByRole("button", { name: `Ouvrir le classeur ${book.name}` }).click();
    await page.getByTestId("tabrio-workbook").waitFor({ timeout: 600_000 });
    const openMs = performance.now() - opened;
    // T1 selected through the name box: the grid scrolls to show it, column Q beside it.
    await page.getByLabel("Cellule active").fill(EDITED);
    await page.keyboard.press("Enter");
    await page.waitForFunction((a) => document.querySelector("[data-testid=active-address]")?.value === a, EDITED);
    await pause(SETTLE_MS);
    const edits = [];
    for (let run = 0; run < RUNS; run++) {
      const t = 2.5 + run;
      for (const key of String(t)) await page.keyboard.press(key);
      const last = Math.min(book.rows + 1, rowOf(DEPENDANTS[1]));
      const expected = Object.fromEntries(Array.from({ length: last - 1 }, (_, i) => [`Q${i + 2}`, dependant(i + 2, t)]));
      // Armed before the key: the commit is timed from its keydown, in the page's own clock.
      await page.evaluate(
        ({ expected, watchMs }) => {
          const grid = document.querySelector("[data-testid=tabrio-grid]");
          const number = (text) => Number(text.replace(/\s/g, "").replace(",", "."));
          // Every dependant the grid draws shows its new value (none stale), and at least one is drawn.
          const ready = () => {
            const shown = [...grid.querySelectorAll("[data-cell^=Q]")].filter((el) => el.dataset.cell in expected);
            return shown.length > 0 && shown.every((el) => Math.abs(number(el.textContent) - expected[el.dataset.cell]) < 0.011);
          };
          window.benchEdit = new Promise((done, fail) => {
            let start = null;
            let task = null;
            const onKey = (e) => {
              if (e.key !== "Enter" || start !== null) return;
              start = performance.now();
              // Runs once the key's task, the page's whole answer to the commit, is over.
              const channel = new MessageChannel();
              channel.port1.onmessage = () => (task = performance.now() - start);
              channel.port2.postMessage(null);
            };
            window.addEventListener("keydown", onKey, true);
            const timeout = setTimeout(() => fail(new Error("new values never painted")), 120_000);
            const painted = () => {
              // A task queued from a frame's callbacks runs once that frame is painted.
              requestAnimationFrame(() => {
                const channel = new MessageChannel();
                channel.port1.onmessage = () => {
                  const ms = performance.now() - start;
                  // The longest gap between frames over the next second.
                  let gap = 0;
                  let at = performance.now();
                  const watch = (now) => {
                    gap = Math.max(gap, now - at);
                    at = now;
                    if (now - start < ms + watchMs) requestAnimationFrame(watch);
                    else {
                      window.removeEventListener("keydown", onKey, true);
                      clearTimeout(timeout);
                      done({ ms, task, gap });
                    }
                  };
                  requestAnimationFrame(watch);
                };
                channel.port2.postMessage(null);
              });
            };
            const observer = new MutationObserver(() => {
              if (start === null || !ready()) return;
              observer.disconnect();
              painted();
            });
            observer.observe(grid, { childList: true, subtree: true, characterData: true });
          });
        },
        { expected, watchMs: WATCH_MS },
      );
      const profiling = process.env.VARELIX_BENCH_PROFILE && TARGET === "harness" && (run === 0 || run === 2) ? await page.context().newCDPSession(page) : null;
      if (profiling) {
        await profiling.send("Profiler.enable");
        await profiling.send("Profiler.setSamplingInterval", { interval: 50 });
        await profiling.send("Profiler.start");
      }
      const tracing = process.env.VARELIX_BENCH_TRACE && TARGET === "harness" && run === 2 ? await page.context().newCDPSession(page) : null;
      const events = [];
      if (tracing) {
        tracing.on("Tracing.dataCollected", ({ value }) => events.push(...value));
        await tracing.send("Tracing.start", { categories: "devtools.timeline,disabled-by-default-devtools.timeline,blink.user_timing", transferMode: "ReportEvents" });
      }
      await page.keyboard.press("Enter");
      if (tracing) {
        await page.waitForFunction(() => document.querySelector("[data-cell=T1]") !== null);
        await pause(300);
        const over = new Promise((done) => tracing.once("Tracing.tracingComplete", done));
        await tracing.send("Tracing.end");
        await over;
        await writeFile(`${process.env.VARELIX_BENCH_TRACE}-${book.key}.json`, JSON.stringify({ traceEvents: events }));
        await tracing.detach();
      }
      if (profiling) {
        await page.waitForFunction(() => document.querySelector("[data-cell=T1]") !== null);
        await pause(300);
        const { profile } = await profiling.send("Profiler.stop");
        await writeFile(`${process.env.VARELIX_BENCH_PROFILE}-${book.key}-${run + 1}.cpuprofile`, JSON.stringify(profile));
        await profiling.detach();
      }
      edits.push(await page.evaluate(() => window.benchEdit));
      // Back to T1 for the next edit; the save of the last one is left to run meanwhile.
      await page.keyboard.press("ArrowUp");
      await pause(800);
    }
    results.push({ book, openMs, edits });
    await page.getByRole("button", { name: "Tous les classeurs", exact: true }).click();
    await page.getByTestId("tabrio-list").waitFor();
  }

  console.log(`edit of ${EDITED} on the page (${TARGET === "window" ? "real window" : "Chromium, harness"}), from the Enter that commits it to the painted frame showing the dependants in view; ${RUNS} edits per book`);
  for (const [i, { book, openMs, edits }] of results.entries()) {
    const peerMs = peers[i].edit_s * 1000;
    const cellsName = `${((book.rows * 20 + 1) / 1000).toFixed(0)}k`.replace("1000k", "1M");
    const dependants = Math.min(book.rows, rowOf(DEPENDANTS[1]) - 1);
    const [first, ...rest] = edits;
    const again = median(rest.map((e) => e.ms));
    console.log(`edit ${EDITED} read by ${dependants.toLocaleString("en")} formulas, ${cellsName} book, first edit: ${first.ms.toFixed(1)} ms, LibreOffice ${peerMs.toFixed(1)} ms, ratio ${(first.ms / peerMs).toFixed(2)}x (target 16 ms: ${first.ms <= 16 ? "met" : "NOT met"})`);
    console.log(`edit ${EDITED} read by ${dependants.toLocaleString("en")} formulas, ${cellsName} book, later edits (median): ${again.toFixed(1)} ms, LibreOffice ${peerMs.toFixed(1)} ms, ratio ${(again / peerMs).toFixed(2)}x (target 16 ms: ${again <= 16 ? "met" : "NOT met"})`);
    console.log(`  runs: ${edits.map((e) => e.ms.toFixed(1)).join(", ")} ms; the commit's task: ${edits.map((e) => e.task?.toFixed(1)).join(", ")} ms`);
    console.log(`  longest gap between frames in the second after each edit: ${edits.map((e) => e.gap.toFixed(0)).join(", ")} ms (no page task over 100 ms: ${edits.every((e) => e.gap <= 100) ? "met" : "NOT met"}); opened in ${(openMs / 1000).toFixed(1)} s`);
  }
} finally {
  await app.stop();
  await closeTargets();
  await rm(dir, { recursive: true, force: true });
}
