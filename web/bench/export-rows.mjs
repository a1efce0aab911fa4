// The export rows of the big-workbook benchmark: our XLSX and ODS writers on the book's cells,
// bundled as shipped, their big parts deflated by Node threads running the program's piece
// deflate, as many as the program's writer starts. Two figures per format: the writing with
// the values computed before the clock starts (as LibreOffice's are when it saves), and the
// whole export as the program's worker runs it, the book computed from its texts and the file
// made base64 for the shell.
import { writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { join } from "node:path";
import { Worker } from "node:worker_threads";
import { column, rowOf } from "./big-book.mjs";
import { bundled } from "./bundle-engine.mjs";

/** The program's deflate pool, its threads Node's, each loading the bundled piece deflate. */
function deflatePool(Z, dir) {
  const script = join(dir, "deflate-thread.cjs");
  writeFileSync(
    script,
    `const { parentPort } = require("node:worker_threads");\nconst Z = require(${JSON.stringify(join(dir, "zip.cjs"))});\n` +
      `parentPort.on("message", ({ id, piece, last }) => { const out = Z.deflatePiece(piece, last); parentPort.postMessage({ id, out }, [out.data.buffer]); });\n`,
  );
  class NodeThread {
    constructor() {
      this.onmessage = null;
      this.onerror = null;
      this.worker = new Worker(script);
      this.worker.on("message", (data) => this.onmessage?.({ data }));
      this.worker.on("error", (e) => this.onerror?.({ message: e.message }));
    }
    postMessage(message, transfer) {
      this.worker.postMessage(message, transfer);
    }
    terminate() {
      void this.worker.terminate();
    }
  }
  // The program's count: hardware threads less two, at most four.
  return Z.deflatePool(() => new NodeThread(), Math.max(1, Math.min(4, availableParallelism() - 2)));
}

/** The writer and the piece deflate, bundled into `dir`. */
export async function exportWriters(dir) {
  const W = await bundled("../src/modules/tabrio/exchange/writeWorkbook.ts", dir, "writer");
  const Z = await bundled("../src/modules/tabrio/exchange/zipParts.ts", dir, "zip");
  const B = await bundled("../src/ipc/base64.ts", dir, "base64");
  return { W, Z, B, dir };
}

/** Seconds of each export of `all` (the book's [address, text] cells), by format. */
export async function exportTimes({ W, Z, B, dir }, all) {
  const cells = all.map(([address, text]) => ({ row: rowOf(address) - 1, col: column(address), text }));
  const sheets = [{ id: "s1", name: "Feuille1", cells, metadata: [], settings: {} }];
  const out = {};
  for (const format of ["xlsx", "ods"]) {
    const engine = W.computeBook(sheets);
    engine.evaluateSheet("s1");
    let pool = deflatePool(Z, dir);
    let start = performance.now();
    await W.workbookBytes(format, sheets, () => {}, engine, pool.deflate);
    out[`${format}_s`] = (performance.now() - start) / 1000;
    pool.close();
    pool = deflatePool(Z, dir);
    start = performance.now();
    B.bytesToBase64(await W.workbookBytes(format, sheets, () => {}, undefined, pool.deflate));
    out[`${format}_whole_s`] = (performance.now() - start) / 1000;
    pool.close();
  }
  return out;
}
