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
// Memory: LibreOffice's is the peak resident memory of its instance (soffice.bin and its
// launcher); ours, the back end's and the page's, each its own peak and, sampled, at the one
// moment they held the most together, until every cell is stored and until the automatic
// version the import takes is stored. VARELIX_BENCH_MEMORY_TIMELINE=1 prints how the two went;
// VARELIX_BENCH_HEAP=<folder> writes there the page's heap sample when its heap was largest
// (a .heapprofile) and once the import is over (.end.heapprofile), and Chromium's accounts of the page's memory by allocator every 3 s.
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

/** A process's resident memory now, in MiB: all of it and its anonymous part (null once it is gone). */
function residentMib(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(status)?.[1] ?? 0) / 1024;
    return { rss: field("VmRSS"), anon: field("RssAnon") };
  } catch {
    return null;
  }
}

/**
 * Samples the resident memory of the back end and of the page's processes every `everyMs`
 * while an import runs: the two peaks of `VmHWM` may come at different moments, so the peak of
 * their sum at one moment is taken too, with when it came and what each side held then.
 */
function memorySampler(backPid, pagePids, everyMs = 20) {
  const started = performance.now();
  const timeline = [];
  let peak = { sum: 0, at: 0, back: 0, page: 0, pageAnon: 0 };
  // Finding the page's processes walks /proc: done once a second, not at every sample.
  let pids = pagePids();
  let foundAt = 0;
  const sample = () => {
    const back = residentMib(backPid);
    if (performance.now() - foundAt > 1000) (pids = pagePids()), (foundAt = performance.now());
    const pages = pids.map(residentMib).filter(Boolean);
    if (!back || pages.length === 0) return;
    const page = pages.reduce((a, b) => (b.rss > a.rss ? b : a));
    const at = performance.now() - started;
    const sum = back.rss + page.rss;
    if (sum > peak.sum) peak = { sum, at, back: back.rss, page: page.rss, pageAnon: page.anon };
    if (timeline.length === 0 || at - timeline[timeline.length - 1].at >= 500) timeline.push({ at, back: back.rss, page: page.rss });
  };
  const timer = setInterval(sample, everyMs);
  return {
    startedAt: started,
    /** The peak so far. */
    now() {
      sample();
      return { ...peak };
    },
    stop() {
      clearInterval(timer);
      sample();
      return { peak, timeline };
    },
  };
}

/**
 * With VARELIX_BENCH_HEAP=<folder>: samples the page's heap while an import runs (the live
 * objects by where they were made) and keeps the sample taken when the heap was largest, as a
 * .heapprofile for the browser's tools, with the heap's size over time.
 */
