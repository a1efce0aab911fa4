// Recalculation after edits must give what a fresh evaluation of the same texts gives: random
// edits over random formulas on two sheets, every cell compared after each edit. Seeded, so a
// failure names the seed and the step that reproduce it.
import { describe, expect, test } from "vitest";
import { columnIndex, columnLetters } from "./address";
import type { Value } from "./values";
import { Workbook } from "./workbook";

const SHEETS = ["Alpha", "Beta"] as const;

/** The grid the random texts are written in; the tall one makes ranges large enough to be kept. */
interface Grid {
  readonly rows: number;
  readonly cols: number;
  readonly filled: number;
  /** Columns left of this one hold only literals: a table that formulas to its right read. */
  readonly firstFormulaCol: number;
  /** Whether formulas may spill; a planned spill makes every edit start from an empty memo. */
  readonly spills: boolean;
}
const SMALL: Grid = { rows: 6, cols: 5, filled: 18, firstFormulaCol: 0, spills: true };
const TALL: Grid = { rows: 90, cols: 5, filled: 300, firstFormulaCol: 3, spills: false };

/** A small, fast generator of reproducible numbers in [0, 1). */
function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

class TextMaker {
  constructor(
    private readonly rnd: () => number,
    private readonly grid: Grid,
  ) {}

  pick<T>(items: readonly T[]): T {
    return items[Math.floor(this.rnd() * items.length)]!;
  }

  int(n: number): number {
    return Math.floor(this.rnd() * n);
  }

  address(): string {
    return `${columnLetters(this.int(this.grid.cols))}${1 + this.int(this.grid.rows)}`;
  }

  ref(): string {
    return this.rnd() < 0.25 ? `${this.pick(SHEETS)}!${this.address()}` : this.address();
  }

  range(): string {
    // Whole columns now and then, so that lookups meet the same large table again and again.
    const a = this.rnd() < 0.3 ? "A1" : this.address();
    const b = this.rnd() < 0.3 ? `C${this.grid.rows}` : this.address();
    return this.rnd() < 0.25 ? `${this.pick(SHEETS)}!${a}:${b}` : `${a}:${b}`;
  }

  literal(): string {
    return this.pick([String(this.int(10)), String(this.int(100) / 4), "abc", "ABC", "TRUE", "", "2 ± 0.5", "-3"]);
  }

  formula(): string {
    const r = () => this.ref();
    const g = () => this.range();
    const forms: (() => string)[] = [
      () => `=${r()}+${this.int(5)}`,
      () => `=${r()}*${r()}`,
      () => `=IFERROR(${r()};0)+1`,
      () => `=IF(${r()}>2;${r()};${r()})`,
      () => `=SUM(${g()})`,
      () => `=AVERAGE(${g()})`,
      () => `=COUNT(${g()})+COUNTA(${g()})`,
      () => `=MAX(${g()})-MIN(${g()})`,
      () => `=VLOOKUP(${r()};${g()};1;FALSE)`,
      () => `=IFERROR(VLOOKUP(${this.int(10)};A1:C${this.grid.rows};2);"none")`,
      () => `=IFNA(MATCH(${r()};${g()};0);-1)`,
      () => `=IFERROR(XLOOKUP(${r()};A1:A${this.grid.rows};B1:B${this.grid.rows});0)`,
      () => `=SUMIF(${g()};">2")`,
      () => `=${r()}&"-"&${r()}`,
      () => `=ISERROR(${r()})`,
      () => `=ROUND(${r()}/3;2)`,
      () => `=TODAY()-${r()}`,
    ];
    if (this.grid.spills) forms.push(() => `=SEQUENCE(2)`);
    return this.pick(forms)();
  }

  /** A text for the cell: a formula or a literal, only a literal inside the table. */
  textFor(address: string): string {
    const inTable = columnIndex(address.replace(/\d+$/, "")) < this.grid.firstFormulaCol;
    return !inTable && this.rnd() < 0.55 ? this.formula() : this.literal();
  }
}

type Texts = Map<string, Map<string, string>>;

function workbookOf(texts: Texts): Workbook {
  const wb = new Workbook({ clock: () => Date.UTC(2026, 0, 1), random: () => 0.5 });
  wb.setSheets(SHEETS.map((name) => ({ id: name, name })));
  for (const [sheet, cells] of texts) wb.loadCells(sheet, [...cells].sort());
  return wb;
}

function allValues(wb: Workbook): Record<string, Value> {
  const out: Record<string, Value> = {};
  for (const sheet of SHEETS) {
    const values = wb.evaluateSheet(sheet);
    for (const address of [...values.keys()].sort()) out[`${sheet}!${address}`] = values.get(address)!;
  }
  return out;
}

