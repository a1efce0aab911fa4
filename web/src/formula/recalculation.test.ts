// Recalculation after edits must give what a fresh evaluation of the same texts gives: random
// edits over random formulas on two sheets, every cell compared after each edit. Seeded, so a
// failure names the seed and the step that reproduce it.
import { describe, expect, test } from "vitest";
import { columnLetters } from "./address";
import type { Value } from "./values";
import { Workbook } from "./workbook";

const SHEETS = ["Alpha", "Beta"] as const;
const ROWS = 6;
const COLS = 5;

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
  constructor(private readonly rnd: () => number) {}

  pick<T>(items: readonly T[]): T {
    return items[Math.floor(this.rnd() * items.length)]!;
  }

  int(n: number): number {
    return Math.floor(this.rnd() * n);
  }

  address(): string {
    return `${columnLetters(this.int(COLS))}${1 + this.int(ROWS)}`;
  }

  ref(): string {
    return this.rnd() < 0.25 ? `${this.pick(SHEETS)}!${this.address()}` : this.address();
  }

  range(): string {
    const a = this.address();
    const b = this.address();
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
      () => `=IFERROR(VLOOKUP(${this.int(10)};A1:C${ROWS};2);"none")`,
      () => `=IFNA(MATCH(${r()};${g()};0);-1)`,
      () => `=IFERROR(XLOOKUP(${r()};A1:A${ROWS};B1:B${ROWS});0)`,
      () => `=SUMIF(${g()};">2")`,
      () => `=${r()}&"-"&${r()}`,
      () => `=ISERROR(${r()})`,
      () => `=ROUND(${r()}/3;2)`,
      () => `=TODAY()-${r()}`,
      () => `=SEQUENCE(2)`,
    ];
    return this.pick(forms)();
  }

  text(): string {
    return this.rnd() < 0.55 ? this.formula() : this.literal();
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
  test.each([1, 2, 3, 4, 5, 6])("matches a fresh evaluation after every edit (seed %i)", (seed) => {
    const rnd = mulberry32(seed);
    const make = new TextMaker(rnd);
    const texts: Texts = new Map(SHEETS.map((s) => [s, new Map<string, string>()]));
    for (const sheet of SHEETS) for (let i = 0; i < 18; i++) texts.get(sheet)!.set(make.address(), make.text());
    const kept = workbookOf(texts);
    for (let step = 0; step < 150; step++) {
      // Read a few cells only, so the memo is sometimes partly filled when the edit comes.
      const partial = rnd() < 0.3;
      if (partial) for (let i = 0; i < 3; i++) kept.value(make.pick(SHEETS), make.address());
      else allValues(kept);
      const sheet = make.pick(SHEETS);
      const edits: [string, string | null][] = [];
      for (let i = 1 + make.int(3); i > 0; i--) edits.push([make.address(), rnd() < 0.15 ? null : make.text()]);
      for (const [address, text] of edits) {
        if (text === null || text === "") texts.get(sheet)!.delete(address);
        else texts.get(sheet)!.set(address, text);
      }
      kept.editCells(sheet, edits);
      const fresh = allValues(workbookOf(texts));
      expect(allValues(kept), `seed ${seed}, step ${step}, edits ${JSON.stringify(edits)} on ${sheet}`).toEqual(fresh);
    }
  });
});
