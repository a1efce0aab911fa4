// Any parsed JSON turned into a valid deck document: whatever cannot be kept is replaced by
// its default or dropped, element by element, so a damaged document still opens.
import { isColorRef, isHexColor } from "./drawing";
import { newId } from "./ids";
import { LAYOUTS, SHAPE_KINDS, CHART_KINDS, ID_PATTERN, type ChartLink, type DeckDocument, type DeckLayer, type DeckTheme, type Layout, type RichTextNode, type Slide, type SlideElement, type Stroke } from "./types";
import { BUILT_IN_THEMES, FONT_FAMILIES, builtInTheme } from "./themes";
import { newDeck, newSlide } from "./layouts";

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const isId = (v: unknown): v is string => typeof v === "string" && ID_PATTERN.test(v);
const num = (v: unknown, min: number, max: number, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? Math.min(max, Math.max(min, v)) : fallback);
const cut = (v: unknown, n: number) => (typeof v === "string" ? v.slice(0, n) : undefined);
const arr = (v: unknown, n: number): unknown[] => (Array.isArray(v) ? v.slice(0, n) : []);

const NODE_TYPES = new Set(["doc", "paragraph", "text", "bulletList", "orderedList", "listItem", "hardBreak"]);
const SIMPLE_MARKS = new Set(["bold", "italic", "underline", "strike", "code"]);
const FONT_SIZE = /^\d{1,3}(\.\d+)?pt$/;
const LINK = /^(https?:\/\/|mailto:)/i;

function normalizeMark(v: unknown): RichTextNode["marks"] extends readonly (infer M)[] | undefined ? M | undefined : never {
  if (!isObj(v) || typeof v.type !== "string") return undefined;
  const attrs = isObj(v.attrs) ? v.attrs : {};
  if (SIMPLE_MARKS.has(v.type)) return { type: v.type };
  if (v.type === "link") return typeof attrs.href === "string" && LINK.test(attrs.href) ? { type: "link", attrs: { href: attrs.href.slice(0, 2000) } } : undefined;
  if (v.type === "highlight") return isColorRef(attrs.color) ? { type: "highlight", attrs: { color: attrs.color } } : { type: "highlight" };
  if (v.type === "textStyle") {
    const kept: Obj = {};
    if (isHexColor(attrs.color)) kept.color = attrs.color;
    if (typeof attrs.fontSize === "string" && FONT_SIZE.test(attrs.fontSize)) kept.fontSize = attrs.fontSize;
    if (FONT_FAMILIES.some((f) => f.value === attrs.fontFamily)) kept.fontFamily = attrs.fontFamily;
    return Object.keys(kept).length ? { type: "textStyle", attrs: kept } : undefined;
  }
  return undefined;
}

export function normalizeDoc(v: unknown, depth = 0): RichTextNode {
  if (!isObj(v) || depth > 12 || typeof v.type !== "string" || !NODE_TYPES.has(v.type)) {
    return depth === 0 ? { type: "doc", content: [{ type: "paragraph" }] } : { type: "paragraph" };
  }
  if (v.type === "text") {
    const text = (cut(v.text, 100_000) ?? "") || " ";
    const marks = text === " " && !v.text ? [] : arr(v.marks, 100).map(normalizeMark).filter((m) => m !== undefined);
    return marks.length ? { type: "text", text, marks } : { type: "text", text };
  }
  const attrs: Obj = {};
  if (v.type === "paragraph" && isObj(v.attrs) && ["center", "right", "justify"].includes(v.attrs.textAlign as string)) attrs.textAlign = v.attrs.textAlign;
  if (v.type === "orderedList" && isObj(v.attrs) && typeof v.attrs.start === "number") attrs.start = num(v.attrs.start, 0, 99_999, 1);
  const content = arr(v.content, 5000).map((c) => normalizeDoc(c, depth + 1));
  if (v.type === "doc" && content.length === 0) return { type: "doc", content: [{ type: "paragraph" }] };
  return { type: v.type, ...(Object.keys(attrs).length && { attrs }), ...(content.length && { content }) };
}

export function normalizeTheme(v: unknown): DeckTheme {
  const base = builtInTheme(isObj(v) && typeof v.id === "string" ? v.id : "") ?? BUILT_IN_THEMES[0];
  if (!isObj(v)) return base;
  const colors = isObj(v.colors) ? v.colors : {};
  const fonts = isObj(v.fonts) ? v.fonts : {};
  const font = (f: unknown, d: string) => (typeof f === "string" && /^[a-z0-9]{2,20}$/.test(f) ? f : d);
  const pick = (k: keyof DeckTheme["colors"]) => (isHexColor(colors[k]) ? (colors[k] as string) : base.colors[k]);
  return {
    id: isId(v.id) ? v.id : base.id,
    name: cut(v.name, 40) ?? base.name,
    colors: { background: pick("background"), text: pick("text"), muted: pick("muted"), accent: pick("accent"), accent2: pick("accent2"), surface: pick("surface") },
    fonts: { heading: font(fonts.heading, base.fonts.heading), body: font(fonts.body, base.fonts.body) },
  };
}

