// What the PDF assistant proposes; nothing reaches the document before the user accepts.
import type { PdfMeta, PdfRect } from "./pdfDocument";

export interface HighlightRect {
  readonly pageId: string;
  readonly page: number;
  readonly rect: PdfRect;
}

export type PdfProposal =
  | { readonly kind: "highlight"; readonly query: string; readonly rects: readonly HighlightRect[] }
  | { readonly kind: "note"; readonly pageId: string; readonly page: number; readonly text: string }
  | { readonly kind: "rotate"; readonly pageIds: readonly string[]; readonly pages: readonly number[]; readonly angle: 90 | -90 | 180 }
  | { readonly kind: "delete"; readonly pageIds: readonly string[]; readonly pages: readonly number[] }
  /** `beforePageId`: the page that was at position `before` when proposed; null for the end. */
  | { readonly kind: "move"; readonly pageIds: readonly string[]; readonly pages: readonly number[]; readonly before: number; readonly beforePageId: string | null }
  | { readonly kind: "properties"; readonly patch: Partial<PdfMeta> };

export const MAX_PAGES_PER_READ = 10;
export const MAX_CHARS_PER_READ = 24_000;
export const MAX_HIGHLIGHT_RECTS = 1_000;

export const PENDING_STATUS = "en attente de validation par l'utilisateur";
