// Writing a 300-page PDF from the PDF page beside pdf-lib's bare load-and-save of the same file,
// in the same run: the summary prints both medians and the ratio. Ours writes on a copy of the
// file with an addition on every page (a highlight, a text) and the dressing (page numbers).
// Run: npx vitest bench --run bench/pdf-export.bench.ts (from web/)
import { bench, describe } from "vitest";
import { PDFDocument } from "pdf-lib";
import { makePdfBytes } from "../src/test/factory";
import { sanitizeAddition } from "../src/modules/pdf/model/additions";
import type { PdfAddition, PdfWorkingDocument } from "../src/modules/pdf/model/types";
import { openFiles } from "../src/modules/pdf/engine/openFiles";
import { writeWorkingDocument } from "../src/modules/pdf/engine/writeDocument";

const PAGES = 300;
const pages = Array.from({ length: PAGES }, (_, i) => Array.from({ length: 15 }, (_, line) => `Page ${i + 1}, ligne ${line + 1} : texte courant du rapport.`));
const bytes = await makePdfBytes(pages);
const opened = await openFiles([{ name: "rapport.pdf", bytes }]);
const annotated: PdfWorkingDocument = {
  ...opened,
  dress: { numbers: { position: "bottom-center", start: 1, total: true, size: 10 } },
  pages: opened.pages.map((page) => ({
    ...page,
    additions: [
      sanitizeAddition({ kind: "highlight", x: 18, y: 28, w: 200, h: 14, color: "#ffe600" }),
      sanitizeAddition({ kind: "text", x: 20, y: 380, text: "Relu", size: 10, color: "#d92d20" }),
    ] as PdfAddition[],
  })),
};

describe(`exporting a ${PAGES}-page PDF`, () => {
  bench("ours: write the annotated document", async () => {
    await writeWorkingDocument(annotated);
  }, { iterations: 5, warmupIterations: 1 });
  bench("pdf-lib: bare load and save", async () => {
    await (await PDFDocument.load(bytes)).save();
  }, { iterations: 5, warmupIterations: 1 });
});
