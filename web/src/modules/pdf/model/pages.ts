// The page operations of the rail, pure: each takes the document and the selected page ids
// and returns the new document, or an error key when the operation is refused.
import { newAdditionId, newPageId } from "./ids";
import { A4, LIMITS, displayedSize, type PdfAddition, type PdfPageEntry, type PdfWorkingDocument, type Rotation } from "./types";

export type PageOutcome = { readonly ok: true; readonly doc: PdfWorkingDocument } | { readonly ok: false; readonly error: string };

const COMMENT_ICON = 18;

const selectedIn = (doc: PdfWorkingDocument, ids: ReadonlySet<string>) => doc.pages.filter((p) => ids.has(p.id));

/** One quarter turn clockwise of an addition on a page whose displayed height is `height`. */
function quarterTurn(a: PdfAddition, height: number): PdfAddition {
  const turn = (x: number, y: number): [number, number] => [height - y, x];
  switch (a.kind) {
    case "stroke":
      return { ...a, points: a.points.map(([x, y]) => turn(x, y)) };
    case "text": {
      const [x, y] = turn(a.x, a.y);
      return { ...a, x: Math.max(0, x - a.size), y };
    }
    case "comment": {
      const [x, y] = turn(a.x, a.y + COMMENT_ICON);
      return { ...a, x, y };
    }
    case "highlight":
    case "cover":
    case "image":
    case "replace": {
      const [x, y] = turn(a.x, a.y + a.h);
      return { ...a, x, y, w: a.h, h: a.w };
    }
  }
}

/** The page turned by `quarters` clockwise quarter turns, its additions with it. */
export function turnPage(page: PdfPageEntry, quarters: number): PdfPageEntry {
  let current = page;
  for (let i = 0; i < ((quarters % 4) + 4) % 4; i++) {
    const height = displayedSize(current).height;
    current = {
      ...current,
      rotation: ((current.rotation + 90) % 360) as Rotation,
      additions: current.additions.map((a) => quarterTurn(a, height)),
    };
  }
  return current;
}

export function rotatePages(doc: PdfWorkingDocument, ids: ReadonlySet<string>, degrees: -90 | 90): PdfWorkingDocument {
  const quarters = degrees === 90 ? 1 : 3;
  return { ...doc, pages: doc.pages.map((p) => (ids.has(p.id) ? turnPage(p, quarters) : p)) };
}

const copyAddition = (a: PdfAddition): PdfAddition => ({ ...a, id: newAdditionId() });
const copyPage = (p: PdfPageEntry): PdfPageEntry => ({ ...p, id: newPageId(), additions: p.additions.map(copyAddition) });

function lastSelectedIndex(doc: PdfWorkingDocument, ids: ReadonlySet<string>): number {
  let last = -1;
  doc.pages.forEach((p, i) => ids.has(p.id) && (last = i));
  return last;
}

export function duplicatePages(doc: PdfWorkingDocument, ids: ReadonlySet<string>): PdfWorkingDocument {
  const room = LIMITS.pages - doc.pages.length;
  const copies = selectedIn(doc, ids).slice(0, Math.max(0, room)).map(copyPage);
  if (copies.length === 0) return doc;
  const at = lastSelectedIndex(doc, ids) + 1;
  return { ...doc, pages: [...doc.pages.slice(0, at), ...copies, ...doc.pages.slice(at)] };
}

export function deletePages(doc: PdfWorkingDocument, ids: ReadonlySet<string>): PageOutcome {
  const kept = doc.pages.filter((p) => !ids.has(p.id));
  if (kept.length === 0) return { ok: false, error: "errors.lastPage" };
  return { ok: true, doc: { ...doc, pages: kept } };
}

/** The selected pages, in document order, put before the page at `dropIndex` counted among the pages that stay. */
export function movePages(doc: PdfWorkingDocument, ids: ReadonlySet<string>, dropIndex: number): PdfWorkingDocument {
  const moving = selectedIn(doc, ids);
  if (moving.length === 0) return doc;
  const staying = doc.pages.filter((p) => !ids.has(p.id));
  const at = Math.max(0, Math.min(staying.length, dropIndex));
  return { ...doc, pages: [...staying.slice(0, at), ...moving, ...staying.slice(at)] };
}

export function blankPage(width: number, height: number): PdfPageEntry {
  return { id: newPageId(), sourceId: null, index: 0, width, height, rotation: 0, additions: [] };
}

export function insertBlankPage(doc: PdfWorkingDocument, ids: ReadonlySet<string>): PdfWorkingDocument {
  if (doc.pages.length >= LIMITS.pages) return doc;
  const last = lastSelectedIndex(doc, ids);
  const at = last >= 0 ? last + 1 : doc.pages.length;
  const before = doc.pages[at - 1];
  const size = before ? displayedSize(before) : A4;
  return { ...doc, pages: [...doc.pages.slice(0, at), blankPage(size.width, size.height), ...doc.pages.slice(at)] };
}

/** A document of the selected pages alone, with the sources they use and those sources' form values. */
export function extractPages(doc: PdfWorkingDocument, ids: ReadonlySet<string>, name: string): PdfWorkingDocument {
  const pages = selectedIn(doc, ids);
  const used = new Set(pages.map((p) => p.sourceId).filter((s): s is string => s !== null));
  const sources = new Map([...doc.sources].filter(([id]) => used.has(id)));
  const forms = new Map([...doc.forms].filter(([id]) => used.has(id)));
  return { ...doc, name, pages, sources, forms };
}

/** Appends pages (and their sources) up to the page limit. */
export function appendPages(doc: PdfWorkingDocument, added: PdfWorkingDocument): PdfWorkingDocument {
  const room = Math.max(0, LIMITS.pages - doc.pages.length);
  const pages = added.pages.slice(0, room);
  const sources = new Map(doc.sources);
  for (const page of pages) {
    const source = page.sourceId ? added.sources.get(page.sourceId) : undefined;
    if (source) sources.set(source.id, source);
  }
  return { ...doc, sources, pages: [...doc.pages, ...pages] };
}

/** Ids of the pages from the last clicked one to `id`, for a Shift+click. */
export function rangeBetween(doc: PdfWorkingDocument, anchor: string | null, id: string): Set<string> {
  const from = doc.pages.findIndex((p) => p.id === anchor);
  const to = doc.pages.findIndex((p) => p.id === id);
  if (from < 0 || to < 0) return new Set([id]);
  const [lo, hi] = from < to ? [from, to] : [to, from];
  return new Set(doc.pages.slice(lo, hi + 1).map((p) => p.id));
}
