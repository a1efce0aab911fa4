// Speed of the dashboards page: an aggregate over a Parquet file of 1,000,000 rows, from the
// click that opens its dashboard to the bar chart drawn in its tile, against the same query
// through the command alone, measured in the same run.
//   node tests/e2e/bi_tile.bench.mjs <build-folder>
// The Parquet file is written with the DuckDB library the build links (its node binding).
import { createRequire } from "node:module";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser, repoRoot, startHarness } from "./harness.mjs";

const RUNS = 5;
const ROWS = 1_000_000;
const GROUPS = 97;
const SQL = "SELECT g, round(sum(v), 2) AS total FROM mesures GROUP BY g ORDER BY g";

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));

async function writeParquet(path) {
  const duckdb = createRequire(import.meta.url)(join(repoRoot, "third_party/node_modules/@duckdb/node-bindings-linux-x64/duckdb.node"));
  const db = await duckdb.open(":memory:");
  const connection = await duckdb.connect(db);
  await duckdb.query(connection, `COPY (SELECT range AS i, range % ${GROUPS} AS g, ((range * 7919) % 100003) / 100.0 AS v FROM range(${ROWS})) TO '${path.replaceAll("'", "''")}' (FORMAT PARQUET)`);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const folder = await mkdtemp(join(tmpdir(), "varelix-bench-bi-"));
const parquet = join(folder, "mesures.parquet");
await writeParquet(parquet);
const harness = await startHarness();
const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1280, height: 900 } });
try {
  const call = async (name, args) => {
    const { body } = await harness.invoke(name, args);
    if (!("ok" in body)) throw new Error(`${name}: ${JSON.stringify(body.err)}`);
    return body.ok;
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  await call("cmd_fs_grant", { path: parquet });
  const source = { kind: "parquet", name: "mesures", path: parquet };
  const definition = { version: 1, sources: [source], tiles: [{ id: "t", title: "Total par groupe", sql: SQL, view: "bar", x: 0, y: 0, w: 12, h: 3 }] };
  await call("cmd_bi_create_dashboard", { input: { name: "Mesures", definition_json: JSON.stringify(definition) } });

  const bare = [];
  for (let run = 0; run < RUNS; run++) bare.push(await timed(() => call("cmd_bi_query", { input: { sql: SQL, sources: [source], max_rows: 5000 } })));

  const page = await browser.context.newPage();
  page.on("pageerror", (error) => console.error("page error", error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "bi"));
  await page.reload();
  const ours = [];
  for (let run = 0; run < RUNS; run++) {
    await page.getByTestId("bi-list").waitFor();
    await page.getByRole("button", { name: "Mesures", exact: true }).waitFor();
    // From the click to the frame painted with every bar of the tile.
    ours.push(
      await page.evaluate(async (groups) => {
        const start = performance.now();
        [...document.querySelectorAll("button")].find((b) => b.textContent === "Mesures").click();
        for (;;) {
          if (document.querySelectorAll('[data-testid="bi-tile"] [data-testid="bi-chart"] svg rect').length === groups) break;
          if (document.querySelector('[data-testid="bi-failure"]')) throw new Error(document.querySelector('[data-testid="bi-failure"]').textContent);
          if (performance.now() - start > 60_000) throw new Error("not drawn");
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - start;
      }, GROUPS),
    );
    // The source's description follows the tiles: let it end, so that it does not share the
    // machine with the next run.
    await page.getByTestId("bi-source-rows").waitFor();
    await page.getByRole("button", { name: "Retour à la liste" }).click();
  }

  const ratio = median(ours) / median(bare);
  console.log(`dashboards: aggregate of ${ROWS.toLocaleString("en")} Parquet rows into ${GROUPS} groups; median of ${RUNS} runs`);
  console.log(`open the dashboard to its bar chart drawn: ours ${median(ours).toFixed(0)} ms, bare command ${median(bare).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
} finally {
  await browser.close();
  await harness.stop();
  await rm(folder, { recursive: true, force: true });
}
