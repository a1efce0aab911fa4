// Speed of opening a workbook in the real program window (WebKitGTK): from the click on the
// workbook in the list to the first frame painted with the grid's cells, for a workbook of
// 10,000 cells (1,000 rows of nine numbers and their SUM) and one of 100,000 cells (10,000
// such rows). The baseline, measured in the same window in the same run, is a bare page: the
// same cells read by the same get-cells command and the rows that fit in the window drawn as a
// plain table. Also says whether the page's busy sign was painted when an opening took longer
// than 150 ms, how long until every cell was in and the grid took input (a large sheet is
// drawn from its first screen before), and the time of each command the page called while
// opening.
//   node tests/e2e/workbook_open.bench.mjs <build-folder>
// Without a display it starts its own (xvfb-run); it always runs the program on a private
// session bus with a keyring of its own and a fresh data home.
import { spawnSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const RUNS = Number(process.env.VARELIX_BENCH_RUNS ?? 7);
const NUMBERS = 9;
const BATCH = 5_000;
const BUSY_AFTER_MS = 150;
const WORKBOOKS = [
  { name: "Dix mille cellules", rows: 1_000, targetMs: 250 },
  { name: "Cent mille cellules", rows: 10_000, targetMs: 1_000 },
];

const here = import.meta.dirname;
const build = resolve(process.argv[2] ?? join(here, "../../build"));

if (process.env.VARELIX_BENCH_SESSION !== "1") {
  const inSession = ["dbus-run-session", "--", join(here, "../support/with_keyring.sh"), process.execPath, import.meta.filename, build];
  const command = process.env.DISPLAY ? inSession : ["xvfb-run", "-a", "-s", "-screen 0 1280x900x24", ...inSession];
  const env = { ...process.env, VARELIX_BENCH_SESSION: "1", LC_ALL: "C.UTF-8" };
  delete env.LANGUAGE;
  const run = spawnSync(command[0], command.slice(1), { stdio: "inherit", env });
  if (run.error) throw run.error;
  process.exit(run.status ?? 1);
}

const { startWindowApp } = await import("../desktop/window_app.mjs");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
/** The numbers of a row (1-based) and what its SUM shows. */
const rowNumbers = (row) => Array.from({ length: NUMBERS }, (_, c) => row * 10 + c);
const rowSum = (row) => rowNumbers(row).reduce((a, b) => a + b, 0);
const SUM_COLUMN = String.fromCharCode(65 + NUMBERS);

const dataHome = await mkdtemp(join(tmpdir(), "varelix-bench-"));
const app = await startWindowApp(dataHome, { program: join(build, "varelix"), failures: join(here, "../../artifacts/desktop/failures") });
const { page } = app;
try {
  const call = async (name, args) => {
    const answer = await app.invoke(name, args);
    if (!("ok" in answer)) throw new Error(`${name}: ${JSON.stringify(answer.err)}`);
    return answer.ok;
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });

  // The workbooks, written through the commands the page saves with.
  for (const workbook of WORKBOOKS) {
    const created = await call("cmd_tabrio_create_spreadsheet", { input: { name: workbook.name } });
    const sheet = (await call("cmd_tabrio_get_spreadsheet", { id: created.id })).sheets[0];
    if (sheet.row_count < workbook.rows) await call("cmd_tabrio_set_sheet_dimensions", { sheetId: sheet.id, rowCount: workbook.rows, colCount: sheet.col_count });
    for (let first = 1; first <= workbook.rows; first += BATCH / (NUMBERS + 1)) {
      const cells = [];
      for (let row = first; row < first + BATCH / (NUMBERS + 1) && row <= workbook.rows; row++) {
        rowNumbers(row).forEach((n, col) => cells.push({ row: row - 1, col, value: String(n), data_type: "text" }));
        cells.push({ row: row - 1, col: NUMBERS, value: `=SUM(A${row}:${String.fromCharCode(64 + NUMBERS)}${row})`, data_type: "text" });
      }
      await call("cmd_tabrio_set_cells_batch", { sheetId: sheet.id, cells });
    }
    workbook.sheetId = sheet.id;
  }

  await page.reload();
  await page.getByTestId("app-frame").waitFor();
  await page.getByTestId("nav-tabrio").click();
  await page.getByTestId("tabrio-list").waitFor();

  // Every command the page calls is timed from the page: the transport and the back end.
  await page.evaluate(() => {
    // Held, so that WebKit hands the page this same handler object on every later lookup.
    const handler = (window.benchInvokeHandler = window.webkit.messageHandlers.invoke);
    const post = handler.postMessage.bind(handler);
    window.benchCalls = [];
    handler.postMessage = (message) => {
      const start = performance.now();
      return post(message).then((answer) => {
        window.benchCalls.push({ cmd: message.cmd, start, ms: performance.now() - start });
        return answer;
      });
    };
  });

  const results = [];
  for (const workbook of WORKBOOKS) {
    const ours = [];
    const bare = [];
    const busy = [];
    const whole = [];
    const calls = new Map();
    for (let run = 0; run < RUNS; run++) {
      // The bare page: the cells by the same command, the rows that fit drawn as a table.
      bare.push(
        await page.evaluate(
          async ({ sheetId, columns }) => {
            const start = performance.now();
            // As the page's transport calls it: the answer as JSON text, each cell's place and text.
            const answer = JSON.parse(await window.webkit.messageHandlers.invoke.postMessage({ cmd: "cmd_tabrio_list_cells", args: { sheetId, range: null, textsOnly: true }, text: true }));
            const shownRows = Math.ceil(window.innerHeight / 24);
            const texts = Array.from({ length: shownRows }, () => new Array(columns).fill(""));
            for (const [row, col, value] of answer.ok) if (row < shownRows && col < columns) texts[row][col] = value ?? "";
            const table = document.createElement("table");
            table.style.cssText = "position:fixed;inset:0;z-index:99999;background:white;border-collapse:collapse";
            for (const line of texts) {
              const tr = table.insertRow();
              for (const text of line) tr.insertCell().textContent = text;
            }
            document.body.append(table);
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const elapsed = performance.now() - start;
            table.remove();
            return elapsed;
          },
          { sheetId: workbook.sheetId, columns: NUMBERS + 1 },
        ),
      );
      await pause(300);

      // Ours: from the click to the frame after the grid shows the cells of its first and of
      // its last row in view; the busy sign noted on the frames it was drawn in.
      const outcome = await page.evaluate(
        async ({ name, sums, column }) => {
          window.benchCalls.length = 0;
          const shown = (address) => document.querySelector(`[data-cell="${address}"]`)?.textContent.replace(/\s/g, "") ?? null;
          let busyAt = null;
          let painted = false;
          const start = performance.now();
          const watch = () => {
            if (painted) return;
            if (busyAt === null && document.querySelector("[data-testid=tabrio-opening]")) busyAt = performance.now() - start;
            requestAnimationFrame(watch);
          };
          requestAnimationFrame(watch);
          document.querySelector(`button[aria-label="Ouvrir le classeur ${name}"]`).click();
          for (;;) {
            const grid = document.querySelector("[data-testid=tabrio-grid]");
            if (grid) {
              const lastRow = Math.min(sums.length, Math.floor((grid.clientHeight - 24) / 24));
              if (lastRow > 0 && shown(`${column}1`) === String(sums[0]) && shown(`${column}${lastRow}`) === String(sums[lastRow - 1])) break;
            }
            if (performance.now() - start > 60_000) throw new Error(`not painted: ${column}1 shows ${JSON.stringify(shown(`${column}1`))}`);
            await new Promise((resolve) => setTimeout(resolve, 1));
          }
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
          painted = true;
          const ms = performance.now() - start;
          // A large sheet is drawn from its first screen while the rest of its cells are read.
          while (!document.querySelector("[data-testid=tabrio-workbook]")) await new Promise((resolve) => setTimeout(resolve, 1));
          return { ms, wholeMs: performance.now() - start, busyAt, calls: window.benchCalls.map((c) => ({ cmd: c.cmd, at: c.start - start, ms: c.ms })) };
        },
        { name: workbook.name, sums: Array.from({ length: 60 }, (_, i) => rowSum(i + 1)), column: SUM_COLUMN },
      );
      ours.push(outcome.ms);
      whole.push(outcome.wholeMs);
      busy.push(outcome.busyAt);
      for (const c of outcome.calls.filter((c) => c.at < outcome.ms)) {
        const list = calls.get(c.cmd) ?? [];
        list.push(c.ms);
        calls.set(c.cmd, list);
      }
      await page.getByRole("button", { name: "Tous les classeurs", exact: true }).click();
      await page.getByTestId("tabrio-list").waitFor();
      await pause(500);
    }
    results.push({ workbook, ours, bare, busy, whole, calls });
  }

  console.log(`real window (WebKitGTK); ${NUMBERS} numbers and a SUM per row; median of ${RUNS} runs; baseline: the same cells by cmd_tabrio_list_cells drawn as a plain table of the rows in view`);
  for (const { workbook, ours, bare, busy, whole, calls } of results) {
    const cells = workbook.rows * (NUMBERS + 1);
    const label = `open a ${cells.toLocaleString("en")}-cell workbook to a painted grid`;
    const ourMs = median(ours);
    const bareMs = median(bare);
    console.log(`${label}: ${ourMs.toFixed(0)} ms vs baseline ${bareMs.toFixed(0)} ms (ratio ${(ourMs / bareMs).toFixed(2)})`);
    console.log(`  runs: ${ours.map((v) => v.toFixed(0)).join(", ")} ms; baseline runs: ${bare.map((v) => v.toFixed(0)).join(", ")} ms`);
    console.log(`  target ≤ ${workbook.targetMs} ms: ${ourMs <= workbook.targetMs ? "met" : "NOT met"}`);
    console.log(`  every cell in and the grid taking input: ${median(whole).toFixed(0)} ms (runs: ${whole.map((v) => v.toFixed(0)).join(", ")} ms)`);
    const slow = ours.map((ms, i) => ({ ms, busyAt: busy[i] })).filter((r) => r.ms > BUSY_AFTER_MS);
    const unsigned = slow.filter((r) => r.busyAt === null || r.busyAt > BUSY_AFTER_MS);
    const shownAt = slow.filter((r) => r.busyAt !== null).map((r) => r.busyAt.toFixed(0));
    console.log(
      slow.length === 0
        ? `  busy sign: no opening took over ${BUSY_AFTER_MS} ms`
        : `  busy sign within ${BUSY_AFTER_MS} ms in ${slow.length - unsigned.length} of the ${slow.length} openings over ${BUSY_AFTER_MS} ms${shownAt.length ? ` (painted at ${shownAt.join(", ")} ms)` : ""}: ${unsigned.length === 0 ? "met" : "NOT met"}`,
    );
    console.log(`  commands while opening (median ms): ${[...calls].map(([cmd, list]) => `${cmd.replace("cmd_tabrio_", "")} ${median(list).toFixed(0)}${list.length > RUNS ? ` ×${Math.round(list.length / RUNS)}` : ""}`).join(", ")}`);
  }
} finally {
  await app.stop();
  await rm(dataHome, { recursive: true, force: true });
}
