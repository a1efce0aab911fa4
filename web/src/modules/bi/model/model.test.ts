import { describe, expect, it } from "vitest";
import { addTile, emptyDefinition, freePlace, moveTile, parseDefinition, serializeDefinition, updateTile, type DashboardDefinition } from "./definition";
import { cellValue, parseTextTable, resultToCsv, splitDelimited } from "./delimited";
import { explainFailure } from "./failures";
import { sampleDefinition } from "./sample";
import { fileSourceKind, sourceNameFrom, sourceNameProblem } from "./sourceNames";
import { chartCells, headlineValue } from "./views";

describe("definition", () => {
  it("reads back what it writes, and keeps what it can of a damaged text", () => {
    let d: DashboardDefinition = { ...emptyDefinition(), sources: [{ kind: "csv", name: "ventes", path: "/d/v.csv" }] };
    d = addTile(d, { id: "a", title: "Total", sql: "SELECT 1", view: "number" });
    expect(parseDefinition(serializeDefinition(d))).toEqual(d);
    expect(parseDefinition("not json")).toEqual(emptyDefinition());
    expect(parseDefinition("[1,2]")).toEqual(emptyDefinition());
    const damaged = parseDefinition(
      JSON.stringify({
        sources: [{ kind: "csv", name: "a" }, { kind: "parquet", name: "p", path: "/p.parquet" }, { kind: "inline", name: "i", columns: ["x", 2], rows: [[1], "bad"] }],
        tiles: [{ id: "t", view: "radar", w: 40, x: 9, h: 0 }, { id: "t", sql: "SELECT 2", view: "pie" }, 7],
      }),
    );
    expect(damaged.sources).toEqual([
      { kind: "parquet", name: "p", path: "/p.parquet" },
      { kind: "inline", name: "i", columns: ["x", "2"], rows: [[1]] },
    ]);
    expect(damaged.tiles).toMatchObject([
      { id: "t", view: "table", w: 12, x: 0, h: 1, sql: "" },
      { id: "t-2", view: "pie", sql: "SELECT 2" },
    ]);
  });

  it("places a new tile in the first free spot and swaps a moved tile with the one it would cover", () => {
    const tiles = [
      { id: "a", title: "", sql: "", view: "number" as const, x: 0, y: 0, w: 3, h: 1 },
      { id: "b", title: "", sql: "", view: "bar" as const, x: 6, y: 0, w: 6, h: 2 },
    ];
    expect(freePlace(tiles, 3, 1)).toEqual({ x: 3, y: 0 });
    expect(freePlace(tiles, 6, 2)).toEqual({ x: 0, y: 1 });
    const d = { ...emptyDefinition(), tiles };
    expect(moveTile(d, "a", 0, 1).tiles[0]).toMatchObject({ x: 0, y: 1 });
    expect(moveTile(d, "a", -1, 0).tiles[0]).toMatchObject({ x: 0, y: 0 });
    const swapped = moveTile({ ...d, tiles: [{ ...tiles[0]!, x: 3 }, tiles[1]!] }, "a", 3, 0).tiles;
    expect(swapped.map((t) => [t.id, t.x, t.y])).toEqual([
      ["a", 6, 0],
      // Wider than the place it takes, the other tile goes down a row rather than under it.
      ["b", 3, 1],
    ]);
  });

  it("a tile moved or grown over others pushes them down rather than covering them", () => {
    const tile = (id: string, x: number, y: number, w: number, h: number) => ({ id, title: "", sql: "", view: "table" as const, x, y, w, h });
    const d = { ...emptyDefinition(), tiles: [tile("small", 0, 0, 3, 1), tile("big", 3, 0, 9, 3), tile("under", 0, 1, 3, 1)] };
    const noOverlap = (tiles: readonly { x: number; y: number; w: number; h: number }[]) =>
      tiles.every((a, i) => tiles.every((b, j) => i === j || !(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)));
    const moved = moveTile(d, "small", 1, 0).tiles;
    expect(noOverlap(moved)).toBe(true);
    expect(moved.find((t) => t.id === "small")).toMatchObject({ x: 3, y: 0 });
    const grown = updateTile(d, "small", { w: 6, h: 2 }).tiles;
    expect(noOverlap(grown)).toBe(true);
    expect(grown.find((t) => t.id === "small")).toMatchObject({ x: 0, y: 0, w: 6, h: 2 });
  });

  it("the sample dashboard reads the two sample files and lays its tiles without overlap", () => {
    const d = sampleDefinition(
      { dir: "/x", sales_csv: "/x/ventes.csv", products_parquet: "/x/produits.parquet", sales_rows: 600000, products_rows: 240 },
      { revenue: "CA", receipts: "T", byCategory: "C", byMonth: "M", byChannel: "K", topProducts: "P" },
    );
    expect(d.sources.map((s) => s.name)).toEqual(["ventes", "produits"]);
    expect(d.tiles.map((t) => t.view)).toEqual(["number", "number", "bar", "line", "pie", "table"]);
    for (const a of d.tiles)
      for (const b of d.tiles) if (a !== b) expect(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h, `${a.id} ${b.id}`).toBe(false);
  });
});

