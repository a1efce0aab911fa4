// A stored document read as a flat list of top-level blocks: what slides, chapters and their
// exports are made of. Only the blocks below are understood; others are passed over.
export interface TextRun {
  readonly text: string;
  readonly bold?: true;
  readonly italic?: true;
  readonly strike?: true;
  readonly code?: true;
  readonly link?: string;
}

export type DocumentNode =
  | { readonly kind: "heading"; readonly level: number; readonly runs: readonly TextRun[] }
  | { readonly kind: "paragraph"; readonly runs: readonly TextRun[] }
  | { readonly kind: "list"; readonly ordered: boolean; readonly items: readonly (readonly DocumentNode[])[] }
  | { readonly kind: "image"; readonly src: string; readonly alt?: string }
  | { readonly kind: "quote"; readonly runs: readonly TextRun[] }
  | { readonly kind: "code"; readonly language?: string; readonly text: string }
  | { readonly kind: "hr" }
  | { readonly kind: "pageBreak" }
  | { readonly kind: "table"; readonly rows: readonly (readonly (readonly TextRun[])[])[] };

export interface DocumentSection {
  readonly title: readonly TextRun[];
  readonly content: readonly DocumentNode[];
}

interface RawNode {
  readonly type?: unknown;
  readonly attrs?: Record<string, unknown>;
  readonly content?: unknown;
  readonly text?: unknown;
  readonly marks?: unknown;
}

const SPACE: TextRun = { text: " " };

/**
 * The document editor stores its nodes and marks under its schema's names (`bullet_list`,
 * `strong`…); slides and older stored texts use the other spelling (`bulletList`, `bold`…).
 * Both read as one.
 */
const SAME_AS: Readonly<Record<string, string>> = {
  bullet_list: "bulletList",
  ordered_list: "orderedList",
  list_item: "listItem",
  hard_break: "hardBreak",
  code_block: "codeBlock",
  horizontal_rule: "horizontalRule",
  page_break: "pageBreak",
  table_row: "tableRow",
  table_cell: "tableCell",
  table_header: "tableHeader",
  strong: "bold",
  em: "italic",
};

const typeOf = (node: RawNode): unknown => (typeof node.type === "string" ? (SAME_AS[node.type] ?? node.type) : node.type);

const children = (node: RawNode): RawNode[] =>
  Array.isArray(node.content) ? node.content.filter((c): c is RawNode => typeof c === "object" && c !== null) : [];

const attr = (node: RawNode, name: string): unknown => (node.attrs && typeof node.attrs === "object" ? node.attrs[name] : undefined);

function plainText(node: RawNode): string {
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  return children(node).map(plainText).join("");
}

function textRun(node: RawNode): TextRun | null {
  if (typeof node.text !== "string" || node.text === "") return null;
  const run: { -readonly [K in keyof TextRun]: TextRun[K] } = { text: node.text };
  for (const mark of Array.isArray(node.marks) ? node.marks : []) {
    const type = mark && typeof mark === "object" ? typeOf(mark as RawNode) : undefined;
    if (type === "bold") run.bold = true;
    else if (type === "italic") run.italic = true;
    else if (type === "strike") run.strike = true;
    else if (type === "code") run.code = true;
    else if (type === "link") {
      const href = attr(mark as RawNode, "href");
      if (typeof href === "string" && href !== "") run.link = href;
    }
  }
  return run;
}

/** The runs of an inline container: text with marks, line breaks, merge fields and footnotes. */
function inlineRuns(node: RawNode): TextRun[] {
  const runs: TextRun[] = [];
  for (const child of children(node)) {
    if (child.type === "text") {
      const run = textRun(child);
      if (run) runs.push(run);
    } else if (typeOf(child) === "hardBreak") runs.push({ text: "\n" });
    else if (child.type === "mergeField") runs.push({ text: `«${String(attr(child, "name") ?? "")}»` });
    else if (child.type === "footnote") runs.push({ text: ` [${plainText(child)}]`, italic: true });
  }
  return runs;
}

