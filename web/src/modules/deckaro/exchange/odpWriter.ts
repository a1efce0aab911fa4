// The open deck as an OpenDocument presentation (ODF 1.3): content, styles, meta, manifest
// and pictures, then the font step, zipped with the media type entry first and uncompressed.
import { resolveColor, slideElements } from "../model/drawing";
import type { ChartElement, DeckDocument } from "../model/types";
import { embedFonts } from "../fonts";
import { attrs, AutomaticStyles, cm, DEFAULT_FONT, esc, fontFaceDecls, odfText } from "./odfWrite";
import { elementXml, type Picture, type WriteContext } from "./odpElementsWrite";
import { listStylesXml, paragraphStyle } from "./odpRichText";
import { loadJsZip } from "./zipRead";

import { ODP_TYPE } from "./mediaTypes";

const NAMESPACES = [
  ["office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"], ["style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"],
  ["text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"], ["table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"],
  ["draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"], ["presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"],
  ["fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"], ["xlink", "http://www.w3.org/1999/xlink"],
  ["dc", "http://purl.org/dc/elements/1.1/"], ["meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"],
  ["svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"],
].map(([p, u]) => ` xmlns:${p}="${u}"`).join("");

const DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

export interface OdpOptions {
  readonly title: string;
  readonly chartSvg?: (chart: ChartElement) => string | undefined;
}

export interface OdpParts {
  readonly content: string;
  readonly styles: string;
  readonly meta: string;
  readonly manifest: string;
  readonly pictures: readonly Picture[];
}

function notesXml(styles: AutomaticStyles, notes: string): string {
  if (notes.trim() === "") return "";
  const look = { font: styles.font(undefined), sizePt: 12, bold: false, color: "#000000", align: "left" };
  const style = paragraphStyle(styles, look, "left");
  const paragraphs = notes.split("\n").map((line) => `<text:p text:style-name="${style}">${odfText(line)}</text:p>`).join("");
  return `<presentation:notes><draw:frame presentation:class="notes"${attrs({ "svg:x": "2cm", "svg:y": "14cm", "svg:width": "17cm", "svg:height": "11cm" })}><draw:text-box>${paragraphs}</draw:text-box></draw:frame></presentation:notes>`;
}

function pagesXml(deck: DeckDocument, ctx: WriteContext): string {
  const pages = deck.slides.map((slide, i) => {
    const background = resolveColor(deck.theme, slide.background) ?? deck.theme.colors.background;
    // Office suites read a page's visibility from its style, so a skipped slide says it there too.
    const pageStyle = ctx.styles.use("dp", "drawing-page", `<style:drawing-page-properties${attrs({ "presentation:background-visible": "true", "presentation:background-objects-visible": "true", "draw:fill": "solid", "draw:fill-color": background, "presentation:visibility": slide.skipped ? "hidden" : undefined })}/>`);
    const elements = slideElements(deck, slide, { forPrint: true });
    const body = elements.map((e) => elementXml(ctx, slide, e, elements)).join("");
    return `<draw:page${attrs({ "draw:name": `Diapositive ${i + 1}`, "draw:style-name": pageStyle, "draw:master-page-name": "Default", "presentation:visibility": slide.skipped ? "hidden" : undefined })}>${body}${notesXml(ctx.styles, slide.notes)}</draw:page>`;
  });
  return pages.length ? pages.join("") : `<draw:page draw:name="Diapositive 1" draw:master-page-name="Default"/>`;
}

function stylesXml(deck: DeckDocument, fonts: Iterable<string>): string {
  const { w, h } = deck.size;
  const common =
    `<draw:marker draw:name="Fleche" svg:viewBox="0 0 20 30" svg:d="M10 0 L0 30 H20 Z"/>` +
    `<draw:stroke-dash draw:name="Tirets" draw:style="rect" draw:dots1="1" draw:dots1-length="400%" draw:distance="300%"/>` +
    `<draw:stroke-dash draw:name="Points" draw:style="round" draw:dots1="1" draw:dots1-length="100%" draw:distance="200%"/>` +
    `<style:default-style style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"/>` +
    `<style:text-properties style:font-name="${DEFAULT_FONT}" fo:font-size="18pt" fo:language="fr" fo:country="FR"/></style:default-style>`;
  const automatic =
    `<style:page-layout style:name="PM1"><style:page-layout-properties${attrs({ "fo:margin-top": "0cm", "fo:margin-bottom": "0cm", "fo:margin-left": "0cm", "fo:margin-right": "0cm", "fo:page-width": cm(w), "fo:page-height": cm(h), "style:print-orientation": w >= h ? "landscape" : "portrait" })}/></style:page-layout>` +
    `<style:style style:name="dpm" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="${deck.theme.colors.background}"/></style:style>`;
  return `${DECLARATION}<office:document-styles${NAMESPACES} office:version="1.3">${fontFaceDecls(fonts)}<office:styles>${common}</office:styles><office:automatic-styles>${automatic}</office:automatic-styles><office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1" draw:style-name="dpm"/></office:master-styles></office:document-styles>`;
}

export function buildOdpParts(deck: DeckDocument, options: OdpOptions): OdpParts {
  const styles = new AutomaticStyles();
  const ctx: WriteContext = { deck, styles, pictures: [], chartSvg: options.chartSvg };
  const pages = pagesXml(deck, ctx);
  const content = `${DECLARATION}<office:document-content${NAMESPACES} office:version="1.3">${fontFaceDecls(styles.fonts)}<office:automatic-styles>${styles.xml()}${listStylesXml()}</office:automatic-styles><office:body><office:presentation>${pages}</office:presentation></office:body></office:document-content>`;
  const meta = `${DECLARATION}<office:document-meta${NAMESPACES} office:version="1.3"><office:meta><meta:generator>VARELIX Desktop</meta:generator><dc:title>${esc(options.title)}</dc:title></office:meta></office:document-meta>`;
  const entry = (path: string, type: string, version = "") => `<manifest:file-entry manifest:full-path="${esc(path)}"${version} manifest:media-type="${type}"/>`;
  const manifest =
    `${DECLARATION}<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">` +
    entry("/", ODP_TYPE, ' manifest:version="1.3"') + entry("content.xml", "text/xml") + entry("styles.xml", "text/xml") + entry("meta.xml", "text/xml") +
    ctx.pictures.map((p) => entry(p.path, p.mediaType)).join("") + `</manifest:manifest>`;
  return { content, styles: stylesXml(deck, styles.fonts), meta, manifest, pictures: ctx.pictures };
}

export async function deckToOdp(deck: DeckDocument, options: OdpOptions): Promise<Uint8Array> {
  const parts = buildOdpParts(deck, options);
  const JSZip = await loadJsZip();
  const zip = new JSZip();
  zip.file("mimetype", ODP_TYPE, { compression: "STORE" });
  zip.file("content.xml", parts.content);
  zip.file("styles.xml", parts.styles);
  zip.file("meta.xml", parts.meta);
  zip.file("META-INF/manifest.xml", parts.manifest);
  for (const p of parts.pictures) zip.file(p.path, p.bytes);
  const bytes = await zip.generateAsync({ type: "uint8array", compression: "DEFLATE", mimeType: ODP_TYPE });
  return embedFonts(bytes, "odp");
}
