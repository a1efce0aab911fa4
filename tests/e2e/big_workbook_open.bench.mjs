// Opening the big workbooks beside LibreOffice Calc, on the same files in the same run: the
// 100,000- and 1,000,000-cell books of web/bench/big-book.mjs as the XLSX (formulas and their
// values) and the CSV (values) LibreOffice writes of them. LibreOffice: the load of the file in
// a headless instance of its own until every value of the sheet is read (bench/calc_peer.py
// --open, its start-up not counted), and its peak resident memory. Ours: the page served by
// varelix-harness in Chromium, from the file handed to the workbook list's import until the
// first screen is painted with its values, until every cell is in, and until every value of
// the workbook is computed; the peak resident memory of the back end and of the page's
// process; and the page's tasks over 100 ms meanwhile. Each line gives LibreOffice's figure,
// ours and the ratio.
//   VARELIX_BUILD_DIR=build node tests/e2e/big_workbook_open.bench.mjs
// VARELIX_BENCH_PROFILE=<folder> also writes the page's CPU profile of each import there;
// VARELIX_BENCH_SIZES=100k (or 1m) keeps one size, VARELIX_BENCH_FORMATS=csv (or xlsx) one format; VARELIX_BENCH_BOOKS=<folder> keeps the files
// made there (<folder>/100k, <folder>/1m) for the next runs.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { writeBookFiles } from "../../web/bench/big-book.mjs";
import { launchBrowser, repoRoot, startHarness } from "./harness.mjs";

const SIZES = [
  { key: "100k", name: "100,000 cells", rows: 5_000 },
  { key: "1m", name: "1,000,000 cells", rows: 50_000 },
].filter((s) => !process.env.VARELIX_BENCH_SIZES || process.env.VARELIX_BENCH_SIZES.split(",").includes(s.key));
const FORMATS = ["xlsx", "csv"].filter((f) => !process.env.VARELIX_BENCH_FORMATS || process.env.VARELIX_BENCH_FORMATS.split(",").includes(f));
const ACCOUNT = { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" };
const LONG_TASK_MS = 100;
const PROFILES = process.env.VARELIX_BENCH_PROFILE ?? null;
const WAIT_MS = Number(process.env.VARELIX_BENCH_WAIT_MS ?? 600_000);

/** A process's peak resident memory in MiB, from /proc (null once it is gone). */
function peakMib(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((l) => l.startsWith("VmHWM:"));
    return line ? Number(line.split(/\s+/)[1]) / 1024 : null;
  } catch {
    return null;
  }
}

/** Chromium's renderers started by this process (the page's process among them). */
function renderers() {
  const parents = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const ours = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of parents) if (!ours.has(pid) && ours.has(parent)) (ours.add(pid), (grew = true));
  }
  return [...ours].filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
    } catch {
      return false;
    }
  });
}

