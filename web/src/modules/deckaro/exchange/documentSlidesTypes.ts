// What the document view hands the slides writer: its sections, slide theme and overlays, as
// far as the writer reads them.
export interface TextRun {
  readonly text: string;
  readonly bold?: boolean;
  readonly italic?: boolean;
  readonly strike?: boolean;
  readonly code?: boolean;
  readonly link?: string;
}

export type DocumentNode =
  | { readonly kind: "heading"; readonly level: number; readonly runs: readonly TextRun[] }
  | { readonly kind: "paragraph"; readonly runs: readonly TextRun[] }
  | { readonly kind: "list"; readonly ordered: boolean; readonly items: readonly (readonly DocumentNode[])[] }
  | { readonly kind: "image"; readonly src: string; readonly alt?: string }
  | { readonly kind: "quote"; readonly runs: readonly TextRun[] }
  | { readonly kind: "code"; readonly language?: string; readonly text: string }
  | { readonly kind: "hr" }
  | { readonly kind: "pageBreak" }
  | { readonly kind: "table"; readonly rows: readonly (readonly (readonly TextRun[])[])[] };

export interface DocumentSection {
  readonly title: readonly TextRun[];
  readonly content: readonly DocumentNode[];
}

export interface DocumentSlideTheme {
  readonly colors: { readonly background: string; readonly text: string; readonly textMuted: string; readonly accent: string };
  readonly typography: { readonly titleFont: string; readonly titleSize: number; readonly bodyFont: string; readonly bodySize: number };
  readonly layout: { readonly titlePosition: "topLeft" | "center" | "bottomLeft" };
}

export interface OverlayShape {
  readonly id: string;
  readonly type: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fillColor: string;
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle?: string;
  readonly text?: string;
  readonly textColor?: string;
  readonly fontFamily?: string;
  readonly rotation?: number;
  readonly imageData?: string;
}

export type Anchor = "top" | "right" | "bottom" | "left" | "center";

export interface OverlayConnector {
  readonly from: { readonly shapeId: string; readonly anchor: Anchor };
  readonly to: { readonly shapeId: string; readonly anchor: Anchor };
  readonly style: string;
  readonly strokeColor: string;
  readonly strokeWidth: number;
  readonly strokeStyle?: string;
  readonly routing?: string;
  readonly elbowOffset?: number;
  readonly label?: string;
}

export interface SlideOverlay {
  readonly shapes: readonly OverlayShape[];
  readonly connectors: readonly OverlayConnector[];
}

export interface DocumentOverlay {
  readonly slides: Readonly<Record<number, SlideOverlay>>;
  readonly masterId: string | null;
  readonly masterShapes?: readonly OverlayShape[];
}
