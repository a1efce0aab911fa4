// @vitest-environment jsdom
// The printed sheets: page breaks start a sheet, every sheet has the header and the footer
// with its number, notes print on the sheet of their call, and what does not fit moves on,
// a table split between its rows with its header row repeated, a paragraph between words.
// jsdom lays nothing out, so a sheet's text is measured here as ten units per line of 20
// characters of a paragraph, item or row, five lines fitting a sheet.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { htmlToDocument } from "./readDocument";
import { layOutPrint } from "./printPages";

const PAGE = { header: "Rapport annuel", footer: "Confidentiel", pageNumbers: true, view: "page" as const };
const sheetsOf = (root: HTMLElement) =>
  Array.from(root.querySelectorAll(".sheet")).map((s) => ({
    header: s.querySelector(".run.top")?.textContent,
    text: Array.from(s.querySelectorAll(".text > *")).map((b) => b.textContent),
    notes: Array.from(s.querySelectorAll(".notes > p")).map((n) => n.textContent),
    footer: s.querySelector(".run.bottom")?.textContent,
  }));

describe("printed sheets", () => {
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, "scrollHeight", {
      configurable: true,
      get(this: HTMLElement) {
        const lines = (el: Element) => Math.max(1, Math.ceil((el.textContent ?? "").length / 20));
        return Array.from(this.querySelectorAll(".text p:not(li p, td p, th p), .text li, .text tr, .notes p")).reduce((sum, el) => sum + lines(el) * 10, 0);
      },
    });
    Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 50 });
  });
  afterAll(() => {
    // The measures defined here shadow jsdom's own, which stay on Element.
    delete (HTMLElement.prototype as { scrollHeight?: number }).scrollHeight;
    delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
  });

  it("starts a sheet at each page break and numbers every sheet", async () => {
    const { doc } = htmlToDocument('<p>un<sup data-footnote="">La note.</sup></p><div data-page-break=""></div><p>deux</p><div data-page-break=""></div><p>trois</p>');
    expect(sheetsOf(await layOutPrint(doc, "R", PAGE))).toEqual([
      { header: "Rapport annuel", text: ["un1"], notes: ["1 La note."], footer: "Confidentiel — 1" },
      { header: "Rapport annuel", text: ["deux"], notes: [], footer: "Confidentiel — 2" },
      { header: "Rapport annuel", text: ["trois"], notes: [], footer: "Confidentiel — 3" },
    ]);
  });

  it("moves what does not fit to the next sheet, splitting a table between rows and repeating its header", async () => {
    const rows = Array.from({ length: 6 }, (_, i) => `<tr><td><p>r${i + 1}</p></td></tr>`).join("");
    const { doc } = htmlToDocument(`<p>a</p><p>b</p><table><tr><th><p>Mois</p></th></tr>${rows}</table><p>fin</p>`);
    const sheets = sheetsOf(await layOutPrint(doc, "R", { ...PAGE, header: "", footer: "" }));
    expect(sheets.map((s) => [s.text, s.footer])).toEqual([
      [["a", "b", "Moisr1r2"], "1"],
      [["Moisr3r4r5r6"], "2"],
      [["fin"], "3"],
    ]);
    expect(sheets.every((s) => s.header === undefined)).toBe(true);
  });

  it("keeps a sheet's notes with it, moving a paragraph whose note does not fit", async () => {
    const { doc } = htmlToDocument('<p>a</p><p>b</p><p>c</p><p>d</p><p>e<sup data-footnote="">Note de e.</sup></p>');
    expect(sheetsOf(await layOutPrint(doc, "R", { ...PAGE, pageNumbers: false })).map((s) => [s.text, s.notes, s.footer])).toEqual([
      [["a", "b", "c", "d"], [], "Confidentiel"],
      [["e1"], ["1 Note de e."], "Confidentiel"],
    ]);
  });

  it("cuts a paragraph longer than what is left of a sheet after its last word that fits", async () => {
    const words = Array.from({ length: 30 }, (_, i) => `mot${String(i).padStart(2, "0")}`);
    const { doc } = htmlToDocument(`<p>début</p><p>${words.join(" ")}</p>`);
    const sheets = sheetsOf(await layOutPrint(doc, "R", { ...PAGE, header: "", footer: "", pageNumbers: false }));
    expect(sheets.length).toBe(3);
    const [first, second] = [sheets[0]!.text, sheets[1]!.text];
    expect(first[0]).toBe("début");
    // Four lines of 20 characters are left on the first sheet: the cut falls between two words.
    expect(first[1]!.length).toBeLessThanOrEqual(80);
    expect(first[1]!.endsWith(" ")).toBe(true);
    expect(sheets.flatMap((s) => s.text).slice(1).join("")).toBe(words.join(" "));
    expect(second[0]!.startsWith("mot")).toBe(true);
  });
});
