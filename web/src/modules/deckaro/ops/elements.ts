// Operations on elements by id. An id is looked for in the deck's shared list and in the
// slide's own list alike, so a shared element is reachable from any slide.
import { newId } from "../model/ids";
import type { DeckDocument, LineEnd, SlideElement } from "../model/types";
import { anchorPoint } from "./geometry";

type Edit = (list: readonly SlideElement[]) => readonly SlideElement[];

function onScope(deck: DeckDocument, slideId: string, edit: Edit): DeckDocument {
  return { ...deck, shared: edit(deck.shared), slides: deck.slides.map((s) => (s.id === slideId ? { ...s, elements: edit(s.elements) } : s)) };
}

export const slideScope = (deck: DeckDocument, slideId: string): SlideElement[] => [...deck.shared, ...(deck.slides.find((s) => s.id === slideId)?.elements ?? [])];

export function addElements(deck: DeckDocument, slideId: string, elements: readonly SlideElement[]): DeckDocument {
  const shared = new Set(deck.layers.filter((l) => l.shared).map((l) => l.id));
  const onShared = elements.filter((e) => shared.has(e.layerId));
  const own = elements.filter((e) => !shared.has(e.layerId));
  return { ...deck, shared: [...deck.shared, ...onShared], slides: deck.slides.map((s) => (s.id === slideId ? { ...s, elements: [...s.elements, ...own] } : s)) };
}

export function updateElement(deck: DeckDocument, slideId: string, id: string, fields: Partial<SlideElement>): DeckDocument {
  return updateElements(deck, slideId, [id], fields);
}

export function updateElements(deck: DeckDocument, slideId: string, ids: readonly string[], fields: Partial<SlideElement>): DeckDocument {
  const set = new Set(ids);
  return onScope(deck, slideId, (list) => list.map((e) => (set.has(e.id) ? ({ ...e, ...fields, id: e.id, kind: e.kind } as SlideElement) : e)));
}

export function replaceElement(deck: DeckDocument, slideId: string, element: SlideElement): DeckDocument {
  return onScope(deck, slideId, (list) => list.map((e) => (e.id === element.id ? element : e)));
}

export function deleteElements(deck: DeckDocument, slideId: string, ids: readonly string[]): DeckDocument {
  const set = new Set(ids);
  const removed = slideScope(deck, slideId).filter((e) => set.has(e.id));
  const detach = (end: LineEnd): LineEnd => {
    const target = end.attach && removed.find((e) => e.id === end.attach!.id);
    if (!target || !end.attach) return end;
    const at = target.kind === "line" ? { x: end.x, y: end.y } : anchorPoint(target, end.attach.anchor);
    return { x: at.x, y: at.y, ...(end.arrow && { arrow: true }) };
  };
  return onScope(deck, slideId, (list) => list.filter((e) => !set.has(e.id)).map((e) => (e.kind === "line" ? { ...e, from: detach(e.from), to: detach(e.to) } : e)));
}

/** Copies with new ids; groups and attachments inside the list follow their copies. */
export function cloneWithFreshIds(elements: readonly SlideElement[]): SlideElement[] {
  const ids = new Map(elements.map((e) => [e.id, newId("e")]));
  const groups = new Map<string, string>();
  const group = (g: string) => groups.get(g) ?? (groups.set(g, newId("g")), groups.get(g)!);
  const end = (x: LineEnd): LineEnd => (x.attach && ids.has(x.attach.id) ? { ...x, attach: { ...x.attach, id: ids.get(x.attach.id)! } } : x);
  return elements.map((e) => {
    const copy = { ...e, id: ids.get(e.id)!, ...(e.groupId && { groupId: group(e.groupId) }) } as SlideElement;
    return copy.kind === "line" ? { ...copy, from: end(copy.from), to: end(copy.to) } : copy;
  });
}

export function moveElements(deck: DeckDocument, slideId: string, ids: readonly string[], dx: number, dy: number): DeckDocument {
  const set = new Set(ids);
  const free = (x: LineEnd): LineEnd => (x.attach ? x : { ...x, x: x.x + dx, y: x.y + dy });
  return onScope(deck, slideId, (list) =>
    list.map((e) => (!set.has(e.id) ? e : e.kind === "line" ? { ...e, from: free(e.from), to: free(e.to) } : { ...e, x: e.x + dx, y: e.y + dy })),
  );
}

