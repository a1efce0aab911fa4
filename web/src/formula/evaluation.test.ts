// Evaluation of whole workbooks: memo, circular references, the bottom-up walk, spills, named
// ranges, invalidation after edits and autocomplete.
import { describe, expect, test } from "vitest";
import { type CellAddress, addressOf, cellAddress, sheetId } from "./address";
import { Memo } from "./context";
import { errorOf, makeWorkbook } from "./test-support";
import { isError } from "./values";
import { formulaEngine } from "./workbook";

describe("circular references", () => {
  test("two cells reading each other both fail, naming the cell", () => {
    const wb = makeWorkbook({ S: { A1: "=B1", B1: "=A1", C1: "=A1+1" } });
    expect(errorOf(wb.value("s1", "A1"))).toEqual({ kind: "error", code: "#REF!", detail: "Circular reference at A1" });
    expect(errorOf(wb.value("s1", "B1")).code).toBe("#REF!");
    expect(errorOf(wb.value("s1", "C1")).code).toBe("#REF!");
  });

  test("every cell of a loop fails, whichever is read first, even through IFERROR", () => {
    const loop = { R1: "=IFERROR(R2;0)+1", R2: "=R1", R3: "=IFERROR(R1;7)" };
    for (const order of [["R1", "R2", "R3"], ["R2", "R1", "R3"], ["R3", "R2", "R1"]]) {
      const wb = makeWorkbook({ S: loop });
      const got = Object.fromEntries(order.map((a) => [a, wb.value("s1", a)]));
      expect(got.R1).toEqual({ kind: "error", code: "#REF!", detail: "Circular reference at R1" });
      expect(got.R2).toEqual({ kind: "error", code: "#REF!", detail: "Circular reference at R2" });
      expect(got.R3).toBe(7);
    }
  });

  test("texts of one form are each searched for loops by their own cells, ranges written either way round", () => {
    // The first reads only numbers; the others close a loop, through themselves or through D7.
    const wb = makeWorkbook({ S: { B1: "2", C1: "3", A1: "=SUM(C1:B1)*2", A3: "=SUM(B4:A3)*2", B5: "=SUM(D9:C6)*2", D7: "=B5+1" } });
    expect(wb.value("s1", "A1")).toBe(10);
    expect(errorOf(wb.value("s1", "A3")).detail).toBe("Circular reference at A3");
    expect(errorOf(wb.value("s1", "B5")).detail).toBe("Circular reference at B5");
    expect(errorOf(wb.value("s1", "D7")).code).toBe("#REF!");
  });

  test("a cell that reads only its own position or emptiness is on no loop", () => {
    const wb = makeWorkbook({ S: { A1: "=ROW(A1)+COLUMN(A1)", B1: "=ISBLANK(B1)", C1: "=ISFORMULA(C1)" } });
    expect([wb.value("s1", "A1"), wb.value("s1", "B1"), wb.value("s1", "C1")]).toEqual([2, false, true]);
  });

  test("a loop closed through INDIRECT fails in each of its cells, short or longer than a few cells", () => {
    for (const length of [3, 8, 9, 20]) {
      const cells: Record<string, string> = { A1: `=INDIRECT("A${length}")+1` };
      for (let r = 2; r <= length; r++) cells[`A${r}`] = `=A${r - 1}+1`;
      for (const first of [1, length]) {
        const wb = makeWorkbook({ S: cells });
        wb.value("s1", `A${first}`);
        for (let r = 1; r <= length; r++) expect(errorOf(wb.value("s1", `A${r}`)).detail).toBe(`Circular reference at A${r}`);
      }
    }
  });

  test("a loop met by the bottom-up walk marks its cells", () => {
    const cells: Record<string, string> = { A1: "=A2000+1" };
    for (let r = 2; r <= 2000; r++) cells[`A${r}`] = `=A${r - 1}+1`;
    const wb = makeWorkbook({ S: cells });
    expect(errorOf(wb.value("s1", "A2000")).code).toBe("#REF!");
  });
});

