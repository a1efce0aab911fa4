// The rail's and the keyboard's page operations on the current selection, each one change.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { deletePages, duplicatePages, insertBlankPage, movePages, rangeBetween, rotatePages } from "../model/pages";
import { change, pageState, requestScroll, setPageState } from "../store";

const selection = () => pageState().selectedPages;

export const rotateSelected = (degrees: -90 | 90) => change((doc) => rotatePages(doc, selection(), degrees));
export const duplicateSelected = () => change((doc) => duplicatePages(doc, selection()));
export const addBlankPage = () => change((doc) => insertBlankPage(doc, selection()));

export function deleteSelected(t: TFunction) {
  const { doc } = pageState();
  if (!doc || selection().size === 0) return;
  const outcome = deletePages(doc, selection());
  if (!outcome.ok) return void toast.error(t(outcome.error));
  change(() => outcome.doc);
}

/** Drops the selected pages (or the dragged one) before the page at `dropIndex` among those that stay. */
export function dropPages(draggedId: string, targetId: string, after: boolean) {
  const { doc } = pageState();
  if (!doc) return;
  const moving = selection().has(draggedId) ? selection() : new Set([draggedId]);
  if (moving.has(targetId)) return;
  const staying = doc.pages.filter((p) => !moving.has(p.id));
  const at = staying.findIndex((p) => p.id === targetId) + (after ? 1 : 0);
  setPageState({ selectedPages: moving });
  change((d) => movePages(d, moving, at));
}

/** A click on a thumbnail: one page, a range with Shift, one more or less with Ctrl or Cmd. */
export function clickPage(id: string, shift: boolean, toggle: boolean) {
  const { doc, anchor, selectedPages } = pageState();
  if (!doc) return;
  if (shift) return setPageState({ selectedPages: rangeBetween(doc, anchor, id) });
  if (toggle) {
    const next = new Set(selectedPages);
    if (!next.delete(id)) next.add(id);
    return setPageState({ selectedPages: next, anchor: id });
  }
  setPageState({ selectedPages: new Set([id]), anchor: id });
  requestScroll(id);
}
