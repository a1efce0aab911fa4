// Where a writing task's answer goes in the document: in place of the selection, or as new
// paragraphs after the block where the selection ends. Either is one transaction with its own
// undo step, and neither is made when the document moved since the request was sent, since
// the selection would then no longer name the text the answer was written for.
import { closeHistory } from "prosemirror-history";
import { Fragment, Slice, type Node as ProseNode, type Schema } from "prosemirror-model";
import type { EditorState, Transaction } from "prosemirror-state";

export type Placement = "replace" | "insert";

/** The text sent for a selection: its blocks separated by blank lines. */
export function selectedText(state: EditorState): { from: number; to: number; text: string } {
  const { from, to } = state.selection;
  return { from, to, text: state.doc.textBetween(from, to, "\n\n", " ") };
}

/** The answer as paragraphs: a blank line starts a paragraph, a single line break stays one. */
export function answerParagraphs(schema: Schema, answer: string): ProseNode[] {
  const blocks = answer
    .replace(/\r\n?/g, "\n")
    .split(/\n[ \t]*\n/)
    .map((block) => block.trim())
    .filter((block) => block !== "");
  const lineBreak = schema.nodes.hard_break;
  return blocks.map((block) => {
    const content: ProseNode[] = [];
    block.split("\n").forEach((line, i) => {
      if (i > 0 && lineBreak) content.push(lineBreak.create());
      else if (i > 0) content.push(schema.text(" "));
      if (line !== "") content.push(schema.text(line));
    });
    return schema.nodes.paragraph.create(null, content);
  });
}

/** The step placing `answer`; null when the document is no longer `base` or the answer is empty. */
export function placeAnswer(state: EditorState, base: ProseNode, range: { from: number; to: number }, answer: string, placement: Placement): Transaction | null {
  if (!state.doc.eq(base)) return null;
  const paragraphs = answerParagraphs(state.schema, answer);
  if (paragraphs.length === 0) return null;
  let tr = state.tr;
  if (placement === "replace") {
    // Open on both sides: a one-paragraph answer joins the text around the selection.
    tr = tr.replaceRange(range.from, range.to, new Slice(Fragment.from(paragraphs), 1, 1));
  } else {
    const end = state.doc.resolve(range.to);
    tr = tr.insert(end.depth > 0 ? end.after(1) : range.to, Fragment.from(paragraphs));
  }
  return closeHistory(tr).scrollIntoView();
}
