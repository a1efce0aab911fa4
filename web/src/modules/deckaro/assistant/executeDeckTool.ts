// One tool call of the model on the open deck. Reading tools answer from the deck as the
// model's earlier proposals of the same request would leave it (slides neither added nor
// removed, so its slide numbers keep their meaning); writing tools only propose.
import type { ToolResult } from "../../mindra";
import { chartData } from "../../../ui/chart/chartData";
import { newId } from "../model/ids";
import { normalizeCells } from "../model/normalize";
import { docText } from "../model/text";
import { LAYOUTS, SHAPE_KINDS, CHART_KINDS, type ChartKind, type DeckDocument, type Layout, type ShapeKind, type Slide, type SlideElement } from "../model/types";
import { slideScope } from "../ops/elements";
import { applyDeckOps } from "./applyDeckOps";
import { markdownToDeckDoc } from "./markdownToDeckDoc";
import { ARRANGE_ACTIONS, MAX_TEXT, PENDING_STATUS, type ArrangeAction, type DeckProposal } from "./proposals";

export interface DeckToolContext {
  readonly name: string;
  deck(): DeckDocument;
  currentSlideId(): string | null;
  selection(): readonly string[];
}

export type DeckToolResult = ToolResult<DeckProposal>;

type Input = Record<string, unknown>;

/** A refusal handed back to the model, which may correct its call. */
class Refusal extends Error {}

