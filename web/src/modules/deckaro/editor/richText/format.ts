// Formatting the whole text of a box without opening it: a mark goes on every run unless
// every run already has it, in which case it comes off; alignment and lists apply to every block.
import type { RichTextDoc, RichTextNode } from "../../model/types";

type Mark = NonNullable<RichTextNode["marks"]>[number];

function runs(node: RichTextNode): RichTextNode[] {
  if (node.type === "text") return [node];
  return (node.content ?? []).flatMap(runs);
}

function mapRuns(node: RichTextNode, edit: (run: RichTextNode) => RichTextNode): RichTextNode {
  if (node.type === "text") return edit(node);
  return node.content ? { ...node, content: node.content.map((c) => mapRuns(c, edit)) } : node;
}

const withMarks = (run: RichTextNode, marks: readonly Mark[]): RichTextNode => {
  const { marks: _old, ...rest } = run;
  return marks.length ? { ...rest, marks } : rest;
};

export const everyRunHas = (doc: RichTextDoc, type: string) => {
  const all = runs(doc);
  return all.length > 0 && all.every((r) => r.marks?.some((m) => m.type === type));
};

/** Switches a simple mark (bold, italic, underline, strike) on for all runs, or off when all have it. */
export function toggleMarkEverywhere(doc: RichTextDoc, type: string): RichTextDoc {
  const off = everyRunHas(doc, type);
  return mapRuns(doc, (run) => {
    const others = (run.marks ?? []).filter((m) => m.type !== type);
    return withMarks(run, off ? others : [...others, { type }]);
  });
}

/** Sets (or with null clears) one attribute of the text style on every run. */
export function setTextStyleEverywhere(doc: RichTextDoc, attr: "color" | "fontSize" | "fontFamily", value: string | null): RichTextDoc {
  return mapRuns(doc, (run) => {
    const style = run.marks?.find((m) => m.type === "textStyle");
    const attrs = { ...(style?.attrs ?? {}), [attr]: value ?? undefined };
    const kept = Object.fromEntries(Object.entries(attrs).filter(([, v]) => v !== undefined && v !== null));
    const others = (run.marks ?? []).filter((m) => m.type !== "textStyle");
    return withMarks(run, Object.keys(kept).length ? [...others, { type: "textStyle", attrs: kept }] : others);
  });
}

export type TextAlign = "left" | "center" | "right" | "justify";

export function setAlignEverywhere(doc: RichTextDoc, align: TextAlign): RichTextDoc {
  const visit = (node: RichTextNode): RichTextNode => {
    if (node.type === "paragraph") {
      const { attrs: _old, ...rest } = node;
      return align === "left" ? rest : { ...rest, attrs: { textAlign: align } };
    }
    return node.content ? { ...node, content: node.content.map(visit) } : node;
  };
  return visit(doc);
}

/** Every paragraph of the text as one item of a list of that kind, or back to paragraphs when it already is one. */
export function toggleListEverywhere(doc: RichTextDoc, kind: "bulletList" | "orderedList"): RichTextDoc {
  const blocks = doc.content ?? [];
  const paragraphs = blocks.flatMap(function flat(b: RichTextNode): RichTextNode[] {
    return b.type === "paragraph" ? [b] : (b.content ?? []).flatMap(flat);
  });
  const already = blocks.length > 0 && blocks.every((b) => b.type === kind);
  if (already) return { ...doc, content: paragraphs };
  return { ...doc, content: [{ type: kind, content: paragraphs.map((p) => ({ type: "listItem", content: [p] })) }] };
}
