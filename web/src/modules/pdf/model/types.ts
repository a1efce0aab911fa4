// The document being edited on the PDF page: which files its pages come from, the pages in
// order, and what the user put on them. Lengths and positions are PDF points, measured from
// the top-left corner of the page as displayed (after its rotation), y growing downwards.

export type Rotation = 0 | 90 | 180 | 270;
export type FontFamily = "sans" | "serif" | "mono";

export interface PdfSource {
  readonly id: string;
  readonly fileName: string;
  /** Never changed: the written file is always a new one. */
  readonly bytes: Uint8Array;
  readonly pageCount: number;
}

interface Base {
  readonly id: string;
}

export interface TextAddition extends Base {
  readonly kind: "text";
  readonly x: number;
  readonly y: number;
  readonly text: string;
  readonly size: number;
  readonly color: string;
}

export interface CommentAddition extends Base {
  readonly kind: "comment";
  readonly x: number;
  readonly y: number;
  readonly text: string;
}

export interface BoxAddition extends Base {
  readonly kind: "highlight" | "cover";
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly color: string;
}

export interface StrokeAddition extends Base {
  readonly kind: "stroke";
  readonly points: readonly (readonly [number, number])[];
  readonly color: string;
  readonly width: number;
}

export interface ImageAddition extends Base {
  readonly kind: "image";
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly dataUrl: string;
}

/** A text correction: new text in place of the old one at the same size and colour. */
export interface ReplaceAddition extends Base {
  readonly kind: "replace";
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
  readonly text: string;
  readonly from: string;
  readonly size: number;
  readonly color: string;
  readonly background: string;
  readonly font: FontFamily;
  readonly bold: boolean;
  readonly italic: boolean;
  /** The page's user rotation when the correction was made. */
  readonly at: Rotation;
  /** Ordinals of the text-showing operators that drew the old text; null when it cannot be removed. */
  readonly ops: readonly number[] | null;
  readonly opCount: number;
}

export type PdfAddition = TextAddition | CommentAddition | BoxAddition | StrokeAddition | ImageAddition | ReplaceAddition;
export type AdditionKind = PdfAddition["kind"];

export interface PdfPageEntry {
  readonly id: string;
  /** Null for a blank page. */
  readonly sourceId: string | null;
  readonly index: number;
  /** The page's size as its file displays it, before the user's rotation. */
  readonly width: number;
  readonly height: number;
  readonly rotation: Rotation;
  readonly additions: readonly PdfAddition[];
}

export interface PdfMeta {
  readonly title: string;
  readonly author: string;
  readonly subject: string;
  readonly keywords: string;
}

export type NumberPosition = "bottom-center" | "bottom-right" | "bottom-left" | "top-right";

export interface PageDress {
  readonly numbers?: { readonly position: NumberPosition; readonly start: number; readonly total: boolean; readonly size: number };
  readonly watermark?: { readonly text: string; readonly color: string; readonly opacity: number; readonly size: number };
}

export type FormValue = string | boolean;

export interface PdfWorkingDocument {
  readonly name: string;
  readonly sources: ReadonlyMap<string, PdfSource>;
  readonly pages: readonly PdfPageEntry[];
  readonly meta: PdfMeta;
  readonly forms: ReadonlyMap<string, ReadonlyMap<string, FormValue>>;
  readonly flattenForms: boolean;
  readonly dress?: PageDress;
}

export const LIMITS = {
  pages: 5000,
  additionsPerPage: 2000,
  nameLength: 120,
  metaLength: 2000,
  textLength: 20000,
  strokePoints: 5000,
  box: 20000,
  imageDataUrl: 8_388_608 * 1.4,
  fileBytes: 209_715_200,
} as const;

export const A4 = { width: 595.28, height: 841.89 } as const;

export const EMPTY_META: PdfMeta = { title: "", author: "", subject: "", keywords: "" };

/** The page's size as displayed, after the user's rotation. */
export function displayedSize(page: PdfPageEntry): { width: number; height: number } {
  return page.rotation % 180 === 0 ? { width: page.width, height: page.height } : { width: page.height, height: page.width };
}
