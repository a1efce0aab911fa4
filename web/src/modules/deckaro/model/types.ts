// The deck document: everything one presentation holds, in slide pixels.
export type ColorSlot = "background" | "text" | "muted" | "accent" | "accent2" | "surface";
/** "#rrggbb" or "@" and a theme slot. */
export type ColorRef = string;

export interface DeckTheme {
  readonly id: string;
  readonly name: string;
  readonly colors: Readonly<Record<ColorSlot, string>>;
  readonly fonts: { readonly heading: string; readonly body: string };
}

export interface DeckLayer {
  readonly id: string;
  readonly name: string;
  readonly visible: boolean;
  readonly locked: boolean;
  readonly shared: boolean;
  readonly print: boolean;
}

export interface Stroke {
  readonly color: ColorRef;
  readonly width: number;
  readonly dash: "solid" | "dashed" | "dotted";
}

export interface RichTextNode {
  readonly type: string;
  readonly attrs?: Readonly<Record<string, unknown>>;
  readonly content?: readonly RichTextNode[];
  readonly text?: string;
  readonly marks?: readonly { readonly type: string; readonly attrs?: Readonly<Record<string, unknown>> }[];
}
export type RichTextDoc = RichTextNode;

export interface LineEnd {
  readonly x: number;
  readonly y: number;
  readonly attach?: { readonly id: string; readonly anchor: "top" | "right" | "bottom" | "left" };
  readonly arrow?: true;
}

interface ElementBase {
  readonly id: string;
  readonly layerId: string;
  readonly locked?: true;
  readonly name?: string;
  readonly groupId?: string;
}
interface Box {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly rotation?: number;
}
export type VAlign = "top" | "middle" | "bottom";
export type TextRole = "title" | "subtitle" | "body" | "body2";
export const SHAPE_KINDS = ["rect", "roundRect", "ellipse", "triangle", "diamond", "pentagon", "hexagon", "parallelogram", "chevron", "arrowRight", "star", "callout", "cylinder"] as const;
export type ShapeKind = (typeof SHAPE_KINDS)[number];
export const CHART_KINDS = ["bar", "line", "area", "pie"] as const;
export type ChartKind = (typeof CHART_KINDS)[number];

export interface ChartLink {
  readonly spreadsheetId: string;
  readonly sheetId: string;
  readonly label: string;
  readonly syncedAt?: number;
}

export type TextElement = ElementBase & Box & { readonly kind: "text"; readonly vAlign?: VAlign; readonly role?: TextRole; readonly doc: RichTextDoc; readonly fill?: ColorRef; readonly stroke?: Stroke };
export type ShapeElement = ElementBase & Box & { readonly kind: "shape"; readonly vAlign?: VAlign; readonly shape: ShapeKind; readonly fill: ColorRef | null; readonly stroke: Stroke | null; readonly doc?: RichTextDoc; readonly shadow?: true };
export type LineElement = ElementBase & { readonly kind: "line"; readonly from: LineEnd; readonly to: LineEnd; readonly stroke: Stroke; readonly routing: "straight" | "elbow"; readonly elbow?: number };
export type TableElement = ElementBase & Box & { readonly kind: "table"; readonly cells: readonly (readonly string[])[]; readonly header: boolean; readonly banded: boolean; readonly sizePt: number; readonly colWidths?: readonly number[] };
export type ChartElement = ElementBase & Box & { readonly kind: "chart"; readonly chart: ChartKind; readonly cells: readonly (readonly string[])[]; readonly legend: boolean; readonly sizePt: number; readonly link?: ChartLink };
export type ImageElement = ElementBase & Box & { readonly kind: "image"; readonly src: string; readonly fit: "contain" | "cover"; readonly alt?: string };

export type SlideElement = TextElement | ShapeElement | LineElement | TableElement | ChartElement | ImageElement;
export type BoxElement = Exclude<SlideElement, LineElement>;

export const LAYOUTS = ["title", "titleContent", "section", "twoContent", "titleOnly", "blank"] as const;
export type Layout = (typeof LAYOUTS)[number];

export interface Slide {
  readonly id: string;
  readonly layout: Layout;
  readonly elements: readonly SlideElement[];
  readonly notes: string;
  readonly background?: ColorRef;
  readonly hiddenLayers?: readonly string[];
  readonly skipped?: true;
}

export interface DeckSize {
  readonly w: number;
  readonly h: number;
}

export interface DeckDocument {
  readonly version: 1;
  readonly size: DeckSize;
  readonly theme: DeckTheme;
  readonly layers: readonly DeckLayer[];
  readonly shared: readonly SlideElement[];
  readonly slides: readonly Slide[];
}

export const ID_PATTERN = /^[A-Za-z0-9_-]{1,64}$/;
export const DEFAULT_SIZE: DeckSize = { w: 1280, h: 720 };