/** The runs of a block's paragraphs, a space between two that hold something. */
function joinedParagraphRuns(node: RawNode): TextRun[] {
  const runs: TextRun[] = [];
  for (const paragraph of children(node)) {
    const own = paragraph.type === "paragraph" ? inlineRuns(paragraph) : inlineRuns({ content: [{ type: "text", text: plainText(paragraph) }] });
    if (own.length === 0) continue;
    if (runs.length > 0) runs.push(SPACE);
    runs.push(...own);
  }
  return runs;
}

function headingLevel(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return 1;
  return Math.min(6, Math.max(1, Math.round(value)));
}

function readNode(node: RawNode): DocumentNode | null {
  const type = typeOf(node);
  switch (type) {
    case "heading":
      return { kind: "heading", level: headingLevel(attr(node, "level")), runs: inlineRuns(node) };
    case "paragraph":
      return { kind: "paragraph", runs: inlineRuns(node) };
    case "bulletList":
    case "orderedList":
      return {
        kind: "list",
        ordered: type === "orderedList",
        items: children(node)
          .filter((item) => typeOf(item) === "listItem")
          .map((item) => readNodes(children(item))),
      };
    case "image": {
      const src = attr(node, "src");
      if (typeof src !== "string" || src === "") return null;
      const alt = attr(node, "alt");
      return typeof alt === "string" && alt !== "" ? { kind: "image", src, alt } : { kind: "image", src };
    }
    case "blockquote":
      return { kind: "quote", runs: joinedParagraphRuns(node) };
    case "codeBlock": {
      const language = attr(node, "language");
      const text = children(node).map((c) => (typeof c.text === "string" ? c.text : "")).join("");
      return typeof language === "string" && language !== "" ? { kind: "code", language, text } : { kind: "code", text };
    }
    case "horizontalRule":
      return { kind: "hr" };
    case "pageBreak":
      return { kind: "pageBreak" };
    case "table": {
      const rows = children(node)
        .filter((row) => typeOf(row) === "tableRow")
        .map((row) => children(row).map(joinedParagraphRuns))
        .filter((row) => row.length > 0);
      return { kind: "table", rows };
    }
    default:
      return null;
  }
}

function readNodes(nodes: readonly RawNode[]): DocumentNode[] {
  return nodes.map(readNode).filter((n): n is DocumentNode => n !== null);
}

/** The top-level blocks of a document's stored text; nothing when it is not a document. */
export function readDocumentNodes(contentJson: string, title: string): { sourceTitle: string; nodes: DocumentNode[] } {
  let parsed: unknown = null;
  try {
    parsed = contentJson.trim() === "" ? null : JSON.parse(contentJson);
  } catch {
    parsed = null;
  }
  const doc = parsed && typeof parsed === "object" && (parsed as RawNode).type === "doc" ? (parsed as RawNode) : null;
  return { sourceTitle: title, nodes: doc ? readNodes(children(doc)) : [] };
}

export const runsText = (runs: readonly TextRun[]) => runs.map((r) => r.text).join("");

/** The slides or chapters: a new one at every level-1 heading, what comes before under `fallbackTitle`. */
export function documentSections(nodes: readonly DocumentNode[], fallbackTitle: string): DocumentSection[] {
  const fallback = [{ text: fallbackTitle }];
  if (!nodes.some((n) => n.kind === "heading" && n.level === 1)) return [{ title: fallback, content: [...nodes] }];
  const sections: { title: readonly TextRun[]; content: DocumentNode[] }[] = [];
  for (const node of nodes) {
    if (node.kind === "heading" && node.level === 1) {
      sections.push({ title: node.runs.length > 0 ? node.runs : [{ text: "" }], content: [] });
    } else {
      if (sections.length === 0) sections.push({ title: fallback, content: [] });
      sections[sections.length - 1].content.push(node);
    }
  }
  return sections;
}

/** The title of a slide or chapter, or `untitled` with "{n}" replaced by its number from 1. */
export function sectionTitle(section: DocumentSection, index: number, untitled: string): string {
  const text = runsText(section.title);
  return text.trim() !== "" ? text : untitled.replace("{n}", String(index + 1));
}
