// Where a user waits on the pages, measured in the real program window: the first visit of
// each module page (a click on its navigation entry until the page is painted) against a bare
// DOM swap of a block of the same view, and opening a 50-page document (24,000 words) against
// the bare command that reads it plus a plain render of its paragraphs. Each run reloads the
// window, so every page's visit is a first one; the figures are the medians of the runs. The
// explorer's one-time question of its first visit is timed apart, before the runs.
//   node tests/e2e/page_speed.bench.mjs <build-folder>
// VARELIX_E2E_TARGET=harness runs it in Chromium against the harness instead (a quick look;
// the window is what users run). The window needs a display and a session bus with a
// keyring: scripts/run-benchmarks runs it under xvfb, dbus-run-session and with_keyring.sh.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const RUNS = 5;
/** What a user leaves between the start screen and the first click. */
const SETTLE_MS = 3000;
/** Between two visits: the page just shown loads its data. */
const BETWEEN_MS = 600;
const PAGES = 50;
const WORDS_PER_PAGE = 480;
const WORDS_PER_PARAGRAPH = 120;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));
process.env.VARELIX_E2E_TARGET ??= "window";
const { closeTargets, commandCaller, startApp, TARGET } = await import("./flows/target.mjs");

/** The editor's JSON of the 50-page document (a heading and four paragraphs a page), its plain text and its last line. */
function longDocument() {
  const vocabulary = ["la", "lettre", "arriva", "un", "matin", "de", "pluie", "quand", "Hélène", "relisait", "ses", "notes", "sur", "le", "domaine", "familial", "et", "les", "comptes", "anciens"];
  const blocks = [];
  const lines = [];
  let word = 0;
  for (let page = 1; page <= PAGES; page++) {
    const heading = `Chapitre ${page}`;
    blocks.push({ type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: heading }] });
    lines.push(heading);
    for (let p = 0; p < WORDS_PER_PAGE / WORDS_PER_PARAGRAPH; p++) {
      const words = Array.from({ length: WORDS_PER_PARAGRAPH }, () => vocabulary[(word++ * 7) % vocabulary.length]);
      const text = `${page}.${p + 1} ${words.join(" ")}.`;
      blocks.push({ type: "paragraph", content: [{ type: "text", text }] });
      lines.push(text);
    }
  }
  return { content_json: JSON.stringify({ type: "doc", content: blocks }), content_text: lines.join("\n"), last: lines.at(-1), words: word };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Gives the page `window.benchPainted(start, ready, what)`, which resolves once the frame
 * holding what `ready()` sees has been painted, with the milliseconds since `start`.
 */
