// What the assistant's PDF tools need of the open document and of the page's operations.
// The PDF page provides both; the tools never change the document themselves.

/** A rectangle on a page as displayed, in points from its top-left corner. */
export interface PdfRect {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export interface PdfMeta {
  readonly title: string;
  readonly author: string;
  readonly subject: string;
  readonly keywords: string;
}

export interface PdfPageView {
  readonly id: string;
  /** The name of the file the page comes from; null for a blank page. */
  readonly fileName: string | null;
  /** The page's size as its file displays it, before the user's rotation. */
  readonly width: number;
  readonly height: number;
  /** The rotation the user added: 0, 90, 180 or 270. */
  readonly rotation: number;
  readonly additions: number;
}

export interface PdfDocumentView {
  readonly name: string;
  readonly meta: PdfMeta;
  readonly pages: readonly PdfPageView[];
}

/** What the tools read of the open document, as the page reads it. */
export interface PdfToolContext {
  document(): PdfDocumentView;
  /** The text of the page at a position (from 0), its items joined as the page joins them, corrections applied; "" for a blank page. */
  pageText(index: number): Promise<string>;
  /** The occurrences on the page at a position, as the page's search finds them (at most 500), each with the rectangles it covers. */
  searchPage(index: number, query: string): Promise<readonly (readonly PdfRect[])[]>;
}

export type NewPdfAddition =
  | ({ readonly kind: "highlight"; readonly color: string } & PdfRect)
  | { readonly kind: "text"; readonly x: number; readonly y: number; readonly text: string; readonly size: number; readonly color: string };

/** The page's own operations on its document type D, each returning a new document. */
export interface PdfPageOps<D> {
  view(doc: D): PdfDocumentView;
  /** Turns pages clockwise by quarter turns, their additions with them. */
  rotatePages(doc: D, pageIds: readonly string[], quarterTurns: 1 | 2 | 3): D;
  deletePages(doc: D, pageIds: readonly string[]): D;
  /** Moves pages, in document order, before the given page, or to the end for null. */
  movePages(doc: D, pageIds: readonly string[], beforePageId: string | null): D;
  addAdditions(doc: D, pageId: string, additions: readonly NewPdfAddition[]): D;
  setMeta(doc: D, patch: Partial<PdfMeta>): D;
}