describe("source names", () => {
  it.each([
    ["ventes.csv", [], "ventes"],
    ["Chiffres 2025 été.CSV", [], "chiffres_2025_ete"],
    ["2025.parquet", [], "_2025"],
    ["select.csv", [], "select_2"],
    ["Ventes.tsv", ["ventes"], "ventes_2"],
    ["---.csv", [], "source"],
    [`${"a".repeat(70)}.csv`, [], "a".repeat(63)],
    [`${"a".repeat(70)}.csv`, ["a".repeat(63)], `${"a".repeat(61)}_2`],
  ])("%s beside %j gives %s", (label, taken, expected) => {
    const name = sourceNameFrom(label, taken);
    expect(name).toBe(expected);
    expect(sourceNameProblem(name, taken)).toBeNull();
  });

  it("says why a typed name cannot serve", () => {
    expect(sourceNameProblem("1x", [])).toBe("pattern");
    expect(sourceNameProblem("a-b", [])).toBe("pattern");
    expect(sourceNameProblem("Select", [])).toBe("reserved");
    expect(sourceNameProblem("Sales", ["sales"])).toBe("taken");
    expect(sourceNameProblem("_x1", [])).toBeNull();
  });

  it("knows the file kinds the sources read", () => {
    expect(["a.csv", "a.TSV", "a.txt", "a.Parquet", "a.xlsx", "noext"].map(fileSourceKind)).toEqual(["csv", "csv", "csv", "parquet", null, null]);
  });
});

describe("typed and pasted tables", () => {
  it("reads a spreadsheet copy, semicolons with decimal commas, and quoted fields", () => {
    expect(parseTextTable("ville\tventes\nLyon\t12,5\nNice\t\n")).toEqual({ columns: ["ville", "ventes"], rows: [["Lyon", 12.5], ["Nice", null]] });
    expect(parseTextTable("a;b\n1 234;true\n")).toEqual({ columns: ["a", "b"], rows: [[1234, true]] });
    expect(parseTextTable('nom,note\n"Dupont, J.",3\n"dit ""non""",x\n')).toEqual({ columns: ["nom", "note"], rows: [["Dupont, J.", 3], ['dit "non"', "x"]] });
    // A short row is padded, a long one widens the table.
    expect(parseTextTable("a,b\n1\n1,2,3")).toEqual({ columns: ["a", "b", ""], rows: [[1, null, null], [1, 2, 3]] });
    expect(splitDelimited('x\n"a\nb"\n', ",")).toEqual([["x"], ["a\nb"]]);
  });

  it.each([
    ["", null],
    ["  42 ", 42],
    ["-3.5", -3.5],
    ["1e3", 1000],
    ["1,5", 1.5],
    ["1.234,5", "1.234,5"],
    ["007", "007"],
    ["0.5", 0.5],
    ["FALSE", false],
    ["2025-01-31", "2025-01-31"],
  ])("the cell %j is %j", (raw, value) => expect(cellValue(raw)).toEqual(value));

  it("writes a result as CSV with quoting where needed", () => {
    expect(resultToCsv([{ name: "a" }, { name: "b,c" }], [["x", 1], [null, 'say "hi"'], [" pad", true]])).toBe('a,"b,c"\r\nx,1\r\n,"say ""hi"""\r\n" pad",true\r\n');
  });
});

describe("views", () => {
  const col = (name: string, data_type: string) => ({ name, data_type });
  it("turns the first column into categories and the numeric ones into series", () => {
    const cells = chartCells([col("cat", "VARCHAR"), col("n", "BIGINT"), col("label", "VARCHAR"), col("x", "DECIMAL(18,2)")], [["a", 1, "z", 2.5], [null, "9007199254740993", "y", null]]);
    expect(cells).toEqual({ cells: [["cat", "n", "x"], ["a", "1", "2.5"], ["∅", "9007199254740993", ""]], omitted: 0 });
    expect(chartCells([col("n", "INTEGER")], [[3], [4]])).toEqual({ cells: [["n"], ["3"], ["4"]], omitted: 0 });
    expect(chartCells([col("a", "VARCHAR"), col("b", "VARCHAR")], [["x", "y"]])).toBeNull();
    expect(chartCells([col("a", "VARCHAR"), col("b", "DOUBLE")], [["x", 1], ["y", 2], ["z", 3]], 2)?.omitted).toBe(1);
  });

  it("a number tile shows the first numeric cell of the first row", () => {
    expect(headlineValue([col("label", "VARCHAR"), col("total", "DOUBLE")], [["x", 12.5]])).toEqual({ label: "total", value: 12.5 });
    expect(headlineValue([col("label", "VARCHAR")], [["x"]])).toEqual({ label: "label", value: "x" });
    expect(headlineValue([col("total", "DOUBLE")], [])).toBeNull();
  });
});

describe("failures", () => {
  it("says the time limit without the engine's repetition, and keeps the engine's words for refusals", () => {
    expect(explainFailure({ kind: "Timeout", message: "la requête a dépassé le délai maximal de 30 s et a été interrompue" })).toEqual({ key: "failure.Timeout", detail: null });
    expect(explainFailure({ kind: "PathNotAllowed", message: "fichier non autorisé : choisissez-le avec le sélecteur de fichiers" })).toEqual({
      key: "failure.PathNotAllowed",
      detail: "fichier non autorisé : choisissez-le avec le sélecteur de fichiers",
    });
    expect(explainFailure({ kind: "SessionRequired" })).toEqual({ key: "failure.SessionRequired", detail: null });
    expect(explainFailure(new Error("réseau"))).toEqual({ key: "failure.Other", detail: "réseau" });
  });
});
