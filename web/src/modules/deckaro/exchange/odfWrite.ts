// Writing OpenDocument XML: escaped text, ODF white space, lengths in centimetres, and the
// automatic styles shared between every element that asks for the same one.
import { FONT_FAMILIES } from "../model/themes";

// eslint-disable-next-line no-control-regex
const UNWANTED = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g;

/** Text for XML content or attribute values: escaped, without characters XML cannot hold. */
export const esc = (text: string) => text.replace(UNWANTED, "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const spaces = (n: number) => (n > 1 ? `<text:s text:c="${n}"/>` : "<text:s/>");

/** Text content with tabs, line feeds and runs of spaces written as ODF elements. */
export function odfText(text: string): string {
  let out = "";
  const clean = text.replace(UNWANTED, "").replace(/\r/g, "");
  const re = / {2,}|^ +|\t|\n/g;
  let at = 0;
  for (let m = re.exec(clean); m; m = re.exec(clean)) {
    out += esc(clean.slice(at, m.index));
    const token = m[0];
    if (token === "\t") out += "<text:tab/>";
    else if (token === "\n") out += "<text:line-break/>";
    else if (m.index === 0) out += spaces(token.length);
    else out += ` ${spaces(token.length - 1)}`;
    at = m.index + token.length;
  }
  return out + esc(clean.slice(at));
}

/** A pixel length in centimetres, three decimals. */
export const cm = (px: number) => `${Math.round(((px * 2.54) / 96) * 1000) / 1000}cm`;

export const DEFAULT_FONT = "Liberation Sans";
const FONT_NAME = /^[\p{L}\p{N} ._-]{1,60}$/u;

/** The font name written for a deck font value. */
export function odfFontName(value: string | undefined): string {
  if (!value) return DEFAULT_FONT;
  const name = FONT_FAMILIES.find((f) => f.value === value)?.label ?? value.split(",")[0].trim().replace(/^["']|["']$/g, "");
  return FONT_NAME.test(name) ? name : DEFAULT_FONT;
}

export function fontFaceDecls(fonts: Iterable<string>): string {
  const faces = [...new Set([DEFAULT_FONT, ...fonts])].map((f) => `<style:font-face style:name="${esc(f)}" svg:font-family="${esc(/\s/.test(f) ? `'${f}'` : f)}"/>`);
  return `<office:font-face-decls>${faces.join("")}</office:font-face-decls>`;
}

export type StylePrefix = "dp" | "gr" | "P" | "T" | "co" | "ro" | "ce" | "tc";

/** Automatic styles named on first use and shared by identical definitions. */
export class AutomaticStyles {
  private readonly byKey = new Map<string, string>();
  private readonly written: string[] = [];
  readonly fonts = new Set<string>();

  use(prefix: StylePrefix, family: string, properties: string, extra = ""): string {
    const key = `${family}|${extra}|${properties}`;
    let name = this.byKey.get(key);
    if (!name) {
      name = `${prefix}${this.byKey.size + 1}`;
      this.byKey.set(key, name);
      this.written.push(`<style:style style:name="${name}" style:family="${family}"${extra ? ` ${extra}` : ""}>${properties}</style:style>`);
    }
    return name;
  }

  font(value: string | undefined): string {
    const name = odfFontName(value);
    this.fonts.add(name);
    return name;
  }

  xml = () => this.written.join("");
}

export const attrs = (values: Record<string, string | number | undefined | false>) =>
  Object.entries(values)
    .filter(([, v]) => v !== undefined && v !== false)
    .map(([k, v]) => ` ${k}="${esc(String(v))}"`)
    .join("");