export type ReorderOrder = "front" | "back" | "forward" | "backward";

function reorderList(list: readonly SlideElement[], set: ReadonlySet<string>, order: ReorderOrder): readonly SlideElement[] {
  if (!list.some((e) => set.has(e.id))) return list;
  const listed = list.filter((e) => set.has(e.id));
  const rest = list.filter((e) => !set.has(e.id));
  if (order === "front") return [...rest, ...listed];
  if (order === "back") return [...listed, ...rest];
  const out = [...list];
  const swap = (i: number, j: number) => ([out[i], out[j]] = [out[j], out[i]]);
  if (order === "forward") {
    for (let i = out.length - 2; i >= 0; i--) if (set.has(out[i].id) && !set.has(out[i + 1].id)) swap(i, i + 1);
  } else {
    for (let i = 1; i < out.length; i++) if (set.has(out[i].id) && !set.has(out[i - 1].id)) swap(i, i - 1);
  }
  return out;
}

export function reorderElements(deck: DeckDocument, slideId: string, ids: readonly string[], order: ReorderOrder): DeckDocument {
  const set = new Set(ids);
  return onScope(deck, slideId, (list) => reorderList(list, set, order));
}

export const DUPLICATE_OFFSET = 24;

/** Copies of the listed elements, moved by the offset and added; the copies' ids come back. */
export function duplicateElements(deck: DeckDocument, slideId: string, ids: readonly string[], offset = DUPLICATE_OFFSET): { deck: DeckDocument; ids: string[] } {
  const set = new Set(ids);
  const copies = cloneWithFreshIds(slideScope(deck, slideId).filter((e) => set.has(e.id)));
  const copyIds = copies.map((e) => e.id);
  const added = addElements(deck, slideId, copies);
  return { deck: moveElements(added, slideId, copyIds, offset, offset), ids: copyIds };
}

export function setElementRects(deck: DeckDocument, slideId: string, rects: readonly { id: string; x: number; y: number; w: number; h: number }[]): DeckDocument {
  const byId = new Map(rects.map((r) => [r.id, r]));
  return onScope(deck, slideId, (list) =>
    list.map((e) => {
      const r = byId.get(e.id);
      return r && e.kind !== "line" ? { ...e, x: r.x, y: r.y, w: r.w, h: r.h } : e;
    }),
  );
}

export function groupElements(deck: DeckDocument, slideId: string, ids: readonly string[]): DeckDocument {
  if (ids.length < 2) return deck;
  return updateElements(deck, slideId, ids, { groupId: newId("g") });
}

export function ungroupElements(deck: DeckDocument, slideId: string, ids: readonly string[]): DeckDocument {
  const set = new Set(ids);
  const groups = new Set(slideScope(deck, slideId).flatMap((e) => (set.has(e.id) && e.groupId ? [e.groupId] : [])));
  if (groups.size === 0) return deck;
  return onScope(deck, slideId, (list) =>
    list.map((e) => {
      if (!e.groupId || !groups.has(e.groupId)) return e;
      const { groupId: _dropped, ...rest } = e;
      return rest as SlideElement;
    }),
  );
}

/** The listed ids widened to every member of their groups, in the slide scope's order. */
export function expandToGroups(deck: DeckDocument, slideId: string, ids: readonly string[]): string[] {
  const scope = slideScope(deck, slideId);
  const set = new Set(ids);
  const groups = new Set(scope.flatMap((e) => (set.has(e.id) && e.groupId ? [e.groupId] : [])));
  return scope.filter((e) => set.has(e.id) || (e.groupId !== undefined && groups.has(e.groupId))).map((e) => e.id);
}

export function moveElementsToLayer(deck: DeckDocument, slideId: string, ids: readonly string[], layerId: string): DeckDocument {
  if (!deck.layers.some((l) => l.id === layerId)) return deck;
  const set = new Set(ids);
  const moved = slideScope(deck, slideId).filter((e) => set.has(e.id)).map((e) => ({ ...e, layerId }) as SlideElement);
  const without = onScope(deck, slideId, (list) => list.filter((e) => !set.has(e.id)));
  return addElements(without, slideId, moved);
}
