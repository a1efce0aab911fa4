// The export of the benchmark's big book (web/bench/big-book.mjs: 1,000,000 cells; 100,000 with
// VARELIX_BENCH_BOOKS=100k) to XLSX and ODS from the workbook's menu, in the real program
// window, through the real save dialog and the shell's write: the time from the export's first
// notice (the save dialog answered) to "Classeur exporté.", the progress the notice showed on
// the way, and the longest gap between two frames meanwhile (a page task over 100 ms shows
// there). Beside it, LibreOffice Calc's save of the same book (bench/calc_peer.py, storeToURL as
// XLSX and ODS) measured in the same run. Each file is then checked whole (every entry's CRC).
// The book is written through the commands the page saves with, then opened from the list.
//   node tests/e2e/big_workbook_export.bench.mjs <build-folder>
// VARELIX_E2E_TARGET=harness runs it in Chromium against the harness (the dialog answered by
// the flow); VARELIX_BENCH_PROFILE=<file> (harness only) writes Chromium's CPU profile of each
// export to <file>-<book>-<format>.cpuprofile. The window needs a display and a session bus with a keyring: scripts/run-benchmarks
// runs it under xvfb, dbus-run-session and with_keyring.sh.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { showBooksInList, withPeerFigures } from "./big_book_page.mjs";
const BOOKS = [
  { key: "100k", name: "Cent mille cellules", rows: 5_000 },
  { key: "1m", name: "Un million de cellules", rows: 50_000 },
].filter((b) => (process.env.VARELIX_BENCH_BOOKS ?? "1m").split(",").includes(b.key));
const FORMATS = [
  { key: "xlsx", item: "Excel (.xlsx)" },
  { key: "ods", item: "OpenDocument (.ods)" },
];

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));
process.env.VARELIX_E2E_TARGET ??= "window";
const { closeTargets, commandCaller, startApp, TARGET } = await import("./flows/target.mjs");
const { answerSaveDialog } = await import("./flows/screens.mjs");

/** Whether every entry of the package at `file` reads back under its CRC. */
const wholePackage = (file) =>
  execFileSync("/usr/bin/python3", ["-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip() is None)", file], { encoding: "utf8" }).trim() === "True";

const dir = await mkdtemp(join(tmpdir(), "varelix-bench-export-"));
// LibreOffice first, in one instance of its own, before the program starts.
const { books, peers } = await withPeerFigures(dir, BOOKS);
const app = await startApp(join(dir, "home"));
try {
  const { page } = app;
  const call = commandCaller(app);
  await showBooksInList(app, call, books);

  const results = [];
  for (const book of books) {
    await page.getByRole("button", { name: `Ouvrir le classeur ${book.name}` }).click();
    await page.getByTestId("tabrio-workbook").waitFor({ timeout: 600_000 });
    for (const format of FORMATS) {
      const target = join(dir, `export-${book.key}.${format.key}`);
      // Armed before the click: from the first "Export : N %" notice to the success one, every
      // percent shown and the longest gap between two frames.
      await page.evaluate(() => {
        window.benchExportResult = null;
        window.benchExport = new Promise((done, fail) => {
          let start = null;
          let gap = 0;
          let at = 0;
          const percents = [];
          const timeout = setTimeout(() => fail(new Error("the export never ended")), 600_000);
          const frame = (now) => {
            if (start === null) return;
            gap = Math.max(gap, now - at);
            at = now;
            requestAnimationFrame(frame);
          };
          // The notices' own text, read without a layout of the page.
          const notices = () => document.querySelector("[data-sonner-toaster]")?.textContent ?? "";
          const observer = new MutationObserver(() => {
            const text = notices();
            for (const m of text.matchAll(/Export : (\d+) %/g)) {
              if (start === null) {
                start = performance.now();
                at = start;
                requestAnimationFrame(frame);
              }
              if (percents.at(-1) !== Number(m[1])) percents.push(Number(m[1]));
            }
            if (start !== null && /Classeur exporté\.|L'export a échoué/.test(text)) {
              const ms = performance.now() - start;
              start = null;
              observer.disconnect();
              clearTimeout(timeout);
              done({ ms, gap, percents, failed: !/Classeur exporté\./.test(text) });
            }
          });
          observer.observe(document.body, { childList: true, subtree: true, characterData: true });
        }).then(
          (result) => (window.benchExportResult = result),
          (error) => (window.benchExportResult = { error: String(error) }),
        );
      });
      const profiling = process.env.VARELIX_BENCH_PROFILE && TARGET === "harness" ? await page.context().newCDPSession(page) : null;
      if (profiling) {
        await profiling.send("Profiler.enable");
        await profiling.send("Profiler.setSamplingInterval", { interval: 100 });
        await profiling.send("Profiler.start");
      }
      await answerSaveDialog(page, target, async () => {
        await page.getByRole("button", { name: "Exporter…" }).click();
        await page.getByRole("menuitem", { name: format.item }).click();
        for (let waited = 0; !(await page.evaluate(() => window.benchExportResult)); waited += 500) {
          if (waited > 600_000) throw new Error("the export never ended");
          await new Promise((r) => setTimeout(r, 500));
        }
      });
      if (profiling) {
        const { profile } = await profiling.send("Profiler.stop");
        await writeFile(`${process.env.VARELIX_BENCH_PROFILE}-${book.key}-${format.key}.cpuprofile`, JSON.stringify(profile));
        await profiling.detach();
      }
      const measured = await page.evaluate(() => window.benchExportResult);
      if (measured.error) throw new Error(measured.error);
      results.push({ book, format, ...measured, whole: !measured.failed && wholePackage(target) });
      await rm(target, { force: true });
      // The success notice goes before the next export is armed.
      await page.waitForFunction(() => !(document.querySelector("[data-sonner-toaster]")?.textContent ?? "").includes("Classeur exporté."), undefined, { timeout: 30_000 }).catch(() => {});
    }
    await page.getByRole("button", { name: "Tous les classeurs", exact: true }).click();
    await page.getByTestId("tabrio-list").waitFor();
  }

  console.log(`export of the big book from the workbook's menu (${TARGET === "window" ? "real window" : "Chromium, harness"}), from the first progress notice to "Classeur exporté."`);
  for (const r of results) {
    const peerMs = peers[books.indexOf(r.book)][`${r.format.key}_s`] * 1000;
    const cellsName = `${((r.book.rows * 20 + 1) / 1000).toFixed(0)}k`.replace("1000k", "1M");
    console.log(
      `export to ${r.format.key.toUpperCase()} on the page, ${cellsName} book: ${(r.ms / 1000).toFixed(3)} s, LibreOffice's save ${(peerMs / 1000).toFixed(3)} s, ratio ${(r.ms / peerMs).toFixed(2)}x; ` +
        `longest gap between frames ${r.gap.toFixed(0)} ms (no page task over 100 ms: ${r.gap <= 100 ? "met" : "NOT met"}); progress shown: ${r.percents.join(", ")} %; file whole: ${r.whole ? "yes" : "NO"}`,
    );
  }
} finally {
  await app.stop();
  await closeTargets();
  await rm(dir, { recursive: true, force: true });
}
