// What-if scenarios of a sheet: each sets its input cells to its own numbers. The outputs of
// every scenario are computed by putting its inputs in the workbook for a moment and taking
// the previous texts back, so nothing is saved or recorded.
import { type Value, type Workbook, cellAddress } from "../../../formula";

export interface Scenario {
  readonly id: string;
  readonly name: string;
  readonly values: Readonly<Record<string, number>>;
}

export interface ScenarioDoc {
  readonly inputs: readonly string[];
  readonly outputs: readonly string[];
  readonly scenarios: readonly Scenario[];
}

/** The outputs' values under each scenario, in the order of the document's outputs. */
export function scenarioOutputs(workbook: Workbook, sheetId: string, doc: ScenarioDoc): Map<string, Value[]> {
  const out = new Map<string, Value[]>();
  for (const s of doc.scenarios) {
    const inputs = doc.inputs.filter((a) => s.values[a] !== undefined);
    const previous = inputs.map((a) => [a, workbook.cellText(sheetId, a)] as const);
    workbook.editCells(sheetId, inputs.map((a) => [a, String(s.values[a])] as const));
    try {
      out.set(s.id, doc.outputs.map((a) => workbook.value(sheetId, cellAddress(a))));
    } finally {
      workbook.editCells(sheetId, previous);
    }
  }
  return out;
}

/** A scenario holding the inputs' present numbers. */
export function scenarioFromSheet(workbook: Workbook, sheetId: string, inputs: readonly string[], id: string, name: string): Scenario {
  const values: Record<string, number> = {};
  for (const a of inputs) {
    const v = workbook.value(sheetId, cellAddress(a));
    if (typeof v === "number" && Number.isFinite(v)) values[a] = v;
  }
  return { id, name, values };
}