async function heapWatch(page, label) {
  const folder = process.env.VARELIX_BENCH_HEAP;
  if (!folder) return { stop: async () => null };
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.enable");
  await cdp.send("HeapProfiler.startSampling", { samplingInterval: 65536 });
  const started = performance.now();
  const sizes = [];
  let largest = { used: 0, profile: null, at: 0 };
  let busy = false;
  const look = async () => {
    if (busy) return;
    busy = true;
    try {
      const { usedSize, totalSize } = await cdp.send("Runtime.getHeapUsage");
      const at = performance.now() - started;
      sizes.push(`${(at / 1000).toFixed(1)}: ${(usedSize / 2 ** 20).toFixed(0)}/${(totalSize / 2 ** 20).toFixed(0)}`);
      if (usedSize > largest.used) largest = { used: usedSize, at, profile: (await cdp.send("HeapProfiler.getSamplingProfile")).profile };
    } finally {
      busy = false;
    }
  };
  const timer = setInterval(() => void look().catch(() => undefined), 1000);
  // Chromium's own account of the page process's memory by allocator, every 3 s.
  const events = [];
  const tracing = await page.context().newCDPSession(page);
  tracing.on("Tracing.dataCollected", (e) => events.push(...e.value.filter((v) => v.ph === "v")));
  const traced = await tracing
    .send("Tracing.start", { traceConfig: { includedCategories: ["disabled-by-default-memory-infra"], memoryDumpConfig: { triggers: [] } }, transferMode: "ReportEvents" })
    .then(() => true, (e) => (console.log(`no tracing: ${e.message}`), false));
  const dumper = traced ? setInterval(() => void tracing.send("Tracing.requestMemoryDump", { levelOfDetail: "detailed" }).catch(() => undefined), 3000) : null;
  return {
    async stop() {
      clearInterval(timer);
      if (dumper) {
        clearInterval(dumper);
        const ended = new Promise((done) => tracing.once("Tracing.tracingComplete", done));
        await tracing.send("Tracing.end");
        await ended;
        writeFileSync(join(folder, `${label}.dumps.json`), JSON.stringify(events));
      }
      await look().catch(() => undefined);
      if (largest.profile) writeFileSync(join(folder, `${label}.heapprofile`), JSON.stringify({ head: largest.profile.head }));
      // What the page still holds once the import is over.
      const last = await cdp.send("HeapProfiler.getSamplingProfile").catch(() => null);
      if (last) writeFileSync(join(folder, `${label}.end.heapprofile`), JSON.stringify({ head: last.profile.head }));
      await cdp.send("HeapProfiler.stopSampling").catch(() => undefined);
      return `page heap MiB over time (s: used/committed): ${sizes.join(", ")}; largest ${(largest.used / 2 ** 20).toFixed(0)} MiB at ${(largest.at / 1000).toFixed(1)} s`;
    },
  };
}

/**
 * Waits for the automatic version the workbook takes once its cells are stored: it is part of
 * opening an imported workbook, and it builds the whole workbook's payload in the back end.
 * Answers when it came, in ms from the import's start (`elapsed` ms ago), or null after a
 * minute without one.
 */
async function untilAutomaticVersion(harness, elapsed) {
  const started = performance.now();
  while (performance.now() - started < 60_000) {
    const listed = await harness.invoke("cmd_tabrio_snapshot_summaries");
    if ((listed.body?.ok ?? []).some((s) => s.versions > 0)) return elapsed + performance.now() - started;
    await new Promise((done) => setTimeout(done, 200));
  }
  return null;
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
      // The benchmark's own computing of every value is one task of the page's thread: told apart.
      const computing = { from: performance.now(), to: performance.now() };
      if (session) {
        values = 0;
        for (const sheet of session.sheets) values += session.workbook.evaluateSheet(sheet.id).size;
      }
      computing.to = performance.now();
      const computed = session ? performance.now() - picked : null;
      await until(() => document.querySelector("[data-testid=tabrio-workbook]") !== null, "workbook taking input");
      const whole = performance.now() - picked;
      await until(() => storedAt !== null, "import notice");
      const stored = storedAt;
      return { firstScreen, whole, computed, stored, values, busyAt, progressAt, long: window.benchLong.filter((t) => t.at >= picked).map((t) => ({ ms: t.ms, ours: t.at + t.ms < computing.from || t.at > computing.to })) };
    }, WAIT_MS);
    const heap = await heapWatch(page, label);
    const memory = memorySampler(harness.pid, renderers);
    await page.getByTestId("workbook-import-file").setInputFiles(file);
    const outcome = await watching.catch((error) => ({ failed: error.message.replace(/^.*?refused: /s, "").split("\n")[0] }));
    const imported = memory.now();
    if (!outcome.failed) outcome.versionAt = await untilAutomaticVersion(harness, performance.now() - memory.startedAt);
    const together = { ...memory.stop(), imported };
    const heapSizes = await heap.stop();
    if (heapSizes) console.log(`  ${label}: ${heapSizes}`);
    if (process.env.VARELIX_BENCH_SHOTS) await page.screenshot({ path: join(process.env.VARELIX_BENCH_SHOTS, `${label}.png`) });
    if (cdp) {
      const { profile } = await cdp.send("Profiler.stop");
      writeFileSync(join(PROFILES, `${label}.cpuprofile`), JSON.stringify(profile));
      writeFileSync(join(PROFILES, `${label}.calls.txt`), `profile start ${(profile.startTime / 1000).toFixed(0)}\n${calls.join("\n")}\n`);
    }
    const pagePeak = Math.max(0, ...renderers().map((pid) => peakMib(pid) ?? 0));
    return { ...outcome, backPeak: peakMib(harness.pid), pagePeak, together };
  } finally {
    await browser.close();
    await harness.stop();
  }
}

