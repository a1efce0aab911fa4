// Document nodes as HTML for the standalone page and as XHTML for the EPUB chapters: the same
// structure, with the XML flavour closing empty elements, escaping apostrophes and leaving
// images out.
import type { DocumentNode, TextRun } from "./documentNodes";

export const escapeHtml = (text: string) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
export const escapeXml = (text: string) => escapeHtml(text).replace(/'/g, "&apos;");

const SAFE_LINK = /^(https?:|mailto:)/i;

export type Flavour = "html" | "xhtml";

interface Writer {
  readonly escape: (text: string) => string;
  readonly br: string;
  readonly xml: boolean;
}

const writers: Record<Flavour, Writer> = {
  html: { escape: escapeHtml, br: "<br>", xml: false },
  xhtml: { escape: escapeXml, br: "<br/>", xml: true },
};

function runMarkup(run: TextRun, w: Writer): string {
  let out = run.text.split("\n").map(w.escape).join(w.br);
  if (run.code) out = `<code>${out}</code>`;
  if (run.strike) out = `<s>${out}</s>`;
  if (run.italic) out = `<em>${out}</em>`;
  if (run.bold) out = `<strong>${out}</strong>`;
  const href = run.link?.trim();
  if (href && SAFE_LINK.test(href)) out = `<a href="${w.escape(href)}">${out}</a>`;
  return out;
}

export const runsMarkup = (runs: readonly TextRun[], flavour: Flavour) => runs.map((r) => runMarkup(r, writers[flavour])).join("");

function nodeMarkup(node: DocumentNode, w: Writer, flavour: Flavour): string {
  const runs = (r: readonly TextRun[]) => runsMarkup(r, flavour);
  switch (node.kind) {
    case "heading":
      return `<h${node.level}>${runs(node.runs)}</h${node.level}>`;
    case "paragraph":
      return `<p>${runs(node.runs)}</p>`;
    case "list": {
      const tag = node.ordered ? "ol" : "ul";
      return `<${tag}>${node.items.map((item) => `<li>${nodesMarkup(item, flavour)}</li>`).join("")}</${tag}>`;
    }
    case "image":
      return w.xml ? "" : `<img src="${w.escape(node.src)}" alt="${w.escape(node.alt ?? "")}">`;
    case "quote":
      return w.xml ? `<blockquote><p>${runs(node.runs)}</p></blockquote>` : `<blockquote>${runs(node.runs)}</blockquote>`;
    case "code": {
      const language = node.language ? ` class="language-${w.escape(node.language)}"` : "";
      return `<pre><code${language}>${w.escape(node.text)}</code></pre>`;
    }
    case "table": {
      const [header, ...body] = node.rows;
      if (!header) return "";
      const row = (cells: readonly (readonly TextRun[])[], tag: "th" | "td") => `<tr>${cells.map((c) => `<${tag}>${runs(c)}</${tag}>`).join("")}</tr>`;
      const tbody = body.length > 0 ? `<tbody>${body.map((r) => row(r, "td")).join("")}</tbody>` : "";
      return `<table><thead>${row(header, "th")}</thead>${tbody}</table>`;
    }
    case "hr":
      return w.xml ? "<hr/>" : "<hr>";
    case "pageBreak":
      return w.xml ? `<hr class="page-break"/>` : `<hr class="page-break">`;
  }
}

export const nodesMarkup = (nodes: readonly DocumentNode[], flavour: Flavour) => nodes.map((node) => nodeMarkup(node, writers[flavour], flavour)).join("\n");