/** Imports `file` through the workbook list of a fresh program and times its opening. */
async function openInPage(file, label) {
  const harness = await startHarness();
  // Wide enough for the book's 20 columns, its formulas among them, to be in the first screen.
  const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 2560, height: 1000 } });
  try {
    const page = await browser.context.newPage();
    await page.addInitScript((longMs) => {
      window.varelixBenchHooks = true;
      window.benchLong = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) if (e.duration > longMs) window.benchLong.push({ at: e.startTime, ms: e.duration });
      }).observe({ type: "longtask", buffered: true });
    }, LONG_TASK_MS);
    page.on("console", (m) => process.stderr.write(`page: ${m.text()}\n`));
    page.on("pageerror", (e) => process.stderr.write(`page error: ${e.message}\n`));
    await page.goto(`${harness.url}/?token=${harness.token}`);
    const created = await harness.invoke("cmd_auth_create_user", ACCOUNT);
    if (!created.body?.ok) throw new Error(`account: ${created.text}`);
    await page.reload();
    await page.getByTestId("app-frame").waitFor();
    await page.getByTestId("nav-tabrio").click();
    await page.getByTestId("tabrio-list").waitFor();
    await page.evaluate(() => {
      const input = document.querySelector("[data-testid=workbook-import-file]");
      input.addEventListener("change", () => (window.benchPicked = performance.now()), { capture: true, once: true });
    });
    const calls = [];
    const cdp = PROFILES ? await page.context().newCDPSession(page) : null;
    if (cdp) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
      await cdp.send("Profiler.start");
      // Each command's request and answer, to set the page's own work beside the back end's.
      await cdp.send("Network.enable");
      const sent = new Map();
      cdp.on("Network.requestWillBeSent", (e) => e.request.url.includes("/invoke/") && sent.set(e.requestId, { name: e.request.url.split("/invoke/")[1], at: e.timestamp }));
      cdp.on("Network.loadingFinished", (e) => {
        const call = sent.get(e.requestId);
        if (call) calls.push(`${(call.at * 1000).toFixed(0)} +${((e.timestamp - call.at) * 1000).toFixed(0)} ms ${call.name}`);
      });
    }
    const watching = page.evaluate(async (waitMs) => {
      const frame = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const until = async (test, what) => {
        for (let tick = 0; ; tick++) {
          if (test()) return;
          const refused = [...document.querySelectorAll("[data-sonner-toast][data-type=error]")].map((e) => e.textContent).join(" ");
          if (refused) throw new Error(`refused: ${refused}`);
          if (tick % 1000 === 999) console.log(`waiting for ${what}: ${document.querySelector("[data-sonner-toast]")?.textContent ?? "no notice"}; cells ${[...document.querySelectorAll("[data-cell]")].slice(0, 5).map((e) => `${e.dataset.cell}=${e.textContent}`).join(" ")}`);
          if (window.benchPicked !== undefined && performance.now() - window.benchPicked > waitMs) throw new Error(`no ${what} in time`);
          await new Promise((done) => setTimeout(done, 5));
        }
      };
      await until(() => window.benchPicked !== undefined, "file");
      const picked = window.benchPicked;
      let busyAt = null;
      let progressAt = null;
      let storedAt = null;
      // The import's closing notice, whenever it comes (it goes away on its own a moment later).
      const notices = new MutationObserver(() => {
        if (storedAt === null && /Classeur importé/.test(document.body.textContent)) (storedAt = performance.now() - picked), notices.disconnect();
      });
      notices.observe(document.body, { childList: true, subtree: true, characterData: true });
      const watch = () => {
        if (busyAt === null && document.querySelector("[data-testid=tabrio-opening], [data-sonner-toast][data-type=loading]")) busyAt = performance.now() - picked;
        if (progressAt === null && /\d+ ?%/.test(document.querySelector("[data-sonner-toast]")?.textContent ?? "")) progressAt = performance.now() - picked;
        if (document.querySelector("[data-testid=tabrio-workbook]") === null) requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
      // The first screen: the row sum of the first data row and of a row further down in view, painted.
      const shown = (address) => document.querySelector(`[data-cell="${address}"]`)?.textContent.trim() ?? "";
      await until(() => /\d/.test(shown("S2")) && /\d/.test(shown("S20")), "first screen");
      await frame();
      const firstScreen = performance.now() - picked;
      // Every value is computed once every cell is in the page's engine (an import still
      // storing its cells has handed them over already); a build without the benchmarks' hook
      // computes nothing more here.
      const hooked = () => window.varelixOpenWorkbook ?? null;
      if (hooked()) await until(() => hooked()?.partial === null, "every cell in the engine");
      const session = hooked();
      let values = null;
      if (session) {
        values = 0;
        for (const sheet of session.sheets) values += session.workbook.evaluateSheet(sheet.id).size;
      }
      const computed = session ? performance.now() - picked : null;
      await until(() => document.querySelector("[data-testid=tabrio-workbook]") !== null, "workbook taking input");
      const whole = performance.now() - picked;
      await until(() => storedAt !== null, "import notice");
      const stored = storedAt;
      return { firstScreen, whole, computed, stored, values, busyAt, progressAt, long: window.benchLong.filter((t) => t.at >= picked).map((t) => t.ms) };
    }, WAIT_MS);
    await page.getByTestId("workbook-import-file").setInputFiles(file);
    const outcome = await watching.catch((error) => ({ failed: error.message.replace(/^.*?refused: /s, "").split("\n")[0] }));
    if (process.env.VARELIX_BENCH_SHOTS) await page.screenshot({ path: join(process.env.VARELIX_BENCH_SHOTS, `${label}.png`) });
    if (cdp) {
      const { profile } = await cdp.send("Profiler.stop");
      writeFileSync(join(PROFILES, `${label}.cpuprofile`), JSON.stringify(profile));
      writeFileSync(join(PROFILES, `${label}.calls.txt`), `profile start ${(profile.startTime / 1000).toFixed(0)}\n${calls.join("\n")}\n`);
    }
    const pagePeak = Math.max(0, ...renderers().map((pid) => peakMib(pid) ?? 0));
    return { ...outcome, backPeak: peakMib(harness.pid), pagePeak };
  } finally {
    await browser.close();
    await harness.stop();
  }
}

