// The deck's rich text as OpenDocument paragraphs, spans, links and lists.
import type { RichTextNode } from "../model/types";
import { attrs, esc, odfText, type AutomaticStyles } from "./odfWrite";

export interface TextLook {
  readonly font: string;
  readonly sizePt: number;
  readonly bold: boolean;
  readonly color: string;
  readonly align: string;
}

const ALIGN: Readonly<Record<string, string>> = { left: "start", center: "center", right: "end", justify: "justify" };
const LINK = /^(https?:|mailto:)/i;
const MAX_LIST_DEPTH = 6;

function spanStyle(styles: AutomaticStyles, node: RichTextNode): string | undefined {
  const props: Record<string, string | undefined> = {};
  for (const mark of node.marks ?? []) {
    const a = (mark.attrs ?? {}) as Record<string, unknown>;
    if (mark.type === "bold") props["fo:font-weight"] = "bold";
    else if (mark.type === "italic") props["fo:font-style"] = "italic";
    else if (mark.type === "underline") Object.assign(props, { "style:text-underline-style": "solid", "style:text-underline-width": "auto", "style:text-underline-color": "font-color" });
    else if (mark.type === "strike") props["style:text-line-through-style"] = "solid";
    else if (mark.type === "textStyle") {
      if (typeof a.color === "string" && /^#[0-9a-fA-F]{6}$/.test(a.color)) props["fo:color"] = a.color.toLowerCase();
      const size = typeof a.fontSize === "string" ? parseFloat(a.fontSize) : NaN;
      if (size > 0 && size <= 1000) props["fo:font-size"] = `${size}pt`;
      if (typeof a.fontFamily === "string") props["style:font-name"] = styles.font(a.fontFamily);
    }
  }
  if (Object.keys(props).length === 0) return undefined;
  return styles.use("T", "text", `<style:text-properties${attrs(props)}/>`);
}

function inline(styles: AutomaticStyles, nodes: readonly RichTextNode[]): string {
  let out = "";
  for (const node of nodes) {
    if (node.type === "hardBreak") out += "<text:line-break/>";
    if (node.type !== "text" || !node.text) continue;
    const style = spanStyle(styles, node);
    let run = style ? `<text:span text:style-name="${style}">${odfText(node.text)}</text:span>` : odfText(node.text);
    const href = node.marks?.find((m) => m.type === "link")?.attrs?.href;
    if (typeof href === "string" && LINK.test(href)) run = `<text:a xlink:type="simple" xlink:href="${esc(href)}">${run}</text:a>`;
    out += run;
  }
  return out;
}

export function paragraphStyle(styles: AutomaticStyles, look: TextLook, align: string): string {
  const paragraph = `<style:paragraph-properties${attrs({ "fo:text-align": ALIGN[align] ?? "start", "fo:margin-top": "0cm", "fo:margin-bottom": "0cm" })}/>`;
  const text = `<style:text-properties${attrs({ "style:font-name": look.font, "fo:font-size": `${look.sizePt}pt`, "fo:font-weight": look.bold ? "bold" : "normal", "fo:color": look.color })}/>`;
  return styles.use("P", "paragraph", paragraph + text);
}

function blocks(styles: AutomaticStyles, look: TextLook, nodes: readonly RichTextNode[], depth: number): string {
  let out = "";
  for (const node of nodes) {
    if (node.type === "paragraph") {
      const style = paragraphStyle(styles, look, (node.attrs?.textAlign as string | undefined) ?? look.align);
      out += `<text:p text:style-name="${style}">${inline(styles, node.content ?? [])}</text:p>`;
    } else if ((node.type === "bulletList" || node.type === "orderedList") && depth < MAX_LIST_DEPTH) {
      const items = (node.content ?? []).map((item) => {
        const inner = blocks(styles, look, item.content ?? [], depth + 1);
        return `<text:list-item>${inner || "<text:p/>"}</text:list-item>`;
      });
      out += `<text:list text:style-name="${node.type === "orderedList" ? "L_number" : "L_bullet"}">${items.join("")}</text:list>`;
    }
  }
  return out;
}

export const richTextXml = (styles: AutomaticStyles, look: TextLook, doc: RichTextNode | undefined) => blocks(styles, look, doc?.content ?? [], 0);

export function listStylesXml(): string {
  const level = (k: number, numbered: boolean) => {
    const props = `<style:list-level-properties text:space-before="${Math.round((0.6 * k - 0.6) * 1000) / 1000}cm" text:min-label-width="0.6cm"/>`;
    return numbered
      ? `<text:list-level-style-number text:level="${k}" style:num-format="1" style:num-suffix=".">${props}</text:list-level-style-number>`
      : `<text:list-level-style-bullet text:level="${k}" text:bullet-char="•" text:bullet-relative-size="100%">${props}</text:list-level-style-bullet>`;
  };
  const levels = (numbered: boolean) => [1, 2, 3, 4, 5, 6].map((k) => level(k, numbered)).join("");
  return `<text:list-style style:name="L_bullet">${levels(false)}</text:list-style><text:list-style style:name="L_number">${levels(true)}</text:list-style>`;
}
