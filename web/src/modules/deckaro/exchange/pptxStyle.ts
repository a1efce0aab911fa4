// DrawingML colours, preset geometries and outlines to the deck's values and back.
import { BUILT_IN_THEMES } from "../model/themes";
import type { ColorRef, ShapeKind, Stroke } from "../model/types";
import { SHAPE_KINDS } from "../model/types";
import { attr, child, descendant } from "./xml";

export const EMU_PER_PX = 9525;

const SCHEME: Readonly<Record<string, ColorRef>> = {
  tx1: "@text", dk1: "@text", bg1: "@background", lt1: "@background", tx2: "@muted", dk2: "@muted", bg2: "@surface", lt2: "@surface",
  accent1: "@accent", accent3: "@accent", accent5: "@accent", accent2: "@accent2", accent4: "@accent2", accent6: "@accent2",
};

/** The colour of an `a:solidFill` inside `parent`; gradients, patterns and other colours give none. */
export function solidFillColor(parent: Element | null | undefined): ColorRef | undefined {
  const fill = child(parent, "a:solidFill");
  if (!fill) return undefined;
  const rgb = attr(child(fill, "a:srgbClr"), "val");
  if (rgb !== null) return /^[0-9a-fA-F]{6}$/.test(rgb) ? `#${rgb.toLowerCase()}` : undefined;
  const scheme = attr(child(fill, "a:schemeClr"), "val");
  return scheme !== null ? SCHEME[scheme] : undefined;
}

/** A theme colour as the "clair" theme draws it, for text marks that only take "#rrggbb". */
export function hexColor(ref: ColorRef | undefined): string | undefined {
  if (!ref) return undefined;
  if (!ref.startsWith("@")) return ref;
  return (BUILT_IN_THEMES[0].colors as Record<string, string>)[ref.slice(1)];
}

const PRESET_READ: Readonly<Record<string, ShapeKind>> = {
  flowChartProcess: "rect", snip1Rect: "rect", flowChartTerminator: "roundRect", round2SameRect: "roundRect",
  flowChartConnector: "ellipse", flowChartDecision: "diamond", rightArrow: "arrowRight", star5: "star",
  wedgeRoundRectCallout: "callout", wedgeRectCallout: "callout", can: "cylinder",
};

export function shapeOfPreset(prst: string | null): ShapeKind {
  if (prst === null) return "rect";
  if (prst in PRESET_READ) return PRESET_READ[prst];
  return (SHAPE_KINDS as readonly string[]).includes(prst) ? (prst as ShapeKind) : "rect";
}

const PRESET_WRITE: Readonly<Record<ShapeKind, string>> = {
  rect: "rect", roundRect: "roundRect", ellipse: "ellipse", triangle: "triangle", diamond: "diamond", pentagon: "pentagon", hexagon: "hexagon",
  parallelogram: "parallelogram", chevron: "chevron", arrowRight: "rightArrow", star: "star5", callout: "wedgeRoundRectCallout", cylinder: "can",
};

export const presetOfShape = (kind: ShapeKind): string => PRESET_WRITE[kind] ?? "rect";

export const isLinePreset = (prst: string | null) =>
  prst !== null && (prst === "line" || prst === "straightConnector1" || prst.startsWith("bentConnector") || prst.startsWith("curvedConnector"));

/** The outline of a shape (`a:ln` inside `spPr`), or null when it has none. */
export function strokeOf(spPr: Element | null): Stroke | null {
  const ln = child(spPr, "a:ln");
  if (!ln || child(ln, "a:noFill")) return null;
  const color = solidFillColor(ln);
  if (!color) return null;
  const w = Number(attr(ln, "w") ?? EMU_PER_PX);
  const width = Math.max(0.5, (Number.isFinite(w) ? w : EMU_PER_PX) / EMU_PER_PX);
  const dashName = (attr(descendant(ln, "a:prstDash"), "val") ?? "").toLowerCase();
  const dash = dashName.includes("dot") ? "dotted" : dashName.includes("dash") ? "dashed" : "solid";
  return { color, width, dash };
}
