// Big workbooks computed by our formula engine beside LibreOffice Calc, on the same cells in the
// same run: 100,000 and 1,000,000 cells (5,000 and 50,000 rows of 20 columns, 35 % formulas:
// products, a running total, IF, ROUND of a cell that 10,000 formulas read, an exact VLOOKUP
// every 10th row, row sums), then saved as XLSX and ODS: LibreOffice's save of the loaded book
// beside our writers on the same cells, the values they carry computed before the clock starts
// (as LibreOffice's are), and the whole export as the program runs it, computation included.
// Each line gives LibreOffice's time, ours and the ratio.
// Run: node bench/big-workbooks.mjs (from web/); needs soffice and Debian's python3-uno.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { DEPENDANTS, EDITED, cells, column, flatOds, rowOf } from "./big-book.mjs";
import { bundledFormula } from "./bundle-engine.mjs";
import { exportTimes, exportWriters } from "./export-rows.mjs";

function ours(F, all) {
  const wb = new F.Workbook();
  wb.setSheets([{ id: "s1", name: "Feuille1" }]);
  const texts = all.map(([address, text]) => [address, text]);
  const start = performance.now();
  wb.loadCells("s1", texts);
  wb.evaluateSheet("s1");
  const computed = performance.now();
  wb.editCells("s1", [[EDITED, "2.5"]]);
  for (let r = rowOf(DEPENDANTS[0]); r <= rowOf(DEPENDANTS[1]); r++) wb.value("s1", `Q${r}`);
  const edited = performance.now();
  // The first edit also files every formula by the cells it reads; a second shows an edit alone.
  wb.editCells("s1", [[EDITED, "3.5"]]);
  for (let r = rowOf(DEPENDANTS[0]); r <= rowOf(DEPENDANTS[1]); r++) wb.value("s1", `Q${r}`);
  const again = performance.now();
  return { compute_s: (computed - start) / 1000, edit_s: (edited - computed) / 1000, edit_again_s: (again - edited) / 1000, wb };
}

/**
 * How many formula cells hold another value than LibreOffice's after the edit LibreOffice made
 * (the input cell at 2.5), out of how many. A number differs past one part in 10^12: LibreOffice
 * adds with a compensation that can change the last bits of a sum.
 */
function differing(wb, all, peerValues) {
  wb.editCells("s1", [[EDITED, "2.5"]]);
  const values = wb.evaluateSheet("s1");
  let formulas = 0;
  let differ = 0;
  for (const [address, text] of all) {
    if (!text.startsWith("=")) continue;
    formulas++;
    const ours = values.get(address);
    const theirs = peerValues[rowOf(address) - 1]?.[column(address)];
    const same =
      typeof ours === "number" && typeof theirs === "number"
        ? Math.abs(ours - theirs) <= 1e-12 * Math.max(1, Math.abs(theirs))
        : (ours?.kind === "error" ? ours.code : ours) === theirs;
    if (!same) differ++;
  }
  return { formulas, differ };
}

const line = (what, peer, own) => `${what}: LibreOffice ${peer.toFixed(3)} s, ours ${own.toFixed(3)} s, ratio ${(own / peer).toFixed(2)}x`;

const dir = mkdtempSync(join(tmpdir(), "big-workbooks-"));
try {
  const F = await bundledFormula(join(dir, "engine"));
  const writers = await exportWriters(join(dir, "writer"));
  // Each book's cells are made again when it is measured: the other book's, kept meanwhile,
  // would weigh on the collector during our measure and not during LibreOffice's.
  const books = [
    ["100,000 cells", 5_000],
    ["1,000,000 cells", 50_000],
  ];
  const files = books.map(([, rows], i) => {
    const file = join(dir, `book${i}.fods`);
    writeFileSync(file, flatOds(cells(rows)));
    return file;
  });
  const script = fileURLToPath(new URL("../../bench/calc_peer.py", import.meta.url));
  const peers = execFileSync("/usr/bin/python3", [script, EDITED, ...DEPENDANTS, ...files], {
    encoding: "utf8",
    maxBuffer: 1 << 24,
    env: { ...process.env, CALC_PEER_VALUES: "1" },
  })
    .trim()
    .split("\n")
    .map((l) => JSON.parse(l));
  for (const [i, [name, rows]] of books.entries()) {
    const peer = peers[i];
    const all = cells(rows);
    const own = ours(F, all);
    console.log(line(`compute every value, ${name} (load of the texts included for ours)`, peer.compute_s, own.compute_s));
    console.log(line(`edit the cell 10,000 formulas read, read them again, ${name}`, peer.edit_s, own.edit_s));
    console.log(line(`the same edit a second time, ${name}`, peer.edit_s, own.edit_again_s));
    const { formulas, differ } = differing(own.wb, all, JSON.parse(readFileSync(`${files[i]}.values.json`, "utf8")));
    console.log(`values after the edit, ${name}: ${differ} of ${formulas} formula cells differ from LibreOffice's`);
    const saved = await exportTimes(writers, all);
    for (const format of ["xlsx", "ods"]) {
      const peerSave = peer[`${format}_s`];
      console.log(line(`export to ${format.toUpperCase()}, ${name} (values computed beforehand)`, peerSave, saved[`${format}_s`]));
      console.log(line(`export to ${format.toUpperCase()}, ${name}, as the program runs it (computation included for ours)`, peerSave, saved[`${format}_whole_s`]));
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
