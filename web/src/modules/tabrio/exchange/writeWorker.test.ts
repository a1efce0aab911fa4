// @vitest-environment jsdom
// The export through its worker: the cells go over in slices and come back as the same package
// the writer makes in place, with the progress heard on the way.
import { strFromU8, unzipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Workbook, addressOf, sheetId } from "../../../formula";
import { bookPackage, exportSheets, packageBytes } from "./exportWorkbook";
import { memoryStore } from "./testing/memoryStore";
import { type PieceRequest, deflatePiece } from "./zipParts";
import { type ExportSheet, workbookBytes } from "./writeWorkbook";

/** The kinds of message the page posted to the worker ("begin", "slice", …), in order. */
let posted: string[] = [];

/** The worker module run in this thread: what the page posts reaches its handler, what it posts reaches the page. */
async function inProcessWorker() {
  await import("./writeWorker");
  const handler = self.onmessage as (e: { data: unknown }) => Promise<void>;
  let page: ((e: { data: unknown }) => void) | null = null;
  vi.spyOn(self, "postMessage").mockImplementation(((data: unknown) => page?.({ data })) as typeof self.postMessage);
  class InProcess {
    onmessage: ((e: { data: unknown }) => void) | null = null;
    onerror = null;
    // The writer's own deflate threads deflate here too, answering their writer directly.
    private readonly deflating: boolean;
    constructor(url: URL) {
      this.deflating = String(url).includes("deflateWorker");
      if (!this.deflating) page = (e) => this.onmessage?.(e);
    }
    postMessage(data: unknown) {
      if (this.deflating) {
        const { id, piece, last } = data as PieceRequest;
        setTimeout(() => this.onmessage?.({ data: { id, out: deflatePiece(piece, last) } }), 0);
        return;
      }
      posted.push(Object.keys(data as object)[0]!);
      // Structured cloning, as a real worker's messages get.
      const copy = structuredClone(data);
      setTimeout(() => void handler({ data: copy }), 0);
    }
    terminate() {}
  }
  vi.stubGlobal("Worker", InProcess);
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** Two sheets, the first larger than one slice, the second reading it. */
function book(): ExportSheet[] {
  const cells: ExportSheet["cells"][number][] = [];
  for (let r = 0; r < 9_000; r++) cells.push({ row: r, col: 0, text: String(r) }, { row: r, col: 1, text: `=A${r + 1}*2` }, { row: r, col: 2, text: r % 7 ? "texte & <suite>" : "TRUE" });
  return [
    { id: "s1", name: "Données", cells, metadata: [{ row: 0, col: 0, font_weight: "bold" }], settings: { frozen: { rows: 1 } } },
    { id: "s2", name: "Total", cells: [{ row: 0, col: 0, text: "=SUM(Données!B1:B9000)" }], metadata: [], settings: {} },
  ];
}

// The package's dates aside, which tell when it was written.
const undated = (parts: Record<string, string>) => Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, v.replace(/<dcterms:(created|modified)[^<]*<\/dcterms:\1>/g, "")]));

const partsOf = (file: Uint8Array | { bytes: Uint8Array }) => unzipped(file instanceof Uint8Array ? file : file.bytes);
const unzipped = (bytes: Uint8Array) => Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, b]) => [name, strFromU8(b)]));

