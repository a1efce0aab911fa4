// The text style of a text or shape element, shared by the slide view and the editor.
import { resolveColor } from "../model/drawing";
import { fontByKey } from "../model/themes";
import type { DeckDocument, ShapeElement, Slide, TextElement, VAlign } from "../model/types";

export interface TextStyle {
  readonly fontFamily: string;
  readonly sizePt: number;
  readonly weight: 400 | 700;
  readonly color: string;
  readonly align: "left" | "center";
  readonly vAlign: VAlign;
  readonly padding: number;
}

function channel(byte: number) {
  const c = byte / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((i) => channel(parseInt(hex.slice(i, i + 2), 16)));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export const contrastText = (hex: string) => (relativeLuminance(hex) > 0.45 ? "#111827" : "#ffffff");

const stack = (key: string) => fontByKey(key)?.value ?? "system-ui, sans-serif";

export function slideTextStyle(deck: DeckDocument, slide: Slide, element: TextElement | ShapeElement): TextStyle {
  const { theme } = deck;
  const fill = resolveColor(theme, element.fill ?? undefined);
  const base = fill ? contrastText(fill) : theme.colors.text;
  const body = stack(theme.fonts.body);
  if (element.kind === "shape") return { fontFamily: body, sizePt: 16, weight: 400, color: base, align: "center", vAlign: element.vAlign ?? "middle", padding: 6 };
  const titleSlide = slide.layout === "title" || slide.layout === "section";
  const common = { weight: 400 as const, color: base, align: "left" as const, vAlign: element.vAlign ?? "top", padding: 8 };
  switch (element.role) {
    case "title":
      return { ...common, fontFamily: stack(theme.fonts.heading), sizePt: titleSlide ? 44 : 32, weight: 700, align: titleSlide ? "center" : "left" };
    case "subtitle":
      return { ...common, fontFamily: body, sizePt: 22, color: fill ? base : theme.colors.muted, align: titleSlide ? "center" : "left" };
    case "body":
    case "body2":
      return { ...common, fontFamily: body, sizePt: 20 };
    default:
      return { ...common, fontFamily: body, sizePt: 18 };
  }
}

export function placeholderKey(element: { kind: string; role?: string }): string | undefined {
  if (element.kind !== "text") return undefined;
  if (element.role === "title") return "placeholder.title";
  if (element.role === "subtitle") return "placeholder.subtitle";
  if (element.role === "body" || element.role === "body2") return "placeholder.body";
  return "placeholder.text";
}
