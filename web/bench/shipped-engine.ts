// Our engine as the program ships it: bundled by Vite into one file, loaded by Node itself. Loaded
// through the test runner's module transform instead, every call from one of its modules into
// another goes through an accessor, a cost that neither the shipped program nor the peer (a
// prebuilt package that Node loads) pays: up to 1.8 times the time on the same workbook.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundledFormula } from "./bundle-engine.mjs";

export type FormulaModule = typeof import("../src/formula");

export async function shippedFormula(): Promise<FormulaModule> {
  return (await bundledFormula(mkdtempSync(join(tmpdir(), "formula-bench-")))) as FormulaModule;
}