export const emptyGrid = (rows: number, cols: number): string[][] => {
  const r = Math.min(40, Math.max(1, Math.round(rows))), c = Math.min(12, Math.max(1, Math.round(cols)));
  return Array.from({ length: r }, () => Array.from({ length: c }, () => ""));
};

export function normalizeCells(v: unknown): string[][] {
  if (!Array.isArray(v) || v.length === 0) return emptyGrid(2, 2);
  const rows = v.slice(0, 40).map((r) => (Array.isArray(r) ? r : [r]));
  const cols = Math.min(12, Math.max(1, ...rows.map((r) => r.length)));
  return rows.map((r) => Array.from({ length: cols }, (_, i) => (r[i] === undefined || r[i] === null ? "" : String(r[i]).slice(0, 2000))));
}

export function normalizeChartLink(v: unknown): ChartLink | undefined {
  const ref = /^[A-Za-z0-9_-]{1,64}$/;
  if (!isObj(v) || typeof v.spreadsheetId !== "string" || typeof v.sheetId !== "string" || !ref.test(v.spreadsheetId) || !ref.test(v.sheetId)) return undefined;
  const synced = typeof v.syncedAt === "number" && Number.isFinite(v.syncedAt) && v.syncedAt > 0 ? { syncedAt: v.syncedAt } : {};
  return { spreadsheetId: v.spreadsheetId, sheetId: v.sheetId, label: cut(v.label, 200) ?? "", ...synced };
}

function normalizeStroke(v: unknown): Stroke | undefined {
  if (!isObj(v) || !isColorRef(v.color)) return undefined;
  return { color: v.color, width: num(v.width, 0.5, 20, 1.5), dash: v.dash === "dashed" || v.dash === "dotted" ? v.dash : "solid" };
}

const DATA_URL = /^data:image\/(png|jpeg|gif|webp|svg\+xml);base64,[A-Za-z0-9+/=]+$/;
const VALIGNS = ["top", "middle", "bottom"];
const ANCHORS = ["top", "right", "bottom", "left"];
const ROLES = ["title", "subtitle", "body", "body2"];

function lineEnd(v: unknown) {
  const o = isObj(v) ? v : {};
  const a = isObj(o.attach) && isId(o.attach.id) && ANCHORS.includes(o.attach.anchor as string) ? { attach: { id: o.attach.id, anchor: o.attach.anchor } } : {};
  return { x: num(o.x, -20_000, 20_000, 0), y: num(o.y, -20_000, 20_000, 0), ...a, ...(o.arrow === true && { arrow: true }) };
}

export function normalizeElement(v: unknown, layerIds: ReadonlySet<string>, defaultLayer: string): SlideElement | undefined {
  if (!isObj(v)) return undefined;
  const common: Obj = {
    id: isId(v.id) ? v.id : newId("e"),
    layerId: typeof v.layerId === "string" && layerIds.has(v.layerId) ? v.layerId : defaultLayer,
    ...(v.locked === true && { locked: true }),
    ...(typeof v.name === "string" && { name: v.name.slice(0, 80) }),
    ...(isId(v.groupId) && { groupId: v.groupId }),
  };
  if (v.kind === "line") {
    const stroke = normalizeStroke(v.stroke) ?? { color: "@text", width: 1.5, dash: "solid" };
    return { ...common, kind: "line", from: lineEnd(v.from), to: lineEnd(v.to), stroke, routing: v.routing === "elbow" ? "elbow" : "straight", ...(typeof v.elbow === "number" && { elbow: num(v.elbow, 0, 1, 0.5) }) } as unknown as SlideElement;
  }
  const box: Obj = { x: num(v.x, -20_000, 20_000, 0), y: num(v.y, -20_000, 20_000, 0), w: num(v.w, 1, 20_000, 100), h: num(v.h, 1, 20_000, 100) };
  const rotation = num(v.rotation, -360, 360, 0);
  if (rotation !== 0) box.rotation = rotation;
  const vAlign = VALIGNS.includes(v.vAlign as string) ? { vAlign: v.vAlign } : {};
  switch (v.kind) {
    case "text": {
      const stroke = normalizeStroke(v.stroke);
      return { ...common, kind: "text", ...box, ...vAlign, ...(ROLES.includes(v.role as string) && { role: v.role }), doc: normalizeDoc(v.doc), ...(isColorRef(v.fill) && { fill: v.fill }), ...(stroke && { stroke }) } as unknown as SlideElement;
    }
    case "shape":
      return {
        ...common, kind: "shape", ...box, ...vAlign,
        shape: (SHAPE_KINDS as readonly unknown[]).includes(v.shape) ? v.shape : "rect",
        fill: isColorRef(v.fill) ? v.fill : null,
        stroke: normalizeStroke(v.stroke) ?? null,
        ...(v.doc !== undefined && { doc: normalizeDoc(v.doc) }),
        ...(v.shadow === true && { shadow: true }),
      } as unknown as SlideElement;
    case "table": {
      const cells = normalizeCells(v.cells);
      const widths = Array.isArray(v.colWidths) && v.colWidths.length === cells[0].length ? { colWidths: v.colWidths.map((w) => num(w, 0.01, 100_000, 1)) } : {};
      return { ...common, kind: "table", ...box, cells, header: v.header !== false, banded: v.banded === true, sizePt: num(v.sizePt, 6, 60, 14), ...widths } as unknown as SlideElement;
    }
    case "chart": {
      const link = normalizeChartLink(v.link);
      return { ...common, kind: "chart", ...box, chart: (CHART_KINDS as readonly unknown[]).includes(v.chart) ? v.chart : "bar", cells: normalizeCells(v.cells), legend: v.legend !== false, sizePt: num(v.sizePt, 6, 40, 12), ...(link && { link }) } as unknown as SlideElement;
    }
    case "image":
      if (typeof v.src !== "string" || !DATA_URL.test(v.src)) return undefined;
      return { ...common, kind: "image", ...box, src: v.src, fit: v.fit === "cover" ? "cover" : "contain", ...(typeof v.alt === "string" && { alt: v.alt.slice(0, 300) }) } as unknown as SlideElement;
    default:
      return undefined;
  }
}