describe("recalculation after edits", () => {
  test.each([
    [1, SMALL],
    [2, SMALL],
    [3, SMALL],
    [4, SMALL],
    [5, SMALL],
    [6, SMALL],
    [7, TALL],
    [8, TALL],
  ])("matches a fresh evaluation after every edit (seed %i)", (seed, grid) => {
    const rnd = mulberry32(seed);
    const make = new TextMaker(rnd, grid);
    const texts: Texts = new Map(SHEETS.map((s) => [s, new Map<string, string>()]));
    for (const sheet of SHEETS) for (let i = 0; i < grid.filled; i++) {
      const address = make.address();
      texts.get(sheet)!.set(address, make.textFor(address));
    }
    const kept = workbookOf(texts);
    for (let step = 0; step < 150; step++) {
      // Read a few cells only, so the memo is sometimes partly filled when the edit comes.
      const partial = rnd() < 0.3;
      if (partial) for (let i = 0; i < 3; i++) kept.value(make.pick(SHEETS), make.address());
      else allValues(kept);
      const sheet = make.pick(SHEETS);
      const edits: [string, string | null][] = [];
      for (let i = 1 + make.int(3); i > 0; i--) {
        const address = make.address();
        edits.push([address, rnd() < 0.15 ? null : make.textFor(address)]);
      }
      for (const [address, text] of edits) {
        if (text === null || text === "") texts.get(sheet)!.delete(address);
        else texts.get(sheet)!.set(address, text);
      }
      kept.editCells(sheet, edits);
      const fresh = allValues(workbookOf(texts));
      const what = `seed ${seed}, step ${step}, edits ${JSON.stringify(edits)} on ${sheet}`;
      if (rnd() < 0.3) {
        // A few cells read at once, as the page reads those in view; the next edit comes on
        // what the edit took out and no read computed yet.
        for (let i = 0; i < 3; i++) {
          const at = make.pick(SHEETS);
          const address = make.address();
          if (texts.get(at)!.has(address)) expect(kept.value(at, address), `${what}, ${at}!${address}`).toEqual(fresh[`${at}!${address}`] ?? null);
        }
        continue;
      }
      expect(allValues(kept), what).toEqual(fresh);
    }
    expect(allValues(kept)).toEqual(allValues(workbookOf(texts)));
  });
});

describe("the formulas filed under a cell", () => {
  test("an edit of the cell reaches every formula that reads it as they come and go", () => {
    const sums = (from: number, to: number, text: (k: number) => string | null): [string, string | null][] =>
      Array.from({ length: to - from + 1 }, (_, i) => [`B${from + i}`, text(from + i)]);
    // Readers of A1 go from one to a few (held in a list), past the list's room, then back to a few.
    const steps: [string, string | null][][] = [
      [["A1", "2"]],
      sums(2, 3, (k) => `=A1+${k}`),
      [["A1", "3"]],
      [["B4", "=A1*A1"]],
      [["B2", "0"], ["A1", "4"]],
      sums(5, 14, (k) => `=A1+${k}`),
      [["A1", "5"]],
      sums(3, 12, () => null),
      [["A1", "6"]],
      [["B13", "=A1-1"], ["A1", "7"]],
    ];
    const texts: Texts = new Map(SHEETS.map((s) => [s, new Map<string, string>()]));
    texts.get("Alpha")!.set("A1", "1").set("B1", "=A1+1");
    const kept = workbookOf(texts);
    steps.forEach((edits, step) => {
      allValues(kept);
      for (const [address, text] of edits) {
        if (text === null) texts.get("Alpha")!.delete(address);
        else texts.get("Alpha")!.set(address, text);
      }
      kept.editCells("Alpha", edits);
      expect(allValues(kept), `step ${step}`).toEqual(allValues(workbookOf(texts)));
    });
    expect(kept.value("Alpha", "B13")).toBe(6);
    expect(kept.value("Alpha", "B14")).toBe(21);
  });
});

describe("a sheet's texts", () => {
  test("their list, classes and used part follow the edits", () => {
    const wb = new Workbook();
    wb.setSheets([{ id: "s1", name: "S" }]);
    wb.loadCells("s1", [["B2", "=A1*2"], ["A1", "1"], ["D1", ""]]);
    const view = wb.context("s1").sheet;
    expect(wb.value("s1", "B2")).toBe(2);
    expect([...view.listCells!()]).toEqual([["A1", "1"], ["B2", "=A1*2"]]);
    wb.editCells("s1", [["B2", "7"], ["A1", null], ["C5", "=B2+1"]]);
    expect(view.classAt!(1, 1)).toEqual({ kind: "literal", value: 7 });
    expect([...view.listCells!()]).toEqual([["B2", "7"], ["C5", "=B2+1"]]);
    expect(view.extent!()).toEqual({ rows: 5, cols: 3 });
    expect(wb.value("s1", "C5")).toBe(8);
    wb.editCells("s1", [["C5", null]]);
    expect(view.extent!()).toEqual({ rows: 2, cols: 2 });
    expect(wb.evaluateSheet("s1").size).toBe(1);
  });
});
