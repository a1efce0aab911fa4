// The workbooks the back end makes from its templates, evaluated by this formula engine:
// no formula of any template may answer an error value. The back end's template tests
// write what they created to $VARELIX_BUILD_DIR/template-workbooks.json; `make test` runs
// them first and exports that folder (the check is skipped when run without it).
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { isError, showValue } from "./index";
import { Workbook } from "./workbook";

interface CreatedSheet {
  id: string;
  name: string;
  cells: [address: string, value: string, dataType: string][];
}
interface CreatedWorkbook {
  template: string;
  sheets: CreatedSheet[];
}

const buildDir = process.env.VARELIX_BUILD_DIR;

function formulaErrors(created: CreatedWorkbook): string[] {
  const wb = new Workbook({ clock: () => Date.UTC(2026, 2, 15, 12), random: () => 0.5 });
  wb.setSheets(created.sheets.map((s) => ({ id: s.id, name: s.name })));
  for (const sheet of created.sheets) wb.loadCells(sheet.id, sheet.cells.map(([address, value]) => [address, value] as const));
  const errors: string[] = [];
  for (const sheet of created.sheets)
    for (const [address, value, dataType] of sheet.cells) {
      if (dataType !== "formula") continue;
      const result = wb.value(sheet.id, address);
      if (isError(result)) errors.push(`${sheet.name}!${address} ${value} → ${showValue(result)}`);
    }
  return errors;
}

describe.skipIf(!buildDir)("workbooks made from the templates", () => {
  const file = join(buildDir ?? "", "template-workbooks.json");

  it("were written by the back end's template tests", () => {
    expect(existsSync(file), `${file} is missing: run the back end's tests first`).toBe(true);
  });

  const created: CreatedWorkbook[] = existsSync(file) ? (JSON.parse(readFileSync(file, "utf8")) as CreatedWorkbook[]) : [];

  it("cover all eighteen templates", () => {
    expect(created.map((w) => w.template)).toHaveLength(18);
  });

  it.each(created.map((w) => [w.template, w] as const))("%s evaluates without an error value", (_, workbook) => {
    const formulas = workbook.sheets.flatMap((s) => s.cells.filter(([, , type]) => type === "formula"));
    expect(formulas.length).toBeGreaterThan(0);
    expect(formulaErrors(workbook)).toEqual([]);
  });
});
