// A PowerPoint file to a new deck: the program's own mapping over the parts it needs, read
// with byte budgets; nothing in the file is ever run or fetched.
import type JSZip from "jszip";
import { newId } from "../model/ids";
import { newDeck } from "../model/layouts";
import { normalizeDeck } from "../model/normalize";
import { BUILT_IN_THEMES } from "../model/themes";
import type { DeckDocument, Slide } from "../model/types";
import { emptyReport, MAX_IMPORT_BYTES, NO_SLIDE, TOO_LARGE, type ImportReport } from "./importReport";
import { boxOfXfrm, type PxBox } from "./pptxGeometry";
import { firstTarget, readPart, relationships } from "./pptxPackage";
import { placeholderKeys, walkShapeTree, type PlaceholderBoxes } from "./pptxShapes";
import { EMU_PER_PX, solidFillColor } from "./pptxStyle";
import { textBodyPlain } from "./pptxText";
import { ImageBudget, loadJsZip, MIB } from "./zipRead";
import { attr, child, children, path } from "./xml";

export const MAX_PPTX_SLIDES = 500;
const NOT_PPTX = "Ce fichier n'est pas une présentation PowerPoint lisible.";

async function placeholderBoxesOf(zip: JSZip, part: string, into: Map<string, PxBox>): Promise<Map<string, string>> {
  const doc = await readPart(zip, part);
  for (const sp of children(path(doc?.documentElement, "p:cSld", "p:spTree"), "p:sp")) {
    const keys = placeholderKeys(sp);
    const box = boxOfXfrm(path(sp, "p:spPr", "a:xfrm"));
    if (!keys || !box) continue;
    for (const key of [`idx:${keys.idx}`, `type:${keys.type}`]) if (!into.has(key)) into.set(key, box);
  }
  return relationships(zip, part);
}

/** Layout placeholders first, then the master's: the layout wins. Computed once per layout. */
function layoutCache(zip: JSZip) {
  const cache = new Map<string, Promise<PlaceholderBoxes>>();
  return (layout: string | undefined): Promise<PlaceholderBoxes> => {
    if (!layout) return Promise.resolve(new Map());
    let found = cache.get(layout);
    if (!found) {
      found = (async () => {
        const boxes = new Map<string, PxBox>();
        const master = firstTarget(await placeholderBoxesOf(zip, layout, boxes), "slideMasters/");
        if (master) await placeholderBoxesOf(zip, master, boxes);
        return boxes;
      })();
      cache.set(layout, found);
    }
    return found;
  };
}

async function notesOf(zip: JSZip, rels: Map<string, string>): Promise<string> {
  const part = firstTarget(rels, "notesSlides/");
  if (!part) return "";
  const doc = await readPart(zip, part);
  const bodies = children(path(doc?.documentElement, "p:cSld", "p:spTree"), "p:sp").filter((sp) => attr(path(sp, "p:nvSpPr", "p:nvPr", "p:ph"), "type") === "body");
  return bodies.length ? textBodyPlain(child(bodies[bodies.length - 1], "p:txBody")).trim() : "";
}

export async function pptxToDeck(bytes: Uint8Array): Promise<{ deck: DeckDocument; report: ImportReport }> {
  if (bytes.length > MAX_IMPORT_BYTES) throw new Error(TOO_LARGE);
  const JSZip = await loadJsZip();
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch {
    throw new Error(NOT_PPTX);
  }
  const presentation = await readPart(zip, "ppt/presentation.xml");
  if (!presentation) throw new Error(NOT_PPTX);
  const root = presentation.documentElement;
  const sldSz = child(root, "p:sldSz");
  const size = {
    w: Math.round(Number(attr(sldSz, "cx") ?? 12_192_000) / EMU_PER_PX) || 1280,
    h: Math.round(Number(attr(sldSz, "cy") ?? 6_858_000) / EMU_PER_PX) || 720,
  };
  const base = newDeck(BUILT_IN_THEMES[0], size);
  const layerId = base.layers.find((l) => !l.shared)!.id;
  const report = emptyReport();
  const images = new ImageBudget(12 * MIB, 80 * MIB);
  const presentationRels = await relationships(zip, "ppt/presentation.xml");
  const placeholdersOf = layoutCache(zip);
  const slideParts = children(child(root, "p:sldIdLst"), "p:sldId")
    .map((s) => presentationRels.get(attr(s, "r:id") ?? ""))
    .filter((t): t is string => t !== undefined)
    .slice(0, MAX_PPTX_SLIDES);
  const slides: Slide[] = [];
  for (const part of slideParts) {
    const doc = await readPart(zip, part);
    const cSld = child(doc?.documentElement, "p:cSld");
    if (!cSld) continue;
    const rels = await relationships(zip, part);
    const placeholders = await placeholdersOf(firstTarget(rels, "slideLayouts/"));
    const tree = child(cSld, "p:spTree");
    const elements = tree ? await walkShapeTree(tree, { zip, rels, placeholders, size, layerId, report, images }) : [];
    const background = solidFillColor(path(cSld, "p:bg", "p:bgPr"));
    const hidden = attr(doc?.documentElement, "show") === "0";
    slides.push({ id: newId("s"), layout: "blank", elements, notes: await notesOf(zip, rels), ...(background && { background }), ...(hidden && { skipped: true }) });
  }
  if (slides.length === 0) throw new Error(NO_SLIDE);
  report.slides = slides.length;
  return { deck: normalizeDeck({ ...base, slides }), report };
}
