// The content of one written page: read whole, and replaced by a new stream when text is taken
// out. A page never rewrites a stream object in place: pages copied from the same source page
// share their streams, and a change made for one copy must not reach the others.
import type { PDFPage, PDFRef } from "pdf-lib";
import { joinBytes } from "../../../ui/joinBytes";
import type { BoxAddition, ReplaceAddition } from "../model/types";
import { scanTextShows } from "./contentScan";
import type { PdfLib } from "./libraries";
import { applyTextEdits, type TextEdit } from "./textRemoval";
import type { PageRuns, TextRun } from "./textRuns";

/** The page's content streams decoded and joined, each followed by a line feed; null when one cannot be decoded. */
export function readContent(lib: PdfLib, page: PDFPage): Uint8Array | null {
  const contents = page.node.Contents();
  const streams = contents instanceof lib.PDFArray ? contents.asArray() : contents ? [contents] : [];
  const parts: Uint8Array[] = [];
  for (const item of streams) {
    const stream = item instanceof lib.PDFRef ? page.doc.context.lookup(item) : item;
    if (!(stream instanceof lib.PDFRawStream)) return null;
    try {
      parts.push(lib.decodePDFRawStream(stream).decode(), Uint8Array.of(10));
    } catch {
      return null;
    }
  }
  return joinBytes(parts);
}

/** The page's own list of content streams and its own resource dictionary, so that what is added to it stays its own. */
export function ownPageObjects(lib: PdfLib, page: PDFPage): void {
  const context = page.doc.context;
  const contents = page.node.Contents();
  const refs = contents instanceof lib.PDFArray ? contents.asArray() : contents ? [page.node.get(lib.PDFName.of("Contents"))!] : [];
  page.node.set(lib.PDFName.of("Contents"), context.obj(refs));
  const resources = page.node.Resources();
  if (resources) {
    const own = resources.clone(context);
    for (const key of ["Font", "XObject", "ExtGState"]) {
      const inner = own.lookupMaybe(lib.PDFName.of(key), lib.PDFDict);
      if (inner) own.set(lib.PDFName.of(key), inner.clone(context));
    }
    page.node.set(lib.PDFName.of("Resources"), own);
  }
}

/** Whether the visible middle of a glyph lies inside the box. */
function glyphCovered(run: TextRun, start: readonly number[], end: readonly number[], box: BoxAddition): boolean {
  const lift = 0.35 * run.height;
  const x = (start[0] + end[0]) / 2 + run.up[0] * lift;
  const y = (start[1] + end[1]) / 2 + run.up[1] * lift;
  return x >= box.x && x <= box.x + box.w && y >= box.y && y <= box.y + box.h;
}

/** What the covers take out of each run they lie over: the whole operator, or some of its glyphs. False when a covered run cannot be taken out (it has no ordinal: a form object draws it). */
function coverEdits(runs: PageRuns, covers: readonly BoxAddition[], edits: Map<number, TextEdit>): boolean {
  let all = true;
  for (const run of runs.runs) {
    if (run.glyphs.length === 0 || (run.ordinal !== null && edits.get(run.ordinal)?.kind === "blank")) continue;
    const remove = run.glyphs.map((g) => covers.some((box) => glyphCovered(run, g.start, g.end, box)));
    if (!remove.some(Boolean)) continue;
    if (run.ordinal === null) {
      all = false;
      continue;
    }
    edits.set(run.ordinal, remove.every(Boolean) ? { kind: "blank" } : { kind: "glyphs", remove, shift: run.glyphs.map((g) => g.shift) });
  }
  return all;
}

export interface Removal {
  /** The corrections whose old text is gone; the others are drawn over their old text. */
  readonly removed: Set<string>;
  /** Whether some text under a cover stays in the content (drawn by a form object, or in a content that cannot be rewritten). */
  readonly coveredLeft: boolean;
}

/**
 * Takes out of the page the old text of its corrections (where their ordinals still match the
 * content) and the text under its covers.
 */
export function removeText(lib: PdfLib, page: PDFPage, corrections: readonly ReplaceAddition[], covers: readonly BoxAddition[], runs: PageRuns | null): Removal {
  const removable = corrections.filter((c) => c.ops !== null);
  const opCount = removable[0]?.opCount;
  const chosen = removable.filter((c) => c.opCount === opCount);
  const removed = new Set<string>();
  if (chosen.length === 0 && covers.length === 0) return { removed, coveredLeft: false };
  // Without the runs nothing tells what lies under the covers.
  let coveredLeft = covers.length > 0 && !runs;
  const content = readContent(lib, page);
  const shows = content ? scanTextShows(content) : null;
  const edits = new Map<number, TextEdit>();
  if (content && shows && chosen.length > 0 && shows.length === opCount && chosen.every((c) => c.ops!.every((n) => n < shows.length))) {
    for (const c of chosen) {
      for (const n of c.ops!) edits.set(n, { kind: "blank" });
      removed.add(c.id);
    }
  }
  const coverTaken = new Set<number>();
  if (covers.length > 0 && runs) {
    const before = new Set(edits.keys());
    if (!coverEdits(runs, covers, edits)) coveredLeft = true;
    for (const n of edits.keys()) if (!before.has(n)) coverTaken.add(n);
    // The runs were counted on another reading of the content: their ordinals cannot be trusted.
    if (coverTaken.size > 0 && (!content || !shows || runs.count !== shows.length)) {
      coveredLeft = true;
      for (const n of coverTaken) edits.delete(n);
    }
  }
  if (!content || !shows || edits.size === 0) return { removed, coveredLeft };
  const skipped = new Set<number>();
  const rewritten = applyTextEdits(content, shows, edits, skipped);
  if ([...skipped].some((n) => coverTaken.has(n))) coveredLeft = true;
  const ref: PDFRef = page.doc.context.register(page.doc.context.flateStream(rewritten));
  page.node.set(lib.PDFName.of("Contents"), page.doc.context.obj([ref]));
  return { removed, coveredLeft };
}