const s = (ms) => ms / 1000;
const line = (what, peer, own, unit = "s", target = null) =>
  `${what}: LibreOffice ${peer.toFixed(unit === "s" ? 3 : 0)} ${unit}, ours ${own.toFixed(unit === "s" ? 3 : 0)} ${unit}, ratio ${(own / peer).toFixed(2)}x${target === null ? "" : ` (target ≤ ${target}x: ${own / peer <= target ? "met" : "NOT met"})`}`;

/**
 * The memory at the moment the back end and the page held the most together: while the cells
 * were read and stored, then until the automatic version was stored; and how it went.
 */
function printMemory(what, peer, own) {
  const { peak, imported, timeline } = own.together;
  const held = (p) => `sampled every 20 ms: back end ${p.back.toFixed(0)} MiB + page ${p.page.toFixed(0)} MiB, ${p.pageAnon.toFixed(0)} of it anonymous, at ${s(p.at).toFixed(1)} s`;
  console.log(line(`${what}, peak memory at one moment until every cell is stored (ours, ${held(imported)})`, peer.peak_mib, imported.sum, "MiB", 2));
  const version = own.versionAt === null || own.versionAt === undefined ? "a minute (no automatic version came)" : `the automatic version is stored, at ${s(own.versionAt).toFixed(1)} s`;
  console.log(line(`${what}, peak memory at one moment until ${version} (ours, ${held(peak)})`, peer.peak_mib, peak.sum, "MiB", 2));
  if (process.env.VARELIX_BENCH_MEMORY_TIMELINE) console.log(`  ${what}, resident memory (s: back end + page MiB): ${timeline.map((t) => `${s(t.at).toFixed(1)}: ${t.back.toFixed(0)}+${t.page.toFixed(0)}`).join(", ")}`);
}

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
      console.log(line(`${what}, peak memory, each process's own peak until the automatic version, summed (ours: back end ${own.backPeak.toFixed(0)} MiB + page ${own.pagePeak.toFixed(0)} MiB)`, peer.peak_mib, own.backPeak + own.pagePeak, "MiB", 2));
      printMemory(what, peer, own);
      const tasks = (list) => `${list.length} (longest ${Math.max(0, ...list).toFixed(0)} ms, together ${s(list.reduce((a, b) => a + b, 0)).toFixed(1)} s)`;
      console.log(
        `  ${what}: every cell in and taking input ${s(own.whole).toFixed(3)} s, every cell stored ${s(own.stored).toFixed(3)} s; ${own.values?.toLocaleString("en") ?? "no"} values (LibreOffice ${peer.cells.toLocaleString("en")}); ` +
          `busy sign at ${own.busyAt === null ? "never" : `${own.busyAt.toFixed(0)} ms`}, progress at ${own.progressAt === null ? "never" : `${own.progressAt.toFixed(0)} ms`}; ` +
          `page tasks over ${LONG_TASK_MS} ms: ${tasks(own.long.map((t) => t.ms))}, of which the page's own, the benchmark's computing of every value left out: ${tasks(own.long.filter((t) => t.ours).map((t) => t.ms))}`,
      );
    }
  } finally {
    if (!kept) rmSync(dir, { recursive: true, force: true });
  }
}