describe("a context that resolves no sheet name", () => {
  test("a formula reading another sheet and itself fails on the other sheet, not as a loop", () => {
    const texts = new Map<CellAddress, string>([[cellAddress("A1"), "=Other!B1+A1"]]);
    const sheet = {
      id: sheetId("s1"),
      name: "S",
      cellText: (a: CellAddress) => texts.get(a) ?? null,
      textAt: (row: number, col: number) => texts.get(addressOf(row, col)) ?? null,
      listCells: () => texts,
    };
    const value = formulaEngine().evaluateCell(cellAddress("A1"), { sheet, memo: new Memo() });
    expect(errorOf(value).detail).toBe("Cross-sheet reference unsupported in this context");
  });
});

describe("long chains", () => {
  test("a chain of 5,000 cells evaluates from its far end", () => {
    const cells: Record<string, string> = { A1: "1" };
    for (let r = 2; r <= 5000; r++) cells[`A${r}`] = `=A${r - 1}+1`;
    const wb = makeWorkbook({ S: cells });
    expect(wb.value("s1", "A5000")).toBe(5000);
    expect(wb.evaluate("s1", "=A5000*2")).toBe(10000);
  });

  test("a chain through another sheet evaluates too", () => {
    const a: Record<string, string> = { A1: "1" };
    const b: Record<string, string> = {};
    for (let r = 2; r <= 1500; r++) {
      a[`A${r}`] = `=B!A${r - 1}+1`;
      b[`A${r - 1}`] = `=A!A${r - 1}`;
    }
    const wb = makeWorkbook({ A: a, B: b });
    expect(wb.value("s1", "A1500")).toBe(1500);
  });
});

describe("recalculation down long chains", () => {
  const chain = (rows: number, extra: Record<string, string> = {}): Record<string, string> => {
    const cells: Record<string, string> = { A1: "1" };
    for (let r = 2; r <= rows; r++) cells[`A${r}`] = `=A${r - 1}+1`;
    return { ...cells, ...extra };
  };
  /** A web of formulas, edits in turn, and cells read alone after each before the whole sheet: all as a fresh workbook of the same texts reads them. */
  const cases: [string, Record<string, string>, [string, string | null][][], string[]][] = [
    ["a 5,000-cell chain edited at its head", chain(5000), [[["A1", "7"]], [["A1", "-3"]], [["A1", ""]]], ["A5000", "A2500"]],
    ["edits one after another before a read, one turning a chain cell into a number", chain(5000), [[["A1", "2"], ["B1", "1"]], [["A2500", "7"]], [["A1", "3"]]], ["A5000", "A2499"]],
    ["a far end that also reads the head", chain(3000, { A3000: "=A2999+A1" }), [[["A1", "5"]], [["A1", "6"]]], ["A3000"]],
    ["an edit closing a loop through computed cells, then opening it", chain(1500, { B1: "=IFERROR(A1500;0)+1" }), [[["A1", "=IFERROR(A1500;0)+1"]], [["A1", "4"]]], ["A1500", "B1", "A1"]],
    [
      "a cell whose readers come and go, one reading it twice",
      { A1: "1", B1: "=A1+1" },
      [[["C1", "=A1*2"]], [["A1", "2"]], [["B1", "5"]], [["A1", "3"]], [["D1", "=A1+A1"], ["B1", "=A1-1"]], [["C1", ""]], [["A1", "4"]], [["D1", ""]], [["A1", "5"]]],
      ["B1", "C1", "D1"],
    ],
    ["each cell reading every cell above it", Object.fromEntries([["B1", "1"], ...Array.from({ length: 400 }, (_, i) => [`B${i + 2}`, `=MAX(B$1:B${i + 1})+1`])]), [[["B1", "10"]], [["B1", "2"]]], []],
  ];
  test.each(cases)("%s", (_, cells, edits, reads) => {
    const kept = makeWorkbook({ S: cells });
    kept.evaluateSheet("s1");
    const texts = { ...cells };
    for (const edit of edits) {
      kept.editCells("s1", edit);
      for (const [address, text] of edit) {
        if (text) texts[address] = text;
        else delete texts[address];
      }
      const fresh = makeWorkbook({ S: texts });
      for (const address of reads) expect(kept.value("s1", address), `${address} after ${JSON.stringify(edit)}`).toEqual(fresh.value("s1", address));
      expect(Object.fromEntries(kept.evaluateSheet("s1"))).toEqual(Object.fromEntries(fresh.evaluateSheet("s1")));
    }
  });
});

