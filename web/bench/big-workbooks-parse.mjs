// The import's reading of the big workbooks' XLSX and CSV files (100,000 and 1,000,000 cells, as
// LibreOffice writes them of the flat ODS of big-book.mjs) as the reader's worker runs it: our
// code bundled as shipped, each read in a fresh Node process as each import gets a fresh
// worker, from the file's bytes to the finished workbook with its cells packed. Beside it, in
// the same run, LibreOffice's load of the same files (Python-UNO, one headless instance per
// file, started before its clock; the read of every value after the load is not counted).
// Each line gives LibreOffice's time, ours and the ratio.
// Run: node bench/big-workbooks-parse.mjs (from web/); needs soffice and Debian's python3-uno.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { writeBookFiles } from "./big-book.mjs";
import { bundled } from "./bundle-engine.mjs";

const PEER = fileURLToPath(new URL("../../bench/calc_peer.py", import.meta.url));
const RUNS = Number(process.env.VARELIX_BENCH_RUNS ?? 2);

/** One read in a process of its own: seconds from the bytes to the packed workbook, and its filled cells. */
const READ = `
const { readFileSync } = require("node:fs");
const [bundle, file] = process.argv.slice(1);
const R = require(bundle);
const bytes = new Uint8Array(readFileSync(file));
const start = performance.now();
R.readBook(bytes, file.split("/").pop(), "fr").then((book) => {
  const seconds = (performance.now() - start) / 1000;
  let cells = 0;
  for (const s of book.sheets) for (let i = 0, from = 0; i < s.cells.ends.length; from = s.cells.ends[i++]) if (s.cells.ends[i] > from) cells++;
  console.log(JSON.stringify({ seconds, cells }));
});`;

const out = mkdtempSync(join(tmpdir(), "parse-bench-"));
try {
  await bundled("../src/modules/tabrio/exchange/parseBook.ts", out, "parse");
  const bundle = join(out, "parse.cjs");
  for (const [label, rows] of [
    ["100k", 5_000],
    ["1M", 50_000],
  ]) {
    const folder = join(out, label);
    execFileSync("mkdir", ["-p", folder]);
    const files = writeBookFiles(rows, folder);
    for (const kind of ["xlsx", "csv"]) {
      const file = files[kind];
      for (let run = 1; run <= RUNS; run++) {
        const [peer] = execFileSync("/usr/bin/python3", [PEER, "--open", file], { encoding: "utf8", maxBuffer: 1 << 24 }).trim().split("\n").map((l) => JSON.parse(l));
        const ours = JSON.parse(execFileSync(process.execPath, ["-e", READ, bundle, file], { encoding: "utf8", maxBuffer: 1 << 24 }));
        const note = ours.cells === peer.cells ? "" : ` (cells: LibreOffice ${peer.cells}, ours ${ours.cells})`;
        console.log(`read ${label} ${kind.toUpperCase()} into the import (run ${run}): LibreOffice load ${peer.load_s.toFixed(2)} s, ours ${ours.seconds.toFixed(2)} s, ratio ${(ours.seconds / peer.load_s).toFixed(2)}${note}`);
      }
    }
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
