// The two texts the back end keeps of a document: the editor's document as JSON
// (`content_json`) and its plain text (`content_text`), which the search and the previews read.
import { Node as ProseNode } from "prosemirror-model";
import { clipUtf8 } from "../../../ui/clipUtf8";
import { documentSchema } from "./schema";

/** The most plain text the back end takes; beyond it the text is cut, never the document. */
export const CONTENT_TEXT_MAX_BYTES = 5_242_880;

export function emptyDocument(): ProseNode {
  return documentSchema.topNodeType.createAndFill()!;
}

export type ParsedContent = { readonly doc: ProseNode; readonly readable: true } | { readonly doc: ProseNode; readonly readable: false };

/**
 * Reads a stored `content_json`. An empty text is a new, empty document; a text that is not
 * a document of this editor opens as an empty document marked unreadable, so the page can
 * warn before anything overwrites what was stored.
 */
export function parseContent(contentJson: string): ParsedContent {
  if (contentJson.trim() === "") return { doc: emptyDocument(), readable: true };
  try {
    const doc = ProseNode.fromJSON(documentSchema, JSON.parse(contentJson));
    doc.check();
    return { doc, readable: true };
  } catch {
    return { doc: emptyDocument(), readable: false };
  }
}

/** The plain text: one line per block, images and rules left out. */
export function plainText(doc: ProseNode): string {
  return doc.textBetween(0, doc.content.size, "\n", "");
}

export { clipUtf8 };

export interface StoredContent {
  readonly content_json: string;
  readonly content_text: string;
}

export function serializeContent(doc: ProseNode): StoredContent {
  return {
    content_json: JSON.stringify(doc.toJSON()),
    content_text: clipUtf8(plainText(doc), CONTENT_TEXT_MAX_BYTES),
  };
}