const FILL = /^(#[0-9a-fA-F]{6}|@(accent|accent2|surface|text|muted|background))$/;
const WORD = /[\p{L}\p{N}]+(?:['’-][\p{L}\p{N}]+)*/gu;

const answer = (value: unknown, extra: Partial<DeckToolResult> = {}): DeckToolResult => ({ result: JSON.stringify(value), isError: false, ...extra });
const refusal = (message: string): DeckToolResult => ({ result: JSON.stringify({ error: message }), isError: true });
const countWords = (texts: readonly string[]) => texts.reduce((n, t) => n + (t.match(WORD)?.length ?? 0), 0);
const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

function slideArg(deck: DeckDocument, value: unknown): { slide: Slide; number: number } {
  const number = typeof value === "number" ? value : typeof value === "string" && /^\d+$/.test(value.trim()) ? Number(value.trim()) : NaN;
  if (!Number.isInteger(number) || number < 1 || number > deck.slides.length) throw new Refusal(`Diapositive invalide (la présentation en compte ${deck.slides.length}).`);
  return { slide: deck.slides[number - 1], number };
}

function slideTitle(slide: Slide): string {
  const title = slide.elements.find((e) => e.kind === "text" && e.role === "title");
  return collapse(title?.kind === "text" ? docText(title.doc) : "").slice(0, 120);
}

function elementText(e: SlideElement): string {
  switch (e.kind) {
    case "image":
      return e.alt ?? "";
    case "table":
    case "chart":
      return e.cells.map((row) => row.join(" | ")).join("\n");
    case "text":
    case "shape":
      return docText(e.doc);
    case "line":
      return "";
  }
}

function describeElement(deck: DeckDocument, e: SlideElement) {
  const layer = deck.layers.find((l) => l.id === e.layerId);
  const base = { id: e.id, kind: e.kind, layer: layer?.name ?? e.layerId, ...(layer?.shared && { shared: true }) };
  if (e.kind === "line") {
    const end = (p: typeof e.from) => ({ x: Math.round(p.x), y: Math.round(p.y), ...(p.attach && { attached_to: p.attach.id }) });
    return { ...base, from: end(e.from), to: end(e.to) };
  }
  return {
    ...base,
    ...(e.kind === "text" && e.role && { role: e.role }),
    ...(e.kind === "shape" && { shape: e.shape }),
    x: Math.round(e.x),
    y: Math.round(e.y),
    width: Math.round(e.w),
    height: Math.round(e.h),
    text: elementText(e).slice(0, MAX_TEXT),
  };
}

function describePresentation(context: DeckToolContext, deck: DeckDocument): DeckToolResult {
  const current = deck.slides.findIndex((s) => s.id === context.currentSlideId());
  return answer(
    {
      name: context.name,
      slide_size: { width: deck.size.w, height: deck.size.h },
      theme: deck.theme.name,
      layers: deck.layers.map((l) => ({ name: l.name, shared_on_all_slides: l.shared, visible: l.visible, locked: l.locked })),
      slides: deck.slides.map((s, i) => ({ slide: i + 1, layout: s.layout, title: slideTitle(s), objects: s.elements.length, ...(s.skipped && { skipped: true }) })),
      current_slide: current < 0 ? null : current + 1,
      selected_objects: context.selection(),
    },
    { sent: { kind: "outline", slides: deck.slides.length } },
  );
}

function readSlide(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const scope = slideScope(deck, slide.id);
  const objects = scope.map((e) => describeElement(deck, e));
  const notes = slide.notes.slice(0, MAX_TEXT);
  const words = countWords([...scope.map((e) => elementText(e).slice(0, MAX_TEXT)), notes]);
  return answer({ slide: number, layout: slide.layout, objects, notes }, { sent: { kind: "slide", number, objects: objects.length, words } });
}

const propose = (proposed: DeckProposal, extra: object = {}): DeckToolResult => answer({ status: PENDING_STATUS, ...extra }, { proposed });

function addSlide(deck: DeckDocument, input: Input): DeckToolResult {
  const n = deck.slides.length;
  const after = input.after;
  if (typeof after !== "number" || !Number.isInteger(after) || after < 0 || after > n) throw new Refusal(`\`after\` doit être compris entre 0 et ${n}.`);
  if (typeof input.title !== "string") throw new Refusal("`title` doit être une chaîne.");
  const body = typeof input.body === "string" ? input.body : "";
  if (body.length > MAX_TEXT) throw new Refusal("`body` est trop long.");
  const layout: Layout = LAYOUTS.includes(input.layout as Layout) ? (input.layout as Layout) : "titleContent";
  return propose({
    kind: "add_slide",
    afterSlideId: after === 0 ? null : deck.slides[after - 1].id,
    layout,
    title: input.title.slice(0, 300),
    body: body.trim() === "" ? null : markdownToDeckDoc(body),
  });
}

function setText(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const target = slideScope(deck, slide.id).find((e) => e.id === input.object);
  if (!target || (target.kind !== "text" && target.kind !== "shape")) {
    throw new Refusal("Objet introuvable sur cette diapositive, ou sans texte libre (image, tableau, trait). Utiliser un identifiant rendu par read_slide.");
  }
  if (typeof input.markdown !== "string" || input.markdown.length > MAX_TEXT) throw new Refusal("`markdown` invalide ou trop long.");
  return propose({ kind: "set_text", slideId: slide.id, number, objectId: target.id, doc: markdownToDeckDoc(input.markdown), before: docText(target.doc) });
}

/** The box of a new object, checked against the minimum size given. */
function boxArg(input: Input, minW: number, minH: number, message: string) {
  const values = [input.x, input.y, input.width, input.height];
  if (!values.every((v) => typeof v === "number" && Number.isFinite(v))) throw new Refusal(message);
  const [x, y, w, h] = values as number[];
  if (w < minW || h < minH) throw new Refusal(message);
  return { x, y, w, h };
}

/** The layer new objects go on: the first that is neither shared nor locked. */
function contentLayer(deck: DeckDocument): string {
  const layer = deck.layers.find((l) => !l.shared && !l.locked);
  if (!layer) throw new Refusal("Tous les calques de contenu sont verrouillés.");
  return layer.id;
}

const rounded = (b: { x: number; y: number; w: number; h: number }) => ({ x: Math.round(b.x), y: Math.round(b.y), w: Math.round(b.w), h: Math.round(b.h) });

function addShape(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const box = boxArg(input, 4, 4, "`x`, `y`, `width` et `height` doivent être des nombres (taille d'au moins 4 px).");
  const { w: W, h: H } = deck.size;
  if (box.x + box.w < 0 || box.y + box.h < 0 || box.x > W || box.y > H) throw new Refusal(`L'objet serait hors de la diapositive (${W} × ${H} px).`);
  const layerId = contentLayer(deck);
  if (input.shape !== "text" && !SHAPE_KINDS.includes(input.shape as ShapeKind)) throw new Refusal("`shape` inconnu.");
  const text = typeof input.text === "string" ? input.text.slice(0, MAX_TEXT) : "";
  const doc = markdownToDeckDoc(text);
  const fill = typeof input.fill === "string" && FILL.test(input.fill) ? input.fill : "@accent";
  const id = newId("e");
  const element: SlideElement =
    input.shape === "text"
      ? { id, layerId, kind: "text", ...rounded(box), doc, ...(typeof input.fill === "string" && { fill }) }
      : { id, layerId, kind: "shape", shape: input.shape as ShapeKind, ...rounded(box), fill, stroke: null, doc };
  return propose({ kind: "add_object", slideId: slide.id, number, element }, { id });
}

function addTable(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const box = boxArg(input, 40, 20, "`x`, `y`, `width` et `height` doivent être des nombres (au moins 40 × 20 px).");
  const rows = input.rows;
  if (!Array.isArray(rows) || rows.length === 0 || !rows.every((r) => Array.isArray(r))) throw new Refusal("`rows` doit être une liste non vide de lignes (listes de textes).");
  const layerId = contentLayer(deck);
  const id = newId("e");
  const element: SlideElement = { id, layerId, kind: "table", ...rounded(box), cells: normalizeCells(rows), header: input.header !== false, banded: true, sizePt: 14 };
  return propose({ kind: "add_object", slideId: slide.id, number, element }, { id });
}

function addChart(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const box = boxArg(input, 80, 60, "`x`, `y`, `width` et `height` doivent être des nombres (au moins 80 × 60 px).");
  if (!CHART_KINDS.includes(input.chart as ChartKind)) throw new Refusal("`chart` doit valoir bar, line, area ou pie.");
  const rows = input.rows;
  if (!Array.isArray(rows) || rows.length < 2 || !rows.every((r) => Array.isArray(r))) throw new Refusal("`rows` doit contenir une ligne d'en-tête et au moins une ligne de données.");
  const cells = normalizeCells(rows);
  if (!chartData(cells).series.some((s) => s.values.some((v) => v !== undefined))) {
    throw new Refusal("Aucune valeur numérique dans `rows` : chaque ligne doit donner une catégorie puis des nombres.");
  }
  const layerId = contentLayer(deck);
  const id = newId("e");
  const element: SlideElement = { id, layerId, kind: "chart", chart: input.chart as ChartKind, ...rounded(box), cells, legend: true, sizePt: 12 };
  return propose({ kind: "add_object", slideId: slide.id, number, element }, { id });
}

const idList = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);

function arrange(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  if (!ARRANGE_ACTIONS.includes(input.action as ArrangeAction)) throw new Refusal("`action` inconnue.");
  const action = input.action as ArrangeAction;
  const wanted = new Set(idList(input.objects));
  const objectIds = slideScope(deck, slide.id).filter((e) => e.kind !== "line" && wanted.has(e.id)).map((e) => e.id);
  if (objectIds.length === 0) throw new Refusal("Aucun de ces objets n'est sur la diapositive (ou ce sont des traits).");
  if (objectIds.length === 1 && (action.startsWith("same_") || action.startsWith("equalize"))) throw new Refusal("Il faut au moins deux objets pour cette action.");
  return propose({ kind: "arrange", slideId: slide.id, number, objectIds, action }, { objects: objectIds.length });
}

function deleteObjects(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  const wanted = new Set(idList(input.objects));
  const objectIds = slideScope(deck, slide.id).filter((e) => wanted.has(e.id)).map((e) => e.id);
  if (objectIds.length === 0) throw new Refusal("Aucun de ces objets n'est sur la diapositive.");
  return propose({ kind: "delete_objects", slideId: slide.id, number, objectIds }, { objects: objectIds.length });
}

function deleteSlide(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  return propose({ kind: "delete_slide", slideId: slide.id, number });
}

function setNotes(deck: DeckDocument, input: Input): DeckToolResult {
  const { slide, number } = slideArg(deck, input.slide);
  if (typeof input.notes !== "string") throw new Refusal("`notes` doit être une chaîne.");
  return propose({ kind: "set_notes", slideId: slide.id, number, notes: input.notes.slice(0, MAX_TEXT) });
}

const TOOLS: Readonly<Record<string, (deck: DeckDocument, input: Input, context: DeckToolContext) => DeckToolResult>> = {
  describe_presentation: (deck, _input, context) => describePresentation(context, deck),
  read_slide: readSlide,
  add_slide: addSlide,
  set_text: setText,
  add_shape: addShape,
  add_table: addTable,
  add_chart: addChart,
  arrange,
  delete_objects: deleteObjects,
  delete_slide: deleteSlide,
  set_notes: setNotes,
};

/** The deck the tools see: this request's earlier proposals applied, except slide additions and deletions. */
export const deckSeenByTools = (deck: DeckDocument, proposals: readonly DeckProposal[]) =>
  applyDeckOps(deck, proposals.filter((p) => p.kind !== "add_slide" && p.kind !== "delete_slide"));

export function executeDeckTool(context: DeckToolContext, name: string, input: unknown, proposals: readonly DeckProposal[] = []): DeckToolResult {
  const tool = Object.hasOwn(TOOLS, name) ? TOOLS[name] : undefined;
  if (!tool) return refusal(`Outil inconnu : ${name}.`);
  const args: Input = typeof input === "object" && input !== null && !Array.isArray(input) ? (input as Input) : {};
  try {
    return tool(deckSeenByTools(context.deck(), proposals), args, context);
  } catch (error) {
    if (error instanceof Refusal) return refusal(error.message);
    return refusal(`Outil interrompu : ${error instanceof Error ? error.message : String(error)}`);
  }
}