describe("spills", () => {
  test("an array spills over empty cells and is blocked by a filled one", () => {
    const wb = makeWorkbook({ S: { A1: "=SEQUENCE(3)", B1: "=SUM(A1:A3)", C1: "=A1#" } });
    expect(wb.value("s1", "A2")).toBe(2);
    expect(wb.value("s1", "B1")).toBe(6);
    expect(wb.evaluate("s1", "=A1#")).toEqual({ kind: "array", rows: 3, cols: 1, values: [1, 2, 3] });
    expect(wb.value("s1", "C3")).toBe(3);
    expect(wb.listSpills("s1").map((b) => [b.ref, b.rows, b.cols])).toEqual([
      ["A1", 3, 1],
      ["C1", 3, 1],
    ]);

    expect(wb.editCells("s1", [["A2", "x"]])).toBe(false);
    expect(errorOf(wb.value("s1", "A1"))).toEqual({ kind: "error", code: "#SPILL!", detail: "Spill range blocked at A2" });
    expect(wb.value("s1", "A3")).toBeNull();

    wb.editCells("s1", [["A2", null]]);
    expect(wb.value("s1", "A1")).toBe(1);
    expect(wb.value("s1", "A3")).toBe(3);
  });

  test("a formula under the spill blocks it, and a spill reference of a single value is one cell", () => {
    const wb = makeWorkbook({ S: { A1: "=SEQUENCE(2)", A2: "=A1+10", C1: "7", D1: "=C1#" } });
    expect(errorOf(wb.value("s1", "A1")).code).toBe("#SPILL!");
    expect(wb.evaluate("s1", "=C1#")).toEqual({ kind: "array", rows: 1, cols: 1, values: [7] });
    expect(wb.value("s1", "D1")).toBe(7);
  });

  test("a spill onto a cell its own formula reads is circular", () => {
    const wb = makeWorkbook({ S: { A1: "=SEQUENCE(2)+A2" } });
    expect(errorOf(wb.value("s1", "A1"))).toEqual({ kind: "error", code: "#REF!", detail: "Circular reference: A1 spills onto A2, which it reads" });
  });

  test("reading a sheet whole gives every filled cell and every covered cell, whether the memo was full or not", () => {
    const wb = makeWorkbook({ S: { A1: "=SEQUENCE(3)", B1: "=SUM(A1:A3)", C2: "x", D5: '=IF(1,"",1)', E1: "=1/0" } });
    const expected = [
      ["A1", 1],
      ["A2", 2],
      ["A3", 3],
      ["B1", 6],
      ["C2", "x"],
      ["D5", ""],
      ["E1", "#DIV/0!"],
    ];
    const read = () => {
      const values = wb.evaluateSheet("s1");
      const entries = [...values].map(([address, v]) => [address, isError(v) ? v.code : v]);
      expect(entries.sort()).toEqual(expected);
      expect([values.size, values.get(cellAddress("A2")), values.has(cellAddress("Z9")), values.has("a2" as CellAddress)]).toEqual([7, 2, false, false]);
    };
    read();
    wb.editCells("s1", [["C2", "y"]]);
    expected[4] = ["C2", "y"];
    read();
    read();
  });

  test("a formula written into a column of numbers spills and closes loops there", () => {
    const wb = makeWorkbook({ S: { A1: "1", A2: "2", B1: "5", C1: "=B1+1" } });
    expect(wb.listSpills("s1")).toEqual([]);
    wb.editCells("s1", [["B2", "=SEQUENCE(1,2)"]]);
    expect(wb.listSpills("s1").map((b) => [b.ref, b.rows, b.cols])).toEqual([["B2", 1, 2]]);
    expect(wb.value("s1", "C2")).toBe(2);
    wb.editCells("s1", [["B1", "=C1"]]);
    expect(errorOf(wb.value("s1", "C1")).detail).toBe("Circular reference at C1");
    expect(errorOf(wb.value("s1", "B1")).code).toBe("#REF!");
  });

  test("a cell read as empty before a block covered it is computed again", () => {
    const wb = makeWorkbook({ S: { A1: "=B2*10", B1: "=SEQUENCE(2)" } });
    expect(wb.value("s1", "A1")).toBe(20);
  });
});

