import { describe, expect, it } from "vitest";
import { makePdfWithContent } from "../../../test/factory";
import { sanitizeAddition } from "../model/additions";
import type { PdfAddition, PdfWorkingDocument } from "../model/types";
import { locateCorrection, type Located } from "./locateCorrection";
import { openFiles } from "./openFiles";
import { openWithPdfJs } from "./pdfjs";
import { pageTextItems } from "./textItems";
import { pageRuns } from "./textRuns";
import { writeWorkingDocument } from "./writeDocument";
import { contentTextShowCount } from "./contentCount";

const pdfWith = makePdfWithContent;

async function locate(bytes: Uint8Array, x: number, y: number): Promise<Located> {
  const pdf = await openWithPdfJs(bytes);
  const page = await pdf.getPage(1);
  const [items, runs] = await Promise.all([pageTextItems(page, 0), pageRuns(page, 0)]);
  const count = await contentTextShowCount({ id: `s-${Math.random()}`, fileName: "a.pdf", bytes, pageCount: 1 }, 0);
  return locateCorrection(items, runs, count, x, y, 0);
}

async function text(bytes: Uint8Array): Promise<string> {
  const pdf = await openWithPdfJs(bytes);
  const content = await (await pdf.getPage(1)).getTextContent();
  return content.items.map((i) => ("str" in i ? i.str : "")).join(" ");
}

async function corrected(bytes: Uint8Array, located: Located, newText: string): Promise<{ doc: PdfWorkingDocument; written: string }> {
  if (!located.ok) throw new Error(located.message);
  const doc = await openFiles([{ name: "a.pdf", bytes }]);
  const correction = sanitizeAddition({ ...located.correction, text: newText }) as PdfAddition;
  const withFix = { ...doc, pages: [{ ...doc.pages[0], additions: [correction] }] };
  return { doc: withFix, written: await text(await writeWorkingDocument(withFix)) };
}

// Baselines 40 and 80 points from the top: text boxes about 31–40 and 71–80.
const TWO_LINES = "BT /F1 12 Tf 20 360 Td (Montant : 100 euros) Tj 0 -40 Td (Signataire : Dupont) Tj ET";

describe("correcting text", () => {
  it("takes exactly the operator of the clicked line out of the file and writes the new text", async () => {
    const bytes = await pdfWith(TWO_LINES);
    const located = await locate(bytes, 50, 36);
    expect(located).toMatchObject({ ok: true, correction: { from: "Montant : 100 euros", ops: [0], opCount: 2, font: "sans" } });
    const { doc, written } = await corrected(bytes, located, "Montant : 250 euros");
    expect(written).toContain("Montant : 250 euros");
    expect(written).not.toContain("100");
    expect(written).toContain("Signataire : Dupont");
    // Without the correction, the old text is written again.
    const undone = { ...doc, pages: [{ ...doc.pages[0], additions: [] }] };
    expect(await text(await writeWorkingDocument(undone))).toContain("100 euros");
  });

  it("only covers text drawn inside a form object, which stays in the file", async () => {
    const bytes = await pdfWith("q /X1 Do Q BT /F1 12 Tf 20 360 Td (Hors tampon) Tj ET", "BT /F1 12 Tf 20 320 Td (Dans le tampon) Tj ET");
    const located = await locate(bytes, 40, 76);
    expect(located).toMatchObject({ ok: true, correction: { from: "Dans le tampon", ops: null } });
    expect((await corrected(bytes, located, "Nouveau")).written).toContain("Dans le tampon");
  });

  it("refuses a scanned page's invisible text and a click beside the text", async () => {
    const bytes = await pdfWith("BT 3 Tr /F1 12 Tf 20 360 Td (Texte OCR) Tj ET");
    expect(await locate(bytes, 40, 36)).toEqual({ ok: false, message: "scanned" });
    expect(await locate(await pdfWith(TWO_LINES), 250, 200)).toEqual({ ok: false, message: "noText" });
  });
});
