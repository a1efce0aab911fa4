// Copying and highlighting text: the picked passage, or the text of the chosen pages.
import { toast } from "sonner";
import type { TFunction } from "i18next";
import { sanitizeAddition } from "../model/additions";
import type { PdfAddition } from "../model/types";
import { joinItems } from "../engine/textItems";
import { changeAdditions, pageState, setPageState } from "../store";
import { runTask } from "./actions";
import { correctedItems } from "./pageTools";

export async function copyText(t: TFunction, text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(t("pick.copied"));
    return true;
  } catch {
    toast.error(t("pick.copyFailed"));
    return false;
  }
}

export function highlightPicked() {
  const { picked, color } = pageState();
  if (!picked) return;
  const boxes = picked.rects.map((r) => sanitizeAddition({ kind: "highlight", ...r, color })).filter((a): a is PdfAddition => a !== null);
  changeAdditions(picked.pageId, (list) => [...list, ...boxes].slice(0, 2000));
  setPageState({ picked: null });
}

/** The text of each page (blank pages give ""), corrections applied. */
export async function pagesText(pageIds?: ReadonlySet<string>): Promise<string[]> {
  const { doc } = pageState();
  if (!doc) return [];
  const pages = pageIds && pageIds.size > 0 ? doc.pages.filter((p) => pageIds.has(p.id)) : doc.pages;
  return Promise.all(pages.map(async (page) => {
    const source = page.sourceId ? doc.sources.get(page.sourceId) : undefined;
    return source ? joinItems(await correctedItems(page, source)) : "";
  }));
}

/** Copies the chosen pages' text: a long read, during which the other long operations wait. */
export const copyPagesText = (t: TFunction) =>
  runTask(t, async () => {
    const texts = (await pagesText(pageState().selectedPages)).filter((text) => text !== "");
    if (texts.length === 0) return void toast.info(t("copyPages.none"));
    try {
      await navigator.clipboard.writeText(texts.join("\n\n"));
    } catch {
      return void toast.error(t("pick.copyFailed"));
    }
    toast.success(t("copyPages.done", { count: texts.length }));
  });
