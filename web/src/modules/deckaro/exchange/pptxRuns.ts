// The deck's rich text to PptxGenJS text runs: one run per text node, paragraph options on
// each run, a line break closing every paragraph but the last.
import type PptxGenJS from "pptxgenjs";
import type { RichTextNode } from "../model/types";
import { fontName } from "./fontNames";

type Run = PptxGenJS.TextProps;
type RunOptions = NonNullable<Run["options"]>;

const ALIGN: Readonly<Record<string, RunOptions["align"]>> = { left: "left", center: "center", right: "right", justify: "justify" };

function markOptions(node: RichTextNode): RunOptions {
  const out: RunOptions = {};
  for (const mark of node.marks ?? []) {
    const a = (mark.attrs ?? {}) as Record<string, unknown>;
    if (mark.type === "bold") out.bold = true;
    else if (mark.type === "italic") out.italic = true;
    else if (mark.type === "underline") out.underline = { style: "sng" };
    else if (mark.type === "strike") out.strike = "sngStrike";
    else if (mark.type === "link" && typeof a.href === "string") out.hyperlink = { url: a.href };
    else if (mark.type === "textStyle") {
      if (typeof a.color === "string" && /^#[0-9a-fA-F]{6}$/.test(a.color)) out.color = a.color.slice(1).toUpperCase();
      const size = typeof a.fontSize === "string" ? parseFloat(a.fontSize) : NaN;
      if (Number.isFinite(size) && size > 0) out.fontSize = size;
      const face = typeof a.fontFamily === "string" ? fontName(a.fontFamily) : undefined;
      if (face) out.fontFace = face;
    }
  }
  return out;
}

interface ListContext {
  readonly ordered: boolean;
  readonly level: number;
}

function paragraphRuns(p: RichTextNode, list: ListContext | null): Run[] {
  const align = ALIGN[(p.attrs?.textAlign as string | undefined) ?? ""];
  const options: RunOptions = {
    ...(align && { align }),
    ...(list && { bullet: list.ordered ? { type: "number" } : { code: "2022" }, indentLevel: list.level }),
  };
  const runs: Run[] = [];
  for (const node of p.content ?? []) {
    if (node.type === "text" && node.text) runs.push({ text: node.text, options: { ...options, ...markOptions(node) } });
    else if (node.type === "hardBreak") runs.push({ text: "\n", options: { ...options } });
  }
  if (runs.length === 0) runs.push({ text: "", options: { ...options } });
  runs[runs.length - 1] = { ...runs[runs.length - 1], options: { ...runs[runs.length - 1].options, breakLine: true } };
  return runs;
}

function blockRuns(block: RichTextNode, list: ListContext | null, out: Run[]): void {
  if (block.type === "paragraph") out.push(...paragraphRuns(block, list));
  else if (block.type === "bulletList" || block.type === "orderedList") {
    const inner: ListContext = { ordered: block.type === "orderedList", level: list ? list.level + 1 : 0 };
    for (const item of block.content ?? []) for (const child of item.content ?? []) blockRuns(child, inner, out);
  }
}

export function docToRuns(doc: RichTextNode | undefined): Run[] {
  const out: Run[] = [];
  for (const block of doc?.content ?? []) blockRuns(block, null, out);
  const last = out[out.length - 1];
  if (last?.options?.breakLine) {
    const { breakLine: _dropped, ...options } = last.options;
    out[out.length - 1] = { ...last, options };
  }
  return out;
}