const s = (ms) => ms / 1000;
const line = (what, peer, own, unit = "s", target = null) =>
  `${what}: LibreOffice ${peer.toFixed(unit === "s" ? 3 : 0)} ${unit}, ours ${own.toFixed(unit === "s" ? 3 : 0)} ${unit}, ratio ${(own / peer).toFixed(2)}x${target === null ? "" : ` (target ≤ ${target}x: ${own / peer <= target ? "met" : "NOT met"})`}`;

for (const size of SIZES) {
  const kept = process.env.VARELIX_BENCH_BOOKS ? join(process.env.VARELIX_BENCH_BOOKS, size.key) : null;
  const dir = kept ?? mkdtempSync(join(tmpdir(), "big-open-"));
  try {
    if (kept) mkdirSync(kept, { recursive: true });
    const files = kept && existsSync(join(kept, "book.csv")) ? { xlsx: join(kept, "book.xlsx"), csv: join(kept, "book.csv") } : writeBookFiles(size.rows, dir);
    const peers = execFileSync("/usr/bin/python3", [join(repoRoot, "bench/calc_peer.py"), "--open", ...FORMATS.map((f) => files[f])], { encoding: "utf8" })
      .trim()
      .split("\n")
      .map((l) => JSON.parse(l));
    for (const [i, format] of FORMATS.entries()) {
      const peer = peers[i];
      const peerS = peer.load_s + peer.read_s;
      const own = await openInPage(files[format], `${format}-${size.key}`);
      const what = `open ${size.name} ${format.toUpperCase()}`;
      if (own.failed) {
        console.log(`${what}: LibreOffice ${peerS.toFixed(3)} s, ours: the import fails (${own.failed}); LibreOffice's peak memory ${peer.peak_mib.toFixed(0)} MiB`);
        continue;
      }
      console.log(line(`${what}, first screen (LibreOffice: load and every value read)`, peerS, s(own.firstScreen), "s", format === "xlsx" && size.key === "1m" ? 0.5 : 1));
      if (own.computed !== null) console.log(line(`${what}, every value computed (ours: every cell in the page's engine, then the engine on every cell)`, peerS, s(own.computed), "s", 1));
      console.log(line(`${what}, peak memory (ours: back end ${own.backPeak.toFixed(0)} MiB + page ${own.pagePeak.toFixed(0)} MiB)`, peer.peak_mib, own.backPeak + own.pagePeak, "MiB", 2));
      const longest = Math.max(0, ...own.long);
      console.log(
        `  ${what}: every cell in and taking input ${s(own.whole).toFixed(3)} s, every cell stored ${s(own.stored).toFixed(3)} s; ${own.values?.toLocaleString("en") ?? "no"} values (LibreOffice ${peer.cells.toLocaleString("en")}); ` +
          `busy sign at ${own.busyAt === null ? "never" : `${own.busyAt.toFixed(0)} ms`}, progress at ${own.progressAt === null ? "never" : `${own.progressAt.toFixed(0)} ms`}; ` +
          `page tasks over ${LONG_TASK_MS} ms: ${own.long.length} (longest ${longest.toFixed(0)} ms, together ${s(own.long.reduce((a, b) => a + b, 0)).toFixed(1)} s)`,
      );
    }
  } finally {
    if (!kept) rmSync(dir, { recursive: true, force: true });
  }
}
