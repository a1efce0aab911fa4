// One tool call of the model on the open PDF: four tools read, five only propose.
import type { ToolResult } from "../../mindra";
import type { PdfDocumentView, PdfMeta, PdfToolContext } from "./pdfDocument";
import { MAX_CHARS_PER_READ, MAX_HIGHLIGHT_RECTS, MAX_PAGES_PER_READ, PENDING_STATUS, type HighlightRect, type PdfProposal } from "./proposals";

export type PdfToolResult = ToolResult<PdfProposal>;
type Input = Record<string, unknown>;

/** A refusal handed back to the model, which may correct its call. */
class Refusal extends Error {}

const MAX_LISTED_PAGES = 500;
const answer = (value: unknown, extra: Partial<PdfToolResult> = {}): PdfToolResult => ({ result: JSON.stringify(value), isError: false, ...extra });
const refusal = (message: string): PdfToolResult => ({ result: JSON.stringify({ error: message }), isError: true });
const propose = (proposed: PdfProposal, extra: object = {}): PdfToolResult => answer({ status: PENDING_STATUS, ...extra }, { proposed });
const isPage = (value: unknown, n: number): value is number => typeof value === "number" && Number.isInteger(value) && value >= 1 && value <= n;

function describeDocument(doc: PdfDocumentView): PdfToolResult {
  const n = doc.pages.length;
  const page_list = doc.pages.slice(0, MAX_LISTED_PAGES).map((p, i) => {
    const turned = p.rotation === 90 || p.rotation === 270;
    return {
      page: i + 1,
      width_pt: Math.round(turned ? p.height : p.width),
      height_pt: Math.round(turned ? p.width : p.height),
      blank: p.fileName === null,
      from_file: p.fileName === null ? null : p.fileName.slice(0, 120),
      additions: p.additions,
    };
  });
  return answer({ name: doc.name, pages: n, properties: doc.meta, page_list }, { sent: { kind: "structure", pages: n } });
}

async function readPages(context: PdfToolContext, doc: PdfDocumentView, input: Input): Promise<PdfToolResult> {
  const n = doc.pages.length;
  const from = input.from;
  const to = input.to === undefined ? from : input.to;
  if (!isPage(from, n) || !isPage(to, n) || from > to) throw new Refusal(`Pages invalides. Le document a ${n} page(s).`);
  if (to - from + 1 > MAX_PAGES_PER_READ) throw new Refusal("Au plus 10 pages par appel.");
  let budget = MAX_CHARS_PER_READ;
  const pages: { page: number; text: string; truncated?: true }[] = [];
  for (let page = from; page <= to; page++) {
    const whole = await context.pageText(page - 1);
    const text = whole.slice(0, budget);
    budget -= text.length;
    pages.push({ page, text, ...(text.length < whole.length && { truncated: true as const }) });
  }
  const chars = MAX_CHARS_PER_READ - budget;
  const note = chars === 0 ? { note: "Aucun texte : ces pages sont probablement des images (scan)." } : {};
  return answer({ pages, ...note }, { sent: { kind: "text", from, to, chars } });
}

function queryArg(input: Input): string {
  const query = (typeof input.query === "string" ? input.query : "").trim().slice(0, 200);
  if (query.length < 2) throw new Refusal("`query` doit compter au moins 2 caractères.");
  return query;
}

/** A checked list of page numbers, without duplicates and in order. */
function pagesArg(value: unknown, n: number): number[] {
  if (!Array.isArray(value) || value.length === 0) throw new Refusal("`pages` doit être une liste de numéros de page.");
  for (const entry of value) {
    if (!isPage(entry, n)) throw new Refusal(`Page inconnue : ${String(typeof entry === "string" ? entry : JSON.stringify(entry)).slice(0, 20)}. Le document a ${n} page(s).`);
  }
  return [...new Set(value as number[])].sort((a, b) => a - b);
}

/** Every page's occurrences of the query, in page order, on the pages given (all when none). */
async function occurrences(context: PdfToolContext, doc: PdfDocumentView, query: string, only?: readonly number[]) {
  const numbers = only ?? doc.pages.map((_, i) => i + 1);
  const found: { page: number; matches: (readonly HighlightRect["rect"][])[] }[] = [];
  for (const page of numbers) {
    if (doc.pages[page - 1].fileName === null) continue;
    const matches = await context.searchPage(page - 1, query);
    if (matches.length > 0) found.push({ page, matches: [...matches] });
  }
  return found;
}

async function searchText(context: PdfToolContext, doc: PdfDocumentView, input: Input): Promise<PdfToolResult> {
  const query = queryArg(input);
  const found = await occurrences(context, doc, query);
  const total = found.reduce((sum, f) => sum + f.matches.length, 0);
  return answer({ query, total, pages: found.slice(0, MAX_LISTED_PAGES).map((f) => ({ page: f.page, matches: f.matches.length })) }, { sent: { kind: "search", query, matches: total } });
}

