// What the user reads of a deck proposal: its label, the text it replaces and the text it brings.
import type { TFunction } from "i18next";
import type { RichTextNode, SlideElement } from "../model/types";
import type { DeckProposal } from "./proposals";

const BLOCK_PARENTS = new Set(["doc", "bulletList", "orderedList", "listItem"]);

/** Plain text of rich text, where a link shows its target after its text. */
export function shownText(node: RichTextNode | null | undefined): string {
  if (!node) return "";
  if (node.type === "text") {
    const href = node.marks?.find((m) => m.type === "link")?.attrs?.href;
    return (node.text ?? "") + (typeof href === "string" ? ` ⟨${href}⟩` : "");
  }
  return (node.content ?? []).map(shownText).join(BLOCK_PARENTS.has(node.type) ? "\n" : "");
}

const cellsText = (cells: readonly (readonly string[])[]) => cells.map((row) => row.join("  |  ")).join("\n");

function objectText(e: SlideElement): string {
  switch (e.kind) {
    case "text":
    case "shape":
      return shownText(e.doc);
    case "table":
    case "chart":
      return cellsText(e.cells);
    case "image":
      return e.alt ?? "";
    case "line":
      return "";
  }
}

export function proposalLabel(p: DeckProposal, t: TFunction): string {
  switch (p.kind) {
    case "add_slide":
      return t("assistant.label.add_slide", { title: p.title.length > 60 ? `${p.title.slice(0, 60)}…` : p.title });
    case "delete_slide":
    case "set_text":
    case "set_notes":
    case "add_object":
      return t(`assistant.label.${p.kind}`, { n: p.number });
    case "delete_objects":
      return t("assistant.label.delete_objects", { n: p.number, count: p.objectIds.length });
    case "arrange":
      return t("assistant.label.arrange", { n: p.number, count: p.objectIds.length, action: t(`assistant.actions.${p.action}`) });
  }
}

/** The replaced text (struck through) and the new text (highlighted), when the proposal has them. */
export function proposalTexts(p: DeckProposal): { before?: string; after?: string } {
  switch (p.kind) {
    case "add_slide":
      return p.body ? { after: shownText(p.body) } : {};
    case "set_text":
      return { before: p.before, after: shownText(p.doc) };
    case "set_notes":
      return { after: p.notes };
    case "add_object":
      return { after: objectText(p.element) };
    default:
      return {};
  }
}