describe("named ranges", () => {
  const names = [
    { name: "Total", range_ref: "B1:B3", sheet_id: null },
    { name: "Rate", range_ref: "A1", sheet_id: "s2" },
  ];

  test("a name is found from every sheet in any letter case", () => {
    const wb = makeWorkbook({ One: { B1: "1", B2: "2", B3: "3", C1: "=SUM(total)" }, Two: { A1: "0.5", C1: "=SUM(TOTAL)" } }, names);
    expect(wb.value("s1", "C1")).toBe(6);
    expect(wb.value("s2", "C1")).toBe(0);
  });

  test("a sheet-scoped name reads its own sheet, from whichever sheet uses it", () => {
    const wb = makeWorkbook({ One: { A1: "99", C1: "=Rate*2" }, Two: { A1: "0.5", C1: "=Rate*2" } }, names);
    expect(wb.value("s1", "C1")).toBe(1);
    expect(wb.value("s2", "C1")).toBe(1);
  });

  test("editing a cell inside a named range recomputes the formulas using it", () => {
    const wb = makeWorkbook({ One: { B1: "1", B2: "2", B3: "3", C1: "=SUM(Total)", D1: "=C1*2" } }, names);
    expect(wb.value("s1", "D1")).toBe(12);
    expect(wb.editCells("s1", [["B2", "20"]])).toBe(true);
    expect(wb.value("s1", "C1")).toBe(24);
    expect(wb.value("s1", "D1")).toBe(48);
  });

  test("unknown, empty and malformed names", () => {
    const wb = makeWorkbook({ One: {} }, [
      { name: "Empty", range_ref: " ", sheet_id: null },
      { name: "Bad", range_ref: "A1 B2", sheet_id: null },
    ]);
    expect(errorOf(wb.evaluate("s1", "=Nope"))).toEqual({ kind: "error", code: "#NAME?", detail: 'Unknown identifier "Nope"' });
    expect(errorOf(wb.evaluate("s1", "=Empty"))).toEqual({ kind: "error", code: "#REF!", detail: "Empty named range" });
    expect(errorOf(wb.evaluate("s1", "=Bad"))).toEqual({ kind: "error", code: "#REF!", detail: "Invalid named range" });
  });
});

describe("sheets are told apart by id", () => {
  test("two sheets whose names differ only by case never share memo entries", () => {
    const wb = makeWorkbook({ Data: { A1: "1", B1: "=A1*10" }, data: { A1: "2", B1: "=A1*10" } });
    expect(wb.value("s1", "B1")).toBe(10);
    expect(wb.value("s2", "B1")).toBe(20);
    wb.editCells("s2", [["A1", "3"]]);
    expect(wb.value("s1", "B1")).toBe(10);
    expect(wb.value("s2", "B1")).toBe(30);
  });
});

