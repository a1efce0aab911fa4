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

/**
 * Whether two states of a document agree on everything but their content (the list holds
 * heads only): what the open document's header shows is then the same.
 */
export function sameHead(a: Document, b: Document): boolean {
  if (a === b) return true;
  const keys = new Set([...Object.keys(a), ...Object.keys(b)] as (keyof Document)[]);
  for (const key of keys) if (key !== "content_json" && key !== "content_text" && !Object.is(a[key], b[key])) return false;
  return true;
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
  const text = (document.content_text ?? "").trim();
  // Only the start of a long text is read: a run of spaces cut at the end of a prefix still
  // folds into the one space the whole text has there, so the prefix folds into the start of
  // the whole text folded; it is widened until it holds more than the preview.
  let folded = "";
  for (let read = maxLength * 4; ; read *= 4) {
    folded = text.slice(0, read).replace(/\s+/g, " ");
    if (folded.length > maxLength || read >= text.length) break;
  }
  return folded.length > maxLength ? `${folded.slice(0, maxLength - 1)}…` : folded;
}