describe("export in a worker", () => {
  it.each(["xlsx", "ods"] as const)("%s: the same parts as the writer in place, with progress up to the end", async (format) => {
    await inProcessWorker();
    const heard: number[] = [];
    const viaWorker = partsOf(await packageBytes(format, book(), (done) => heard.push(done)));
    const inPlace = partsOf(await workbookBytes(format, book()));
    expect(undated(viaWorker)).toEqual(undated(inPlace));
    expect(heard.length).toBeGreaterThan(1);
    expect(heard).toEqual([...heard].sort((a, b) => a - b));
    expect(heard.at(-1)!).toBeLessThanOrEqual(1);
  });

  /** A stored sheet of two slices and several store reads, and the page's engine holding the same texts. */
  async function storedBook(far = false, options: { computed?: boolean; random?: () => number } = {}) {
    const store = memoryStore();
    await store.api.createSpreadsheet({ name: "Classeur" });
    const [sheet] = store.sheets();
    const cells: { row: number; col: number; value: string }[] = [];
    for (let r = 0; r < 9_000; r++) cells.push({ row: r, col: 0, value: String(r) }, { row: r, col: 1, value: r ? `=A${r + 1}*2+B${r}` : "=A1" }, { row: r, col: 2, value: r % 5 ? "a & <b>" : "=SUM(B$1:B1)" });
    // A cell far from the others: the sheet is then taken by its filled cells, not walked by row.
    if (far) cells.push({ row: 200_000, col: 100, value: "=B9000" });
    await store.api.setCellsBatch(sheet!.id, cells);
    const engine = new Workbook(options.random ? { random: options.random } : {});
    engine.setSheets([{ id: sheet!.id, name: sheet!.name }]);
    engine.loadCells(sheet!.id, cells.map((c) => [addressOf(c.row, c.col), c.value] as const));
    if (options.computed) engine.evaluateSheet(sheet!.id);
    const sheets = [{ ...sheet!, row_count: far ? 200_001 : 9_000 }];
    return { store, engine, sheets, id: sheet!.id };
  }

  it.each([
    ["xlsx", false, false],
    ["ods", false, false],
    ["xlsx", true, false],
    ["xlsx", false, true],
    ["ods", false, true],
    ["xlsx", true, true],
    ["ods", true, true],
  ] as const)("%s: written from the page's texts, computed while the store is read, as from the store's (a far cell: %s, values computed on the page: %s)", async (format, far, computed) => {
    await inProcessWorker();
    const { store, engine, sheets } = await storedBook(far, { computed });
    const fromStore = partsOf(await workbookBytes(format, await exportSheets(store.api, sheets)));
    posted = [];
    const told: unknown[] = [];
    const viaPage = partsOf(await bookPackage(store.api, format, sheets, { engine, changed: () => false }, (docs) => told.push(docs), () => {}));
    expect(undated(viaPage)).toEqual(undated(fromStore));
    expect(posted.filter((k) => k !== "slice")).toEqual(["begin", "compute", "end"]);
    expect(told).toHaveLength(1);
  });

  it.each(["xlsx", "ods"] as const)("%s: the values the page's engine holds go into the file, those an edit took out are computed afresh", async (format) => {
    await inProcessWorker();
    const { store, engine, sheets, id } = await storedBook(false, { computed: true, random: () => 0.125 });
    const book = [{ ...sheets[0]!, row_count: 9_001 }];
    const content = (parts: Record<string, string>) => (format === "xlsx" ? parts["xl/worksheets/sheet1.xml"]! : parts["content.xml"]!);
    const edit = async (cells: { row: number; col: number; value: string | null }[]) => {
      await store.api.setCellsBatch(id, cells);
      engine.editCells(id, cells.map((c) => [addressOf(c.row, c.col), c.value] as const));
    };
    // A random number shows whose value was written: the worker's own would differ.
    await edit([{ row: 9_000, col: 0, value: "=RAND()" }]);
    engine.value(id, "A9001");
    const held = { engine, changed: () => false };
    expect(content(partsOf(await bookPackage(store.api, format, book, held, () => {}, () => {})))).toContain(format === "xlsx" ? "<v>0.125</v>" : 'office:value="0.125"');

    // B5 reads A5, and every B below the B above it: the edit takes their values out.
    await edit([
      { row: 9_000, col: 0, value: null },
      { row: 4, col: 0, value: "1000" },
    ]);
    expect(engine.context(id).memo.values.get(sheetId(id), 8_000, 1)).toBeUndefined();
    const written = partsOf(await bookPackage(store.api, format, book, held, () => {}, () => {}));
    expect(undated(written)).toEqual(undated(partsOf(await workbookBytes(format, await exportSheets(store.api, book)))));
  });

  it("writes an edit made while the store was read, which came after the page's texts were sent", async () => {
    await inProcessWorker();
    const { store, engine, sheets, id } = await storedBook(false, { computed: true });
    let edited = false;
    let reads = 0;
    const api = {
      ...store.api,
      listCells: (async (...args: Parameters<typeof store.api.listCells>) => {
        reads++;
        if (!edited) {
          edited = true;
          engine.editCells(id, [["A1", "41"]]);
          await store.api.setCellsBatch(id, [{ row: 0, col: 0, value: "41" }]);
        }
        return store.api.listCells(...args);
      }) as typeof store.api.listCells,
    };
    const written = partsOf(await bookPackage(api, "xlsx", sheets, { engine, changed: () => edited }, () => {}, () => {}));
    expect(written["xl/worksheets/sheet1.xml"]).toContain('<c r="A1"><v>41</v></c>');
    expect(undated(written)).toEqual(undated(partsOf(await workbookBytes("xlsx", await exportSheets(store.api, sheets)))));
    // The texts sent were given up at the first answer: the store was read once more, whole, not twice.
    expect(reads).toBeLessThan(2 * Math.ceil(9_000 / 2_000) + 1);
  });

  it.each([
    ["a text differs", [["B5", "=A5*3"]], false],
    ["the page lacks a cell", [["C8999", null]], false],
    ["the store lacks a cell", [["D10", "7"]], false],
    ["the page's cells changed meanwhile", [], true],
  ] as const)("writes the store's texts where %s", async (_, edits, changed) => {
    await inProcessWorker();
    const { store, engine, sheets, id } = await storedBook();
    const fromStore = partsOf(await workbookBytes("xlsx", await exportSheets(store.api, sheets)));
    engine.editCells(id, edits);
    posted = [];
    const told: unknown[] = [];
    const written = partsOf(await bookPackage(store.api, "xlsx", sheets, { engine, changed: () => changed }, (docs) => told.push(docs), () => {}));
    expect(undated(written)).toEqual(undated(fromStore));
    expect(posted.filter((k) => k === "begin")).toHaveLength(2);
    expect(told).toHaveLength(1);
  });
});