async function highlightText(context: PdfToolContext, doc: PdfDocumentView, input: Input): Promise<PdfToolResult> {
  const query = queryArg(input);
  const only = input.pages === undefined ? undefined : pagesArg(input.pages, doc.pages.length);
  const found = await occurrences(context, doc, query, only);
  const total = found.reduce((sum, f) => sum + f.matches.length, 0);
  if (total === 0) throw new Refusal("Aucune occurrence : rien à surligner.");
  const rects: HighlightRect[] = [];
  for (const { page, matches } of found) {
    for (const rect of matches.flat()) {
      if (rects.length < MAX_HIGHLIGHT_RECTS) rects.push({ pageId: doc.pages[page - 1].id, page, rect });
    }
  }
  return propose({ kind: "highlight", query, rects }, { occurrences: total, pages: found.length });
}

function addNote(doc: PdfDocumentView, input: Input): PdfToolResult {
  const n = doc.pages.length;
  if (!isPage(input.page, n)) throw new Refusal(`Page inconnue. Le document a ${n} page(s).`);
  const text = (typeof input.text === "string" ? input.text : "").trim().slice(0, 2000);
  if (!text) throw new Refusal("`text` est vide.");
  return propose({ kind: "note", pageId: doc.pages[input.page - 1].id, page: input.page, text });
}

const idsOf = (doc: PdfDocumentView, numbers: readonly number[]) => numbers.map((p) => doc.pages[p - 1].id);

function rotatePages(doc: PdfDocumentView, input: Input): PdfToolResult {
  const pages = pagesArg(input.pages, doc.pages.length);
  const angle = input.angle;
  if (angle !== 90 && angle !== -90 && angle !== 180) throw new Refusal("`angle` doit valoir 90, -90 ou 180.");
  return propose({ kind: "rotate", pageIds: idsOf(doc, pages), pages, angle });
}

function deletePages(doc: PdfDocumentView, input: Input): PdfToolResult {
  const pages = pagesArg(input.pages, doc.pages.length);
  if (pages.length === doc.pages.length) throw new Refusal("Un document garde au moins une page.");
  return propose({ kind: "delete", pageIds: idsOf(doc, pages), pages });
}

function movePages(doc: PdfDocumentView, input: Input): PdfToolResult {
  const n = doc.pages.length;
  const pages = pagesArg(input.pages, n);
  const before = input.before;
  if (typeof before !== "number" || !Number.isInteger(before) || before < 1 || before > n + 1) throw new Refusal(`\`before\` doit être entre 1 et ${n + 1}.`);
  return propose({ kind: "move", pageIds: idsOf(doc, pages), pages, before, beforePageId: doc.pages[before - 1]?.id ?? null });
}

const META_FIELDS = ["title", "author", "subject", "keywords"] as const satisfies readonly (keyof PdfMeta)[];

function setProperties(input: Input): PdfToolResult {
  const patch: Partial<Record<keyof PdfMeta, string>> = {};
  for (const field of META_FIELDS) {
    const value = input[field];
    if (typeof value === "string") patch[field] = value.replace(/\s+/g, " ").trim().slice(0, 500);
  }
  if (Object.keys(patch).length === 0) throw new Refusal("Aucune propriété à modifier.");
  return propose({ kind: "properties", patch });
}

type Tool = (context: PdfToolContext, doc: PdfDocumentView, input: Input) => PdfToolResult | Promise<PdfToolResult>;
const TOOLS: Readonly<Record<string, Tool>> = {
  describe_document: (_c, doc) => describeDocument(doc),
  read_pages: readPages,
  search_text: searchText,
  highlight_text: highlightText,
  add_note: (_c, doc, input) => addNote(doc, input),
  rotate_pages: (_c, doc, input) => rotatePages(doc, input),
  delete_pages: (_c, doc, input) => deletePages(doc, input),
  move_pages: (_c, doc, input) => movePages(doc, input),
  set_properties: (_c, _doc, input) => setProperties(input),
};

export async function executePdfTool(context: PdfToolContext, name: string, input: unknown): Promise<PdfToolResult> {
  const tool = Object.hasOwn(TOOLS, name) ? TOOLS[name] : undefined;
  if (!tool) return refusal(`Outil inconnu : ${name.slice(0, 60)}.`);
  const args: Input = typeof input === "object" && input !== null && !Array.isArray(input) ? (input as Input) : {};
  try {
    return await tool(context, context.document(), args);
  } catch (error) {
    return refusal(error instanceof Refusal ? error.message : "Lecture du document impossible pour cette demande.");
  }
}
