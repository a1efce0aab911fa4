// What the renderer and the editor share: colours through the theme, the drawing order of a
// slide's layers, and which elements may be changed.
import type { ColorRef, DeckDocument, DeckTheme, Slide, SlideElement } from "./types";

const HEX = /^#[0-9a-fA-F]{6}$/;
const SLOTS = ["background", "text", "muted", "accent", "accent2", "surface"] as const;

export const isColorRef = (v: unknown): v is ColorRef => typeof v === "string" && (HEX.test(v) || (v.startsWith("@") && (SLOTS as readonly string[]).includes(v.slice(1))));
export const isHexColor = (v: unknown): v is string => typeof v === "string" && HEX.test(v);

export function resolveColor(theme: DeckTheme, ref: ColorRef | null | undefined): string | undefined {
  if (typeof ref !== "string") return undefined;
  if (ref.startsWith("@")) return (theme.colors as Record<string, string>)[ref.slice(1)] ?? theme.colors.text;
  return HEX.test(ref) ? ref : undefined;
}

export interface DrawOptions {
  readonly includeHidden?: boolean;
  readonly forPrint?: boolean;
}

export function slideElements(deck: DeckDocument, slide: Slide, options: DrawOptions = {}): SlideElement[] {
  const out: SlideElement[] = [];
  for (const layer of deck.layers) {
    if (!layer.visible && !options.includeHidden) continue;
    if (options.forPrint && !layer.print) continue;
    if (layer.shared) {
      if (slide.hiddenLayers?.includes(layer.id)) continue;
      out.push(...deck.shared.filter((e) => e.layerId === layer.id));
    } else out.push(...slide.elements.filter((e) => e.layerId === layer.id));
  }
  const known = new Set(deck.layers.map((l) => l.id));
  out.push(...slide.elements.filter((e) => !known.has(e.layerId)));
  return out;
}

export function isElementEditable(deck: DeckDocument, element: SlideElement): boolean {
  if (element.locked) return false;
  const layer = deck.layers.find((l) => l.id === element.layerId);
  return !layer || (!layer.locked && layer.visible);
}
