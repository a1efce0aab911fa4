// What the assistant panel of the PDF page works on: the open document's text, its pages and
// the changes the assistant may propose. Everything it adds goes through the same rule as the
// page's own tools, as one change of the history that the user can undo.
import type { ComponentType } from "react";
import { sanitizeAddition } from "./model/additions";
import { displayedSize, type PdfAddition } from "./model/types";
import type { TextItem } from "./engine/textItems";
import { changeAdditions, pageState, requestScroll, usePdfPage } from "./store";
import { correctedItems } from "./page/pageTools";
import { joinItems } from "./engine/textItems";

export interface PdfAssistantSurface {
  /** Null when no document is open. */
  documentName(): string | null;
  pageCount(): number;
  /** The page last shown or clicked, from 1; null without a document. */
  currentPage(): number | null;
  /** The page's displayed size in points. */
  pageSize(pageNumber: number): { width: number; height: number } | null;
  /** The page's text, corrections applied; "" for a blank or scanned page. */
  pageText(pageNumber: number): Promise<string>;
  /** The page's text pieces with their boxes (points, top-left origin), to place additions on text. */
  pageItems(pageNumber: number): Promise<readonly TextItem[]>;
  /**
   * Adds highlights, covers, texts, comments, strokes or corrections to a page as one change;
   * returns how many were kept. A correction from here is drawn over the old text: which
   * operators it would take out of the file is never taken from the caller.
   */
  addAdditions(pageNumber: number, additions: readonly unknown[]): number;
  goToPage(pageNumber: number): void;
}

const pageAt = (n: number) => pageState().doc?.pages[n - 1];

export const pdfAssistantSurface: PdfAssistantSurface = {
  documentName: () => pageState().doc?.name ?? null,
  pageCount: () => pageState().doc?.pages.length ?? 0,
  currentPage() {
    const { doc, currentPage } = pageState();
    if (!doc) return null;
    return Math.max(0, doc.pages.findIndex((p) => p.id === currentPage)) + 1;
  },
  pageSize: (n) => {
    const page = pageAt(n);
    return page ? displayedSize(page) : null;
  },
  async pageText(n) {
    return joinItems(await this.pageItems(n));
  },
  async pageItems(n) {
    const page = pageAt(n);
    const source = page?.sourceId ? pageState().doc?.sources.get(page.sourceId) : undefined;
    return page && source ? correctedItems(page, source) : [];
  },
  addAdditions(n, incoming) {
    const page = pageAt(n);
    if (!page) return 0;
    const room = 2000 - page.additions.length;
    const kept = incoming
      .map((raw) => sanitizeAddition(typeof raw === "object" && raw !== null && (raw as { kind?: unknown }).kind === "replace" ? { ...raw, ops: null, opCount: 0 } : raw))
      .filter((a): a is PdfAddition => a !== null)
      .slice(0, Math.max(0, room));
    if (kept.length > 0) changeAdditions(page.id, (list) => [...list, ...kept]);
    return kept.length;
  },
  goToPage(n) {
    const page = pageAt(n);
    if (page) requestScroll(page.id);
  },
};

/** The panel the assistant module gives the page; the page shows it in its side slot. */
let assistantPanel: ComponentType<{ surface: PdfAssistantSurface }> | null = null;

export function setPdfAssistantPanel(panel: ComponentType<{ surface: PdfAssistantSurface }> | null): void {
  assistantPanel = panel;
  usePdfPage.setState({});
}

export const pdfAssistantPanel = () => assistantPanel;
