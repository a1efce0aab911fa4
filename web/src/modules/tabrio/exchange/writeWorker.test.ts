// @vitest-environment jsdom
// The export through its worker: the cells go over in slices and come back as the same package
// the writer makes in place, with the progress heard on the way.
import { strFromU8, unzipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";
import { packageBytes } from "./exportWorkbook";
import { type ExportSheet, workbookBytes } from "./writeWorkbook";

/** The worker module run in this thread: what the page posts reaches its handler, what it posts reaches the page. */
async function inProcessWorker() {
  await import("./writeWorker");
  const handler = self.onmessage as (e: { data: unknown }) => Promise<void>;
  let page: ((e: { data: unknown }) => void) | null = null;
  vi.spyOn(self, "postMessage").mockImplementation(((data: unknown) => page?.({ data })) as typeof self.postMessage);
  class InProcess {
    onmessage: ((e: { data: unknown }) => void) | null = null;
    onerror = null;
    constructor() {
      page = (e) => this.onmessage?.(e);
    }
    postMessage(data: unknown) {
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

const partsOf = (bytes: Uint8Array) => Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, b]) => [name, strFromU8(b)]));

describe("export in a worker", () => {
  it.each(["xlsx", "ods"] as const)("%s: the same parts as the writer in place, with progress up to the end", async (format) => {
    await inProcessWorker();
    const heard: number[] = [];
    const viaWorker = partsOf(await packageBytes(format, book(), (done) => heard.push(done)));
    const inPlace = partsOf(await workbookBytes(format, book()));
    // The package's dates aside, which tell when it was written.
    const undated = (parts: Record<string, string>) => Object.fromEntries(Object.entries(parts).map(([k, v]) => [k, v.replace(/<dcterms:(created|modified)[^<]*<\/dcterms:\1>/g, "")]));
    expect(undated(viaWorker)).toEqual(undated(inPlace));
    expect(heard.length).toBeGreaterThan(1);
    expect(heard).toEqual([...heard].sort((a, b) => a - b));
    expect(heard.at(-1)!).toBeLessThanOrEqual(1);
  });
});