describe("invalidation after an edit", () => {
  test("only dependants of the edited cell are dropped from the memo", () => {
    const wb = makeWorkbook({ S: { A1: "1", A2: "=A1+1", B1: "5", B2: "=B1*2", C1: "=SUM(A1:A2)" } });
    for (const a of ["A2", "B2", "C1"]) wb.value("s1", a);
    expect(wb.editCells("s1", [["A1", "10"]])).toBe(true);
    const keys = [...wb.memo.values.keys()].map((k) => k.slice(k.indexOf("!") + 1)).sort();
    expect(keys).toEqual(["B1", "B2"]);
    expect(wb.value("s1", "C1")).toBe(21);
  });

  test("a volatile formula is recomputed after any edit", () => {
    let now = Date.UTC(2026, 0, 1);
    const wb = makeWorkbook({ S: { A1: "=TODAY()", Z9: "1" } }, [], () => now);
    expect(wb.value("s1", "A1")).toBe(20454);
    now += 86_400_000;
    wb.editCells("s1", [["Z9", "2"]]);
    expect(wb.value("s1", "A1")).toBe(20455);
  });

  test("a formula that starts spilling drops the memo, so cells it covers are read again", () => {
    const wb = makeWorkbook({ S: { B1: "=A2", A1: "1" } });
    expect(wb.value("s1", "B1")).toBeNull();
    expect(wb.editCells("s1", [["A1", "=SEQUENCE(2)"]])).toBe(false);
    expect(wb.value("s1", "B1")).toBe(2);
  });

  test("INDIRECT and unknown functions read unknown cells, so any edit drops them", () => {
    const wb = makeWorkbook({ S: { A1: '=INDIRECT("B1")', A2: "=LATER(1)", B1: "1", Z9: "0" } });
    wb.value("s1", "A1");
    wb.value("s1", "A2");
    expect(wb.editCells("s1", [["Z9", "1"]])).toBe(true);
    const keys = [...wb.memo.values.keys()].map((k) => k.slice(k.indexOf("!") + 1));
    expect(keys).not.toContain("A1");
    expect(keys).not.toContain("A2");
  });

  test("an edit read by 20,000 formulas takes out only those, and the rest of the memo stays", () => {
    const cells: Record<string, string> = { A1: "1", B1: "7", C1: "=B1*2" };
    for (let r = 2; r <= 10_001; r++) cells[`A${r}`] = `=A${r - 1}+1`;
    for (let r = 2; r <= 10_001; r++) cells[`D${r}`] = `=$A$1*${r}`;
    const wb = makeWorkbook({ S: cells });
    expect([wb.value("s1", "A10001"), wb.value("s1", "D10001"), wb.value("s1", "C1")]).toEqual([10_001, 10_001, 14]);
    wb.evaluateSheet("s1");
    expect(wb.editCells("s1", [["A1", "2"]])).toBe(true);
    expect(wb.memo.values.has(sheetId("s1"), 0, 2)).toBe(true);
    // The first dependant read, as a page shows it, waits for no other: the far ones stay out.
    expect(wb.value("s1", "D2")).toBe(4);
    expect(wb.memo.values.sizeOf(sheetId("s1"))).toBeLessThan(15_000);
    expect([wb.value("s1", "A10001"), wb.value("s1", "D10001"), wb.value("s1", "C1")]).toEqual([10_002, 20_002, 14]);
  });

  test("readers of a column through ranges are still found after most of them were replaced", () => {
    const cells: Record<string, string> = {};
    for (let r = 1; r <= 100; r++) [cells[`A${r}`], cells[`B${r}`]] = ["1", `=SUM(A$1:A${r})`];
    const wb = makeWorkbook({ S: cells });
    wb.evaluateSheet("s1");
    // Sixty readers leave the column's list at once, one a formula again over the same column.
    wb.editCells("s1", Array.from({ length: 60 }, (_, i) => [`B${i + 1}`, i === 29 ? "=SUM(A$1:A2)*10" : String(i)] as const));
    expect(wb.value("s1", "B30")).toBe(20);
    wb.evaluateSheet("s1");
    wb.editCells("s1", [["A1", "5"]]);
    expect(["B10", "B30", "B61", "B100"].map((a) => wb.value("s1", a))).toEqual([9, 60, 65, 104]);
  });

  test("a running total gives the sums of whole reads, to the bit, through edits, errors and texts", () => {
    const cells: Record<string, string> = {};
    for (let r = 1; r <= 300; r++) {
      cells[`A${r}`] = r % 7 === 0 ? "'12" : r % 11 === 0 ? "TRUE" : String((r * 0.1) % 3.3);
      cells[`B${r}`] = `=SUM(A$1:A${r})`;
      // One more argument takes the general path: the same additions in the same order.
      cells[`C${r}`] = `=SUM(A$1:A${r},0)`;
    }
    const wb = makeWorkbook({ S: cells });
    const agree = () => {
      for (let r = 1; r <= 300; r++) expect(wb.value("s1", `B${r}`)).toStrictEqual(wb.value("s1", `C${r}`));
    };
    agree();
    for (const [address, text] of [["A150", "4.7"], ["A200", "=1/0"], ["A200", "2"], ["A10", ""], ["A300", "=SEQUENCE(2)"]] as const) {
      wb.editCells("s1", [[address, text]]);
      agree();
    }
    wb.editCells("s1", [["A200", "=1/0"]]);
    expect(wb.value("s1", "B199")).toBe(wb.value("s1", "C199"));
    expect(errorOf(wb.value("s1", "B250")).code).toBe("#DIV/0!");
  });

  test("a loop closed inside a large table read by many lookups is still found after the table was walked", () => {
    const cells: Record<string, string> = {};
    for (let r = 1; r <= 400; r++) Object.assign(cells, { [`A${r}`]: String(r), [`B${r}`]: `=A${r}*2` });
    // An empty cell of the table: the formula it gets holds no value to take out.
    delete cells.B300;
    for (let r = 1; r <= 50; r++) cells[`D${r}`] = `=VLOOKUP(${r},A$1:B$400,2,FALSE)`;
    const wb = makeWorkbook({ S: cells });
    for (let r = 1; r <= 50; r++) expect(wb.value("s1", `D${r}`)).toBe(2 * r);
    // IFERROR along the loop would hide it from a search that only met it while computing.
    wb.editCells("s1", [["B300", "=IFERROR(D1+1,0)"]]);
    expect(errorOf(wb.value("s1", "D1")).detail).toBe("Circular reference at D1");
    expect(errorOf(wb.value("s1", "B300")).detail).toBe("Circular reference at B300");
    wb.editCells("s1", [["B300", "600"]]);
    expect(wb.value("s1", "D1")).toBe(2);
  });

  test("a kept table takes in its changed cells; an error there fails its readers as a whole read would", () => {
    const cells: Record<string, string> = { C1: "=SUM(A1:B100)", C2: "=VLOOKUP(30;A1:B100;2;FALSE)" };
    for (let r = 1; r <= 100; r++) Object.assign(cells, { [`A${r}`]: String(r), [`B${r}`]: String(r * 10) });
    const wb = makeWorkbook({ S: cells });
    const read = () => [wb.value("s1", "C1"), wb.value("s1", "C2")];
    expect(read()).toEqual([55_550, 300]);
    const steps: [string, string, readonly unknown[]][] = [
      ["B30", "7", [55_550 - 300 + 7, 7]],
      ["A30", "=B30*0", [55_550 - 300 + 7 - 30, "#N/A"]],
      ["A10", "=1/0", ["#DIV/0!", "#DIV/0!"]],
      ["A10", "10", [55_550 - 300 + 7 - 30, "#N/A"]],
    ];
    for (const [address, text, expected] of steps) {
      expect(wb.editCells("s1", [[address, text]])).toBe(true);
      const got = read().map((v) => (typeof v === "object" && v !== null && "code" in v ? v.code : v));
      expect(got, `${address} := ${text}`).toEqual(expected);
    }
  });

  test("whole columns end at the used part of the sheet as edits grow and shrink it", () => {
    const wb = makeWorkbook({ S: { A5: "1", B1: "=COUNTBLANK(A:A)" } });
    expect(wb.value("s1", "B1")).toBe(4);
    const steps: [string, string | null, number][] = [
      ["A5", null, 1],
      ["A9", "x", 8],
      ["C12", "x", 11],
      ["C12", "", 8],
      ["B30", "=A1", 29],
    ];
    for (const [address, text, blanks] of steps) {
      wb.editCells("s1", [[address, text]]);
      expect(wb.value("s1", "B1"), `${address} := ${text}`).toBe(blanks);
    }
  });

  test("a cell of another sheet invalidates the formulas reading it", () => {
    const wb = makeWorkbook({ A: { A1: "=B!A1*2" }, B: { A1: "4" } });
    expect(wb.value("s1", "A1")).toBe(8);
    expect(wb.editCells("s2", [["A1", "5"]])).toBe(true);
    expect(wb.value("s1", "A1")).toBe(10);
  });
});

