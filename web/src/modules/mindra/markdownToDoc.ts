// The Markdown that assistants write, read into a rich-text document: paragraphs, headings,
// lists, quotes, code blocks, rules and tables, with bold, italic, strike, code and links.
// Only web and mail addresses become links; any other target stays plain text.
export interface MdMark {
  readonly type: "bold" | "italic" | "strike" | "code" | "link";
  readonly attrs?: { readonly href: string };
}

export interface MdNode {
  readonly type: string;
  readonly attrs?: Readonly<Record<string, unknown>>;
  readonly content?: readonly MdNode[];
  readonly text?: string;
  readonly marks?: readonly MdMark[];
}

const SAFE_LINK = /^(https?:\/\/|mailto:)/i;
const FENCE = /^ {0,3}(```|~~~)/;
const HEADING = /^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$/;
const RULE = /^ {0,3}([-*_])(\s*\1){2,}\s*$/;
const QUOTE = /^ {0,3}>\s?/;
const BULLET = /^( *)[-*+]\s+(.*)$/;
const ORDERED = /^( *)(\d{1,9})[.)]\s+(.*)$/;
const TABLE_RULE = /^\s*\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)*\|?\s*$/;

// Inline spans, tried in this order at each position.
const INLINE: readonly { pattern: RegExp; mark: MdMark["type"] }[] = [
  { pattern: /^`([^`]+)`/, mark: "code" },
  { pattern: /^\*\*(.+?)\*\*/, mark: "bold" },
  { pattern: /^__(.+?)__/, mark: "bold" },
  { pattern: /^~~(.+?)~~/, mark: "strike" },
  { pattern: /^\*([^*\s](?:.*?[^*\s])?)\*/, mark: "italic" },
  { pattern: /^_([^_\s](?:.*?[^_\s])?)_/, mark: "italic" },
];
const LINK = /^\[([^\]]*)\]\(([^)\s]*)(?:\s+"[^"]*")?\)/;

function withMark(nodes: MdNode[], mark: MdMark): MdNode[] {
  return nodes.map((n) => ({ ...n, marks: [...(n.marks ?? []), mark] }));
}

export function parseInline(text: string): MdNode[] {
  const out: MdNode[] = [];
  let plain = "";
  const flush = () => {
    if (plain) out.push({ type: "text", text: plain });
    plain = "";
  };
  let i = 0;
  while (i < text.length) {
    const rest = text.slice(i);
    if (rest[0] === "\\" && rest.length > 1 && /[\\`*_~[\]()#>|-]/.test(rest[1])) {
      plain += rest[1];
      i += 2;
      continue;
    }
    const link = LINK.exec(rest);
    if (link) {
      flush();
      const inner = parseInline(link[1]);
      out.push(...(SAFE_LINK.test(link[2]) ? withMark(inner, { type: "link", attrs: { href: link[2] } }) : inner));
      i += link[0].length;
      continue;
    }
    const span = INLINE.map(({ pattern, mark }) => ({ found: pattern.exec(rest), mark })).find((s) => s.found);
    if (span?.found) {
      flush();
      const inner = span.mark === "code" ? [{ type: "text", text: span.found[1] }] : parseInline(span.found[1]);
      out.push(...withMark(inner, { type: span.mark }));
      i += span.found[0].length;
      continue;
    }
    plain += rest[0];
    i += 1;
  }
  flush();
  return out;
}

const paragraph = (text: string): MdNode => {
  const content = parseInline(text.trim());
  return content.length ? { type: "paragraph", content } : { type: "paragraph" };
};

const splitRow = (line: string) =>
  line.trim().replace(/^\|/, "").replace(/\|$/, "").split(/(?<!\\)\|/).map((cell) => cell.trim().replace(/\\\|/g, "|"));

const indentOf = (line: string) => /^ */.exec(line)![0].length;

/** The lines of a list starting at `start`; items and their indented continuations. */
function readList(lines: readonly string[], start: number, ordered: boolean): { node: MdNode; next: number } {
  const marker = ordered ? ORDERED : BULLET;
  const base = indentOf(lines[start]);
  const items: MdNode[] = [];
  let i = start;
  while (i < lines.length) {
    const head = marker.exec(lines[i]);
    if (!head || indentOf(lines[i]) !== base) break;
    const body = [ordered ? head[3] : head[2]];
    i += 1;
    while (i < lines.length && lines[i].trim() !== "" && indentOf(lines[i]) > base) {
      body.push(lines[i].slice(Math.min(indentOf(lines[i]), base + 4)));
      i += 1;
    }
    items.push({ type: "listItem", content: readBlocks(body) });
    if (i < lines.length && lines[i].trim() === "" && marker.exec(lines[i + 1] ?? "") && indentOf(lines[i + 1]) === base) i += 1;
  }
  const first = ordered ? Number(ORDERED.exec(lines[start])![2]) : 1;
  const node: MdNode = ordered ? { type: "orderedList", ...(first !== 1 && { attrs: { start: first } }), content: items } : { type: "bulletList", content: items };
  return { node, next: i };
}

function readBlocks(lines: readonly string[]): MdNode[] {
  const blocks: MdNode[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (line.trim() === "") {
      i += 1;
    } else if (FENCE.test(line)) {
      const fence = FENCE.exec(line)![1];
      const code: string[] = [];
      i += 1;
      while (i < lines.length && !lines[i].trimStart().startsWith(fence)) code.push(lines[i++]);
      i += 1;
      blocks.push({ type: "codeBlock", ...(code.length && { content: [{ type: "text", text: code.join("\n") }] }) });
    } else if (HEADING.test(line)) {
      const [, hashes, text] = HEADING.exec(line)!;
      blocks.push({ type: "heading", attrs: { level: hashes.length }, content: parseInline(text) });
      i += 1;
    } else if (RULE.test(line)) {
      blocks.push({ type: "horizontalRule" });
      i += 1;
    } else if (QUOTE.test(line)) {
      const quoted: string[] = [];
      while (i < lines.length && QUOTE.test(lines[i])) quoted.push(lines[i++].replace(QUOTE, ""));
      blocks.push({ type: "blockquote", content: readBlocks(quoted) });
    } else if (BULLET.test(line) || ORDERED.test(line)) {
      const { node, next } = readList(lines, i, !BULLET.test(line));
      blocks.push(node);
      i = next;
    } else if (line.includes("|") && TABLE_RULE.test(lines[i + 1] ?? "") && lines[i + 1].includes("-")) {
      const rows: MdNode[] = [];
      const cell = (type: string, text: string): MdNode => ({ type, content: [paragraph(text)] });
      rows.push({ type: "tableRow", content: splitRow(line).map((c) => cell("tableHeader", c)) });
      i += 2;
      while (i < lines.length && lines[i].includes("|") && lines[i].trim() !== "") rows.push({ type: "tableRow", content: splitRow(lines[i++]).map((c) => cell("tableCell", c)) });
      blocks.push({ type: "table", content: rows });
    } else {
      const text: string[] = [];
      while (i < lines.length && lines[i].trim() !== "" && !FENCE.test(lines[i]) && !HEADING.test(lines[i]) && !QUOTE.test(lines[i]) && !BULLET.test(lines[i]) && !ORDERED.test(lines[i]) && !(text.length > 0 && RULE.test(lines[i]))) {
        text.push(lines[i++].trim());
      }
      blocks.push(paragraph(text.join(" ")));
    }
  }
  return blocks;
}

export function markdownToDoc(markdown: string): MdNode {
  return { type: "doc", content: readBlocks(markdown.replace(/\r\n?/g, "\n").split("\n")) };
}
