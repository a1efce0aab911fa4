// The editor's own clipboard of elements, and the plain text it also writes to the system
// clipboard so other programs receive the words.
import { docText } from "../model/text";
import type { DeckDocument, LineEnd, SlideElement } from "../model/types";
import { addElements, duplicateElements, deleteElements } from "../ops/elements";

export interface ElementClipboard {
  readonly elements: readonly SlideElement[];
  readonly text: string;
}

export function clipboardText(elements: readonly SlideElement[]): string {
  return elements
    .flatMap((e) => {
      if (e.kind === "table") return [e.cells.map((r) => r.join("\t")).join("\n")];
      if ((e.kind === "text" || e.kind === "shape") && e.doc) return [docText(e.doc)];
      return [];
    })
    .filter((t) => t.trim() !== "")
    .join("\n");
}

const clipId = (id: string) => `clip-${id}`.slice(0, 64);

/** Copies kept under "clip-" ids; a line end attached to another copied element follows its copy. */
export function copyElements(elements: readonly SlideElement[]): ElementClipboard {
  const copied = new Set(elements.map((e) => e.id));
  const end = (x: LineEnd): LineEnd => (x.attach && copied.has(x.attach.id) ? { ...x, attach: { ...x.attach, id: clipId(x.attach.id) } } : x);
  return {
    elements: elements.map((e) => (e.kind === "line" ? { ...e, id: clipId(e.id), from: end(e.from), to: end(e.to) } : { ...e, id: clipId(e.id) })),
    text: clipboardText(elements),
  };
}

/** The kept elements pasted as fresh copies, offset like a duplicate; their layer when it still exists, else `layerId`. */
export function pasteElements(deck: DeckDocument, slideId: string, clip: ElementClipboard, layerId: string): { deck: DeckDocument; ids: string[] } {
  const layers = new Set(deck.layers.map((l) => l.id));
  const placed = clip.elements.map((e) => (layers.has(e.layerId) ? e : ({ ...e, layerId }) as SlideElement));
  const clipIds = placed.map((e) => e.id);
  const made = duplicateElements(addElements(deck, slideId, placed), slideId, clipIds);
  return { deck: deleteElements(made.deck, slideId, clipIds), ids: made.ids };
}

export type PasteSource = "elements" | "image" | "text";

/**
 * What a paste inserts: the kept objects while the system clipboard still holds the text they
 * wrote (or nothing readable) and no picture; otherwise a picture, else the text, and the kept
 * objects are forgotten.
 */
export function pasteSource(clip: ElementClipboard | null, text: string, imageCount: number): PasteSource {
  if (clip && imageCount === 0 && (text === "" || text === clip.text)) return "elements";
  return imageCount > 0 ? "image" : "text";
}