describe("budgets", () => {
  test("a single formula over its step budget fails with the passing text", () => {
    const cells: Record<string, string> = {};
    const wb = makeWorkbook({ S: cells });
    const v = wb.evaluate("s1", "=SUMPRODUCT(A1:E1048576>0)+SUMPRODUCT(A1:E1048576>0)");
    expect(errorOf(v)).toEqual({ kind: "error", code: "#VALUE!", detail: "Range too large: 5242880 cells (max 1048576)" });
    const big = wb.evaluate("s1", `=${Array.from({ length: 6 }, () => "SUM(A1:A1048576)").join("+")}`);
    expect(errorOf(big)).toEqual({ kind: "error", code: "#VALUE!", detail: "Operation budget exceeded (5000000)" });
    // Reaching the budget really does five million steps: seconds on a loaded machine.
  }, 60_000);
});

describe("autocomplete and catalogue", () => {
  test("entries beginning with the prefix, sorted, at most 12", () => {
    const engine = formulaEngine();
    expect(engine.autocomplete("sum").map((e) => e.name)).toEqual(["SUM", "SUMIF", "SUMIFS", "SUMPRODUCT", "SUMSQ"]);
    expect(engine.autocomplete("")).toHaveLength(12);
    expect(engine.autocomplete("")[0]!.name).toBe(engine.catalogue()[0]!.name);
    expect(engine.autocomplete("c")).toHaveLength(12);
  });
});
