// The document list as the page holds it: pure steps that each user action applies to the
// list it was shown, so the list changes at once and the back end's answer is the truth.
import type { Theme } from "../../../prefs/theme";
import { paletteShade } from "../../../ui/palette";
import type { Document, DocumentPatch } from "../api";

/** Most recently changed first, as the back end lists them. */
export function byNewestChange(documents: readonly Document[]): Document[] {
  return [...documents].sort((a, b) => b.updated_at - a.updated_at);
}

/** The list with `document` in place of the entry of the same id, or added; the content
 *  is left out, since the list shows heads only. */
export function withDocument(documents: readonly Document[], document: Document): Document[] {
  const head = { ...document, content_json: "" };
  return byNewestChange([head, ...documents.filter((entry) => entry.id !== document.id)]);
}

export function withoutDocument(documents: readonly Document[], id: string): Document[] {
  return documents.filter((entry) => entry.id !== id);
}

/** The colour a document is shown with: its own colour first, else its palette colour. */
export function documentColor(document: Pick<Document, "color_id" | "color_hex">, theme: Theme): string | null {
  if (document.color_hex) return document.color_hex;
  return document.color_id === null ? null : paletteShade(document.color_id, theme);
}

export type ColorChoice = { readonly paletteId: number } | { readonly hex: string } | null;

/** The update that gives a document a colour; both members are sent so only one stays. */
export function colorPatch(choice: ColorChoice): DocumentPatch {
  if (choice === null) return { color_id: null, color_hex: null };
  if ("paletteId" in choice) return { color_id: choice.paletteId, color_hex: null };
  return { color_id: null, color_hex: choice.hex };
}

/** What the list view asks for: the plain list, or a search once the query has text. */
export type ListQuery = { readonly kind: "list" } | { readonly kind: "search"; readonly query: string };

export function listQuery(typed: string): ListQuery {
  const query = typed.trim();
  return query === "" ? { kind: "list" } : { kind: "search", query };
}

/** The first line of a document's plain text, for the list. */
export function preview(document: Pick<Document, "content_text">, maxLength = 140): string {
  const text = (document.content_text ?? "").trim().replace(/\s+/g, " ");
  return text.length > maxLength ? `${text.slice(0, maxLength - 1)}…` : text;
}