const installProbe = (page) =>
  page.evaluate(() => {
    window.benchPainted = async (start, ready, what) => {
      for (;;) {
        if (ready()) break;
        if (performance.now() - start > 30_000) throw new Error(`not painted: ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return performance.now() - start;
    };
  });

/** The first visit of `route`: its navigation entry clicked until its page is painted, the outlet's loading line gone. */
const visit = (page, route) =>
  page.evaluate(
    async (route) => {
      const until = window.benchPainted;
      const main = document.querySelector('[data-testid="app-frame"] main');
      const before = main.firstElementChild;
      const start = performance.now();
      document.querySelector(`[data-testid="nav-${route}"]`).click();
      let loadingSeen = false;
      const ms = await until(
        start,
        () => {
          const shown = main.firstElementChild;
          if (shown?.matches("[data-page-loading]")) loadingSeen = true;
          return shown !== null && shown !== before && !shown.matches("[data-page-loading]");
        },
        route,
      );
      return { ms, loadingSeen };
    },
    route,
  );

/**
 * The baseline of a visit: a copy of the block the view shows (the page's own content) put
 * in its place by bare DOM calls, until painted; then the view is given back as it was.
 */
const bareSwap = (page) =>
  page.evaluate(
    async () => {
      const until = window.benchPainted;
      const main = document.querySelector('[data-testid="app-frame"] main');
      const shown = main.firstElementChild;
      const copy = shown.cloneNode(true);
      const start = performance.now();
      shown.style.display = "none";
      main.insertBefore(copy, shown);
      const ms = await until(start, () => copy.isConnected, "copy");
      copy.remove();
      shown.style.display = "";
      return ms;
    },
  );

/** Opens the document titled `title` from the documents list until its last line is painted in the editor. */
const openDocument = (page, title, last) =>
  page.evaluate(
    async ({ title, last }) => {
      const main = document.querySelector('[data-testid="app-frame"] main');
      const shown = () => document.querySelector('[data-testid="document-editor"]')?.lastElementChild?.textContent === last;
      // Seen the moment the editor puts its text in the page, before any frame: a polling
      // timer may fall after the frame that draws it and then count one frame more than the
      // plain render, whose block is in the page at the first look.
      let observer;
      const inPage = new Promise((resolve) => {
        observer = new MutationObserver(() => shown() && resolve());
        observer.observe(main, { childList: true, subtree: true });
      });
      const start = performance.now();
      [...document.querySelectorAll('[data-testid="scriva-list"] button')].find((button) => button.textContent === title).click();
      let timer;
      const timeout = new Promise((_, reject) => (timer = setTimeout(() => reject(new Error("not painted: document")), 30_000)));
      try {
        await Promise.race([inPage, timeout]);
      } finally {
        observer.disconnect();
        clearTimeout(timer);
      }
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const ms = performance.now() - start;
      // The editor lays out only the blocks near the screen: its first screen counts as
      // painted once its first block is rendered, not merely in the page.
      const first = document.querySelector('[data-testid="document-editor"]').firstElementChild;
      const rendered = () => first.checkVisibility({ contentVisibilityAuto: true });
      if (rendered()) return ms;
      while (!rendered()) await new Promise((resolve) => requestAnimationFrame(resolve));
      await new Promise((resolve) => requestAnimationFrame(resolve));
      return performance.now() - start;
    },
    { title, last },
  );

/**
 * The baseline of the open: the command reading the document through the page's own road,
 * then its blocks rendered as plain elements in a block of the view, until painted.
 */
const bareOpen = (page, id) =>
  page.evaluate(
    async (id) => {
      const until = window.benchPainted;
      const main = document.querySelector('[data-testid="app-frame"] main');
      const call = async (cmd, args) => {
        const handler = window.webkit?.messageHandlers?.invoke;
        const answer = handler
          ? JSON.parse(await handler.postMessage({ cmd, args, text: true }))
          : await (await fetch(`/invoke/${cmd}`, { method: "POST", credentials: "same-origin", headers: { "Content-Type": "application/json" }, body: JSON.stringify(args) })).json();
        if (!("ok" in answer)) throw new Error(`${cmd}: ${JSON.stringify(answer.err)}`);
        return answer.ok;
      };
      const shown = main.firstElementChild;
      const start = performance.now();
      const document_ = await call("cmd_scriva_get_document", { id });
      const block = document.createElement("div");
      block.className = "scriva-page";
      for (const node of JSON.parse(document_.content_json).content) {
        const element = document.createElement(node.type === "heading" ? `h${node.attrs.level}` : "p");
        element.textContent = node.content.map((run) => run.text).join("");
        block.append(element);
      }
      shown.style.display = "none";
      main.insertBefore(block, shown);
      const ms = await until(start, () => block.isConnected, "plain render");
      block.remove();
      shown.style.display = "";
      return ms;
    },
    id,
  );

const dataHome = await mkdtemp(join(tmpdir(), "varelix-bench-pages-"));
const app = await startApp(dataHome);
try {
  const { page } = app;
  const call = commandCaller(app);
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  const long = longDocument();
  const created = await call("cmd_scriva_create_document", { input: { title: "Long", content_json: long.content_json, content_text: long.content_text }, requestId: null });

  // The explorer asks once per profile whether the folders opened may be indexed, in a dialog
  // over its page. That visit is timed once on its own; the question is then answered as a
  // user does on it, so that the runs time the visits made every day.
  await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "home"));
  await page.reload();
  await page.getByTestId("module-home").waitFor();
  await installProbe(page);
  await pause(SETTLE_MS);
  const askedSwap = await bareSwap(page);
  const asked = await visit(page, "foldane");
  await call("cmd_foldane_complete_first_launch", { lruAutoIndexing: false });

  const visits = new Map();
  const swaps = [];
  const opens = [];
  const bareOpens = [];
  let routes = [];
  for (let run = 0; run < RUNS; run++) {
    await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "home"));
    await page.reload();
    await page.getByTestId("module-home").waitFor();
    await installProbe(page);
    await pause(SETTLE_MS);
    routes = await page.evaluate(() => [...document.querySelectorAll('[data-testid="top-bar"] nav > button')].map((button) => button.dataset.testid.slice("nav-".length)).filter((route) => route !== "home"));
    for (const route of routes) {
      swaps.push(await bareSwap(page));
      const seen = await visit(page, route);
      if (!visits.has(route)) visits.set(route, []);
      visits.get(route).push(seen);
      await pause(BETWEEN_MS);
    }
    // The documents page, visited above, shows its list: the long document opened from it.
    await page.getByTestId("nav-scriva").click();
    await page.getByRole("button", { name: "Long", exact: true }).waitFor();
    bareOpens.push(await bareOpen(page, created.id));
    opens.push(await openDocument(page, "Long", long.last));
    await pause(BETWEEN_MS);
    await page.getByRole("button", { name: "Retour aux documents" }).click();
    await page.getByTestId("scriva-list").waitFor();
  }

  const swap = median(swaps);
  console.log(`page speed (${TARGET === "window" ? "real window" : "Chromium, harness"}): median of ${RUNS} runs, clicks ${SETTLE_MS / 1000} s after the start screen`);
  const ratios = [];
  for (const route of routes) {
    const seen = visits.get(route);
    const ours = median(seen.map((entry) => entry.ms));
    const loading = seen.filter((entry) => entry.loadingSeen).length;
    ratios.push(ours / swap);
    console.log(`first visit of ${route}: ${ours.toFixed(0)} ms, bare DOM swap ${swap.toFixed(0)} ms, ratio ${(ours / swap).toFixed(2)}${loading ? ` (loading line shown in ${loading} of ${RUNS} runs)` : ""}`);
  }
  console.log(`first visit of foldane with its first-launch question (once per profile, one visit): ${asked.ms.toFixed(0)} ms, bare DOM swap ${askedSwap.toFixed(0)} ms`);
  const worst = Math.max(...routes.map((route) => median(visits.get(route).map((entry) => entry.ms))));
  console.log(`first visit of a module page, slowest: ${worst.toFixed(0)} ms, bare DOM swap ${swap.toFixed(0)} ms, ratio ${(worst / swap).toFixed(2)}`);
  const open = median(opens);
  const bare = median(bareOpens);
  console.log(`open a ${PAGES}-page document (${long.words} words) to a painted editor: ${open.toFixed(0)} ms, get_document + plain render ${bare.toFixed(0)} ms, ratio ${(open / bare).toFixed(2)}`);
} finally {
  await app.stop();
  await closeTargets();
  await rm(dataHome, { recursive: true, force: true });
}
