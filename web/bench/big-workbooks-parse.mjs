// The import's reading of the big workbooks' XLSX, CSV and ODS files (100,000 and 1,000,000 cells,
// as LibreOffice writes them of the flat ODS of big-book.mjs) as the reader's worker runs it: our
// code bundled as shipped, each read in a fresh Node process as each import gets a fresh
// worker, from the file's bytes to the finished workbook with its cells packed. Beside it, in
// the same run, LibreOffice's load of the same files (Python-UNO, one headless instance per
// file, started before its clock; the read of every value after the load is not counted).
// Each line gives LibreOffice's time, ours and the ratio.
// Run: node bench/big-workbooks-parse.mjs (from web/); needs soffice and Debian's python3-uno.
// VARELIX_BENCH_KINDS (default "xlsx,csv,ods") names the kinds of file read.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { cells, flatOds, writeBookFiles } from "./big-book.mjs";
import { bundled } from "./bundle-engine.mjs";

const PEER = fileURLToPath(new URL("../../bench/calc_peer.py", import.meta.url));
const RUNS = Number(process.env.VARELIX_BENCH_RUNS ?? 2);
const KINDS = (process.env.VARELIX_BENCH_KINDS ?? "xlsx,csv,ods").split(",");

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

const BOOKS = [
  ["100k", 5_000],
  ["1M", 50_000],
];

/** LibreOffice's load of `file` beside our read of it, `RUNS` times, one line each. */
function readRows(bundle, label, kind, file) {
  for (let run = 1; run <= RUNS; run++) {
    const [peer] = execFileSync("/usr/bin/python3", [PEER, "--open", file], { encoding: "utf8", maxBuffer: 1 << 24 }).trim().split("\n").map((l) => JSON.parse(l));
    const ours = JSON.parse(execFileSync(process.execPath, ["-e", READ, bundle, file], { encoding: "utf8", maxBuffer: 1 << 24 }));
    const note = ours.cells === peer.cells ? "" : ` (cells: LibreOffice ${peer.cells}, ours ${ours.cells})`;
    console.log(`read ${label} ${kind.toUpperCase()} into the import (run ${run}): LibreOffice load ${peer.load_s.toFixed(2)} s, ours ${ours.seconds.toFixed(2)} s, ratio ${(ours.seconds / peer.load_s).toFixed(2)}${note}`);
  }
}

/** The books as LibreOffice saves them in its own format: a package whose content holds every cell. */
function odsRows(bundle, out) {
  for (const [label, rows] of BOOKS) {
    const folder = join(out, `ods-${label}`);
    execFileSync("mkdir", ["-p", folder]);
    const fods = join(folder, "book.fods");
    writeFileSync(fods, flatOds(cells(rows)));
    const profile = mkdtempSync(join(tmpdir(), "lo-parse-ods-"));
    try {
      execFileSync("/usr/bin/soffice", [`-env:UserInstallation=file://${profile}`, "--headless", "--convert-to", "ods", "--outdir", folder, fods], { stdio: "ignore", timeout: 600_000 });
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
    readRows(bundle, label, "ods", join(folder, "book.ods"));
  }
}

const out = mkdtempSync(join(tmpdir(), "parse-bench-"));
try {
  await bundled("../src/modules/tabrio/exchange/parseBook.ts", out, "parse");
  const bundle = join(out, "parse.cjs");
  const kinds = KINDS.filter((k) => k === "xlsx" || k === "csv");
  for (const [label, rows] of kinds.length > 0 ? BOOKS : []) {
    const folder = join(out, label);
    execFileSync("mkdir", ["-p", folder]);
    const files = writeBookFiles(rows, folder);
    for (const kind of kinds) readRows(bundle, label, kind, files[kind]);
  }
  if (KINDS.includes("ods")) odsRows(bundle, out);
} finally {
  rmSync(out, { recursive: true, force: true });
}
