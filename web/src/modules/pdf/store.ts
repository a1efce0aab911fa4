// The PDF page's state: the open document with its history and unsaved flag, the selection and
// the current tool. It lives as long as the application, so leaving the page and coming back
// finds the document, its changes and undo as they were.
import { create } from "zustand";
import { EMPTY_HISTORY, recorded, redone, undone, type History } from "./model/history";
import type { PdfAddition, PdfWorkingDocument } from "./model/types";
import { releaseSourcesExcept } from "./engine/pdfjs";
import { publishOpenPdf } from "./openDocument";

export type Tool = "select" | "pick" | "fix" | "text" | "comment" | "highlight" | "cover" | "draw" | "stamp";
export type Panel = "form" | "bookmarks" | "properties" | "assistant";

export interface SignatureStamp {
  readonly dataUrl: string;
  readonly ratio: number;
}

export interface SearchHit {
  readonly pageId: string;
  readonly rects: readonly { x: number; y: number; w: number; h: number }[];
}

export interface AdditionRef {
  readonly pageId: string;
  readonly id: string;
}

export const HIGHLIGHT_COLORS = ["#ffe600", "#7ee081", "#ff9ec4"] as const;
export const TEXT_COLORS = ["#111827", "#d92d20", "#1d4ed8"] as const;
export const ZOOM_STEPS = [0.5, 0.75, 1, 1.25, 1.5, 2, 3] as const;
/** Pixels per point at zoom 1. */
export const PIXELS_PER_POINT = 1.25;

interface PdfPageState {
  doc: PdfWorkingDocument | null;
  history: History;
  unsaved: boolean;
  selectedPages: ReadonlySet<string>;
  anchor: string | null;
  /** The page last scrolled to or clicked. */
  currentPage: string | null;
  tool: Tool;
  color: string;
  textSize: number;
  zoom: number;
  selectedAddition: AdditionRef | null;
  signature: SignatureStamp | null;
  panel: Panel | null;
  busy: boolean;
  /** Text picked on a page: its line rectangles and its text. */
  picked: { pageId: string; rects: readonly { x: number; y: number; w: number; h: number }[]; text: string } | null;
  /** The search's results in document order, and the one shown; searching while `pending`. */
  search: { readonly results: readonly SearchHit[]; readonly current: number; readonly pending: boolean; readonly query: string } | null;
  /** Raised to ask the view to bring a page into sight. */
  scrollRequest: { pageId: string; serial: number } | null;
}

export const usePdfPage = create<PdfPageState>(() => ({
  doc: null,
  history: EMPTY_HISTORY,
  unsaved: false,
  selectedPages: new Set(),
  anchor: null,
  currentPage: null,
  tool: "select",
  color: HIGHLIGHT_COLORS[0],
  textSize: 12,
  zoom: 1,
  selectedAddition: null,
  signature: null,
  panel: null,
  busy: false,
  picked: null,
  search: null,
  scrollRequest: null,
}));

const set = usePdfPage.setState;
const get = usePdfPage.getState;

/** The file the open document was read from; null for a blank, merged or unsaved one. */
let openedPath: string | null = null;

// The shell asks about the open document before the page is loaded again (leaving for the
// profile): it reads what this publishes.
usePdfPage.subscribe((state) => publishOpenPdf(state.doc ? { name: state.doc.name, unsaved: state.unsaved, path: openedPath } : null));

function sourcesInUse(state: Pick<PdfPageState, "doc" | "history">): Set<string> {
  const used = new Set<string>();
  for (const doc of [state.doc, ...state.history.past, ...state.history.future]) for (const id of doc?.sources.keys() ?? []) used.add(id);
  return used;
}

/** Drops what pdf.js holds for sources that neither the document nor its history use any more. */
function releaseUnused() {
  releaseSourcesExcept(sourcesInUse(get()));
}

/** A new document in place of the open one (opening, creating); the history starts afresh. */
export function replaceDocument(doc: PdfWorkingDocument | null, unsaved = false, path: string | null = null) {
  openedPath = path;
  const first = doc?.pages[0]?.id ?? null;
  set({ doc, history: EMPTY_HISTORY, unsaved, selectedPages: new Set(first ? [first] : []), anchor: first, currentPage: first, selectedAddition: null });
  releaseUnused();
}

/** One change of the history. */
export function change(update: (doc: PdfWorkingDocument) => PdfWorkingDocument) {
  const { doc, history } = get();
  if (!doc) return;
  const next = update(doc);
  if (next === doc) return;
  const pageIds = new Set(next.pages.map((p) => p.id));
  const selectedPages = new Set([...get().selectedPages].filter((id) => pageIds.has(id)));
  set({ doc: next, history: recorded(history, doc), unsaved: true, selectedPages });
  releaseUnused();
}

/** A change outside the history (the name, the properties): the document only counts as unsaved. */
export function changeQuietly(update: (doc: PdfWorkingDocument) => PdfWorkingDocument) {
  const { doc } = get();
  if (doc) set({ doc: update(doc), unsaved: true });
}

export function undo() {
  const { doc, history } = get();
  const step = doc && undone(history, doc);
  if (step) set({ doc: step.doc, history: step.history, unsaved: true, selectedAddition: null });
}

export function redo() {
  const { doc, history } = get();
  const step = doc && redone(history, doc);
  if (step) set({ doc: step.doc, history: step.history, unsaved: true, selectedAddition: null });
}

export function markSaved() {
  set({ unsaved: false });
}

export function chooseTool(tool: Tool) {
  const { color } = get();
  let next = color;
  if (tool === "text" && (HIGHLIGHT_COLORS as readonly string[]).includes(color)) next = TEXT_COLORS[0];
  if (tool === "highlight" && (TEXT_COLORS as readonly string[]).includes(color)) next = HIGHLIGHT_COLORS[0];
  set({ tool, color: next, selectedAddition: tool === "select" ? get().selectedAddition : null, picked: tool === "pick" ? get().picked : null });
}

export function requestScroll(pageId: string) {
  set({ currentPage: pageId, scrollRequest: { pageId, serial: (get().scrollRequest?.serial ?? 0) + 1 } });
}

/** Replaces the additions of one page as one change. */
export function changeAdditions(pageId: string, update: (additions: readonly PdfAddition[]) => readonly PdfAddition[]) {
  change((doc) => ({ ...doc, pages: doc.pages.map((p) => (p.id === pageId ? { ...p, additions: update(p.additions) } : p)) }));
}

export const setPageState = set;
export const pageState = get;
