// @vitest-environment jsdom
// The built-in templates exported as XLSX and ODS and computed again by the office suite: every
// formula must give there what our engine gave, apart from the functions listed below, which
// the office suite lacks or computes otherwise.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import JSZip from "jszip";
import { beforeAll, describe, expect, it } from "vitest";
import { addressOf, parseAddress } from "../../../formula";
import { convertMany, officeAvailable } from "../../../test/office";
import { type ShownCell, type ShownSheet, readShown } from "./testing/fods";
import { badXmlParts } from "./testing/xmlLint";
import { type ExportSheet, workbookBytes } from "./writeWorkbook";

interface RegistrySheet {
  name: string;
  cells: { address: string; value: string }[];
  metadata: ({ address: string } & Record<string, unknown>)[];
  settings?: { key: string; value_json: string }[];
}
const registry = JSON.parse(readFileSync(join(__dirname, "../../../../../src/tabrio/templates/registry.json"), "utf8")) as { id: string; sheets: RegistrySheet[] }[];

/** A template as the export reads it from the store once the back end has created it. */
function templateSheets(sheets: readonly RegistrySheet[]): ExportSheet[] {
  const id = (i: number) => `sheet-${i}`;
  const place = (text: string) => text.replace(/\{\{sheet:(\d+)\}\}/g, (whole, n: string) => (Number(n) < sheets.length ? id(Number(n)) : whole));
  return sheets.map((s, i) => ({
    id: id(i),
    name: s.name,
    cells: s.cells.map((c) => ({ ...parseAddress(c.address)!, text: place(c.value) })),
    metadata: s.metadata.map(({ address, ...md }) => ({ ...parseAddress(address)!, ...md })),
    settings: Object.fromEntries((s.settings ?? []).map((x) => [x.key, JSON.parse(place(x.value_json))])),
  }));
}

/**
 * Cells whose formulas the office suite of the test machine cannot compute as our engine does:
 * the dynamic-array functions it lacks (FILTER, SORTBY, TAKE, CHOOSECOLS, whose results spill),
 * our own UNCERTAIN, and the cells computed from them.
 */
const KNOWN = /\b(FILTER|SORTBY|TAKE|CHOOSECOLS|UNCERTAIN)\(/;

const same = (a: ShownCell, b: ShownCell) => {
  const numeric = (c: ShownCell) => ["float", "currency", "percentage"].includes(c.type);
  // Sums computed in another order differ in their last bits (a loan's balance ends at 2.6e-9).
  if (numeric(a) && numeric(b)) return Math.abs(Number(a.value) - Number(b.value)) <= 1e-8 * Math.max(1, Math.abs(Number(a.value)));
  return a.type === b.type && a.value === b.value;
};

describe.runIf(officeAvailable)("templates computed again by the office suite", () => {
  const ours = new Map<string, ShownSheet[]>();
  const theirs = new Map<string, ShownSheet[]>();
  const formulas = new Map<string, Map<string, string>>();

  const packages: Record<string, Uint8Array> = {};

  beforeAll(async () => {
    for (const t of registry) {
      const sheets = templateSheets(t.sheets);
      formulas.set(t.id, new Map(sheets.flatMap((s) => s.cells.filter((c) => c.text.startsWith("=")).map((c) => [`${s.name}!${addressOf(c.row, c.col)}`, c.text] as const))));
      packages[`${t.id}.xlsx`] = await workbookBytes("xlsx", sheets);
      packages[`${t.id}-ods.ods`] = await workbookBytes("ods", sheets);
      // What we wrote: the values our engine computed, which the package carries.
      ours.set(t.id, readShown(await (await JSZip.loadAsync(packages[`${t.id}-ods.ods`]!)).file("content.xml")!.async("string")));
    }
    for (const [n, b] of Object.entries(convertMany(packages, "fods", undefined, { recalculate: true }))) theirs.set(n, readShown(new TextDecoder().decode(b)));
  }, 300_000);

  it("computes again, and not merely shows what the file carried", async () => {
    const probe: ExportSheet = { id: "p", name: "P", cells: [{ row: 0, col: 0, text: "=1+1" }], metadata: [], settings: {} };
    const zip = await JSZip.loadAsync(await workbookBytes("ods", [probe]));
    const content = (await zip.file("content.xml")!.async("string")).replace('office:value="2"', 'office:value="5"');
    zip.file("content.xml", content);
    const wrong = await zip.generateAsync({ type: "uint8array" });
    const [back] = readShown(new TextDecoder().decode(convertMany({ "probe.ods": wrong }, "fods", undefined, { recalculate: true })["probe.ods"]!));
    expect(back!.cells.get("A1")!.value).toBe("2");
  });

  it("writes only well-formed XML parts", async () => {
    for (const [name, pkg] of Object.entries(packages)) expect(await badXmlParts(pkg), name).toEqual([]);
  });

  it.each(registry.flatMap((t) => [[t.id, "xlsx"] as const, [t.id, "ods"] as const]))("%s as %s: every formula gives the same value", (id, format) => {
    const back = theirs.get(format === "xlsx" ? `${id}.xlsx` : `${id}-ods.ods`)!;
    const differ: string[] = [];
    for (const sheet of ours.get(id)!) {
      const other = back.find((s) => s.name === sheet.name);
      for (const [at, cell] of sheet.cells) {
        const formula = formulas.get(id)!.get(`${sheet.name}!${at}`);
        if (!formula || KNOWN.test(formula)) continue;
        const their = other?.cells.get(at);
        // The suite writes an empty text result as an empty cell.
        if (cell.type === "string" && cell.value === "" && (!their || their.value === "")) continue;
        if (!their || !same(cell, their)) differ.push(`${sheet.name}!${at} ${formula.slice(0, 90)}: ours ${cell.type} ${cell.value}, theirs ${their?.type} ${their?.value}`);
      }
    }
    expect(differ).toEqual([]);
  });
});