function normalizeLayers(v: unknown): DeckLayer[] {
  const seen = new Set<string>();
  const layers: DeckLayer[] = [];
  for (const l of arr(v, 64)) {
    if (!isObj(l) || !isId(l.id) || seen.has(l.id)) continue;
    seen.add(l.id);
    const name = (cut(l.name, 40) ?? "").trim() || "Calque";
    layers.push({ id: l.id, name, visible: l.visible !== false, locked: l.locked === true, shared: l.shared === true, print: l.print !== false });
  }
  if (!layers.some((l) => !l.shared)) {
    layers.push({ id: seen.has("contenu") ? newId("l") : "contenu", name: "Contenu", visible: true, locked: false, shared: false, print: true });
  }
  return layers;
}

/** Elements of one list, with ids unique in it and each on a layer of the right sort. */
function normalizeList(v: unknown, layers: readonly DeckLayer[], defaultLayer: string | undefined, shared: boolean): SlideElement[] {
  if (defaultLayer === undefined) return [];
  const ids = new Set(layers.map((l) => l.id));
  const sharedIds = new Set(layers.filter((l) => l.shared).map((l) => l.id));
  const seen = new Set<string>();
  const out: SlideElement[] = [];
  for (const raw of arr(v, 2000)) {
    let e = normalizeElement(raw, ids, defaultLayer);
    if (!e) continue;
    if (seen.has(e.id)) e = { ...e, id: newId("e") };
    seen.add(e.id);
    if (sharedIds.has(e.layerId) !== shared) e = { ...e, layerId: defaultLayer };
    out.push(e);
  }
  return out;
}

export function normalizeDeck(v: unknown): DeckDocument {
  if (!isObj(v)) return newDeck();
  const size = isObj(v.size) ? v.size : {};
  const w = typeof size.w === "number" && Number.isFinite(size.w) ? Math.round(num(size.w, 320, 4000, 1280)) : 1280;
  const h = typeof size.h === "number" && Number.isFinite(size.h) ? Math.round(num(size.h, 240, 4000, 720)) : 720;
  const layers = normalizeLayers(v.layers);
  const contentLayer = layers.find((l) => !l.shared)!.id;
  const sharedLayer = layers.find((l) => l.shared)?.id;
  const shared = normalizeList(v.shared, layers, sharedLayer, true);
  const layerIds = new Set(layers.map((l) => l.id));
  const slideIds = new Set<string>();
  const slides: Slide[] = [];
  for (const s of arr(v.slides, 2000)) {
    if (!isObj(s)) continue;
    const id = isId(s.id) && !slideIds.has(s.id) ? s.id : newId("s");
    slideIds.add(id);
    const hidden = arr(s.hiddenLayers, 64).filter((x): x is string => typeof x === "string" && layerIds.has(x));
    slides.push({
      id,
      layout: (LAYOUTS as readonly unknown[]).includes(s.layout) ? (s.layout as Layout) : "blank",
      elements: normalizeList(s.elements, layers, contentLayer, false),
      notes: cut(s.notes, 50_000) ?? "",
      ...(isColorRef(s.background) && { background: s.background }),
      ...(hidden.length && { hiddenLayers: hidden }),
      ...(s.skipped === true && { skipped: true }),
    });
  }
  const theme = normalizeTheme(v.theme);
  const deckSize = { w, h };
  if (slides.length === 0) slides.push(newSlide("title", deckSize, contentLayer));
  return { version: 1, size: deckSize, theme, layers, shared, slides };
}

/**
 * The stored text read as a deck, or null when it is not a deck at all (not JSON, or not an
 * object with a slides list): such a text must be shown as unreadable, never replaced by a
 * default deck that the first save would write over it.
 */
export function parseDeckJson(text: string): DeckDocument | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  return isObj(value) && Array.isArray(value.slides) ? normalizeDeck(value) : null;
}
