// Speed of the explorer page on a folder of 5,000 entries: from the click that opens it to
// the listing painted, and from a jump to its end to the last row painted, against the bare
// scan command that lists the same folder, measured in the same run.
//   node tests/e2e/foldane_listing.bench.mjs <build-folder>
import { mkdir, mkdtemp, realpath, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchBrowser, startHarness } from "./harness.mjs";

const RUNS = 5;
const ENTRIES = 5_000;

process.env.VARELIX_BUILD_DIR = resolve(process.argv[2] ?? join(import.meta.dirname, "../../build"));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const root = await realpath(await mkdtemp(join(tmpdir(), "varelix-bench-tree-")));
const big = join(root, "grand");
const small = join(root, "petit");
await mkdir(big);
await mkdir(small);
await writeFile(join(small, "seul.txt"), "x");
for (let i = 0; i < ENTRIES; i++) {
  const name = `fichier-${String(i).padStart(5, "0")}`;
  if (i % 10 === 0) await mkdir(join(big, name));
  else await writeFile(join(big, `${name}.txt`), "contenu");
}

const harness = await startHarness();
const browser = await launchBrowser({ locale: "fr-FR", viewport: { width: 1200, height: 900 } });
try {
  const call = async (name, args) => {
    const { body } = await harness.invoke(name, args);
    if (!("ok" in body)) throw new Error(`${name}: ${JSON.stringify(body.err)}`);
    return body.ok;
  };
  await call("cmd_auth_create_user", { email: "bench@example.com", displayName: "Bench", password: "correct horse battery" });
  await call("cmd_foldane_complete_first_launch", { lruAutoIndexing: true });
  const bare = [];
  for (let run = 0; run < RUNS; run++) bare.push(await timed(() => call("cmd_foldane_scan_folder", { path: big })));

  const page = await browser.context.newPage();
  page.on("pageerror", (error) => console.error("page error", error.message));
  await page.goto(`${harness.url}/?token=${harness.token}`);
  await page.evaluate((folders) => {
    localStorage.setItem("varelix.lastRoute", "foldane");
    localStorage.setItem("varelix.foldane.addedFolders", JSON.stringify(folders));
  }, [small, big]);
  await page.reload();
  await page.getByTestId("module-foldane").waitFor();

  const open = [];
  const toEnd = [];
  for (let run = 0; run < RUNS; run++) {
    await page.locator(`button[title="${small}"]`).click();
    await page.locator(`[data-path="${join(small, "seul.txt")}"]`).waitFor();
    // From the click to the first frame painted with the big folder's first entry.
    open.push(
      await page.evaluate(async ([folder, first]) => {
        const start = performance.now();
        document.querySelector(`button[title="${folder}"]`).click();
        while (!document.querySelector(`[data-path="${first}"]`)) {
          if (performance.now() - start > 60_000) throw new Error("the listing was never painted");
          await new Promise((resolve) => setTimeout(resolve, 1));
        }
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - start;
      }, [big, join(big, "fichier-00000")]),
    );
    // From a jump to the end of the list to the frame painted with its last entry.
    toEnd.push(
      await page.evaluate(async (last) => {
        const list = document.querySelector('[data-testid="explorer-listing"] [role="list"]');
        const start = performance.now();
        list.scrollTop = list.scrollHeight;
        while (!document.querySelector(`[data-path="${last}"]`)) {
          if (performance.now() - start > 10_000) throw new Error("the end of the list was never painted");
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        await new Promise((resolve) => requestAnimationFrame(resolve));
        return performance.now() - start;
      }, join(big, "fichier-04999.txt")),
    );
  }
  const rows = await page.locator('[data-testid="explorer-row"]').count();
  console.log(`folder: ${ENTRIES} entries (${ENTRIES / 10} folders), ${rows} rows built at the end; median of ${RUNS} runs`);
  const ratio = median(open) / median(bare);
  console.log(`click to a painted listing: ours ${median(open).toFixed(0)} ms, bare scan command ${median(bare).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
  console.log(`jump to the end to its last row painted: ${median(toEnd).toFixed(1)} ms (one frame is about 16.7 ms)`);
} finally {
  await browser.close();
  await harness.stop();
  await rm(root, { recursive: true, force: true });
}
