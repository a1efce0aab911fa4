// An OpenDocument presentation to a new deck: the program's own reading of content.xml and
// styles.xml, with byte budgets on every entry.
import type JSZip from "jszip";
import { newId } from "../model/ids";
import { newDeck } from "../model/layouts";
import { normalizeDeck } from "../model/normalize";
import { BUILT_IN_THEMES } from "../model/themes";
import type { DeckSize, Slide, SlideElement } from "../model/types";
import { emptyReport, MAX_IMPORT_BYTES, NO_SLIDE, TOO_LARGE, type ImportReport } from "./importReport";
import { lengthPx, odfColor, OdfStyleRegistry } from "./odfStyles";
import { notesText, OdpPageReader } from "./odpElements";
import { OdpTextReader } from "./odpText";
import { ImageBudget, loadJsZip, MIB, readEntryText, ZipLimitError } from "./zipRead";
import { attr, child, childElements, descendant, descendants, isElement, parseXml, path } from "./xml";
import type { DeckDocument } from "../model/types";

export const MAX_ODP_BYTES = MAX_IMPORT_BYTES;
export const MAX_ODP_XML_BYTES = 80 * MIB;
export const MAX_ODP_SLIDES = 500;
export const MAX_ODP_IMAGE_BYTES = 12 * MIB;
export const MAX_ODP_IMAGES_TOTAL = 80 * MIB;
const NOT_ODP = "Ce fichier n'est pas une présentation OpenDocument lisible.";
const XML_TOO_LARGE = "Présentation trop volumineuse — import impossible.";

async function readXml(zip: JSZip, name: string): Promise<Document | null> {
  let text: string | null;
  try {
    text = await readEntryText(zip, name, MAX_ODP_XML_BYTES);
  } catch (error) {
    if (error instanceof ZipLimitError) throw new Error(XML_TOO_LARGE);
    return null;
  }
  return text === null ? null : parseXml(text);
}

function pageSize(firstPage: Element | undefined, styles: Document | null): DeckSize {
  const root = styles?.documentElement;
  const masters = descendants(root, "style:master-page");
  const wanted = attr(firstPage, "draw:master-page-name");
  const master = masters.find((m) => attr(m, "style:name") === wanted) ?? masters[0];
  const layoutName = attr(master, "style:page-layout-name");
  const layout = descendants(root, "style:page-layout").find((l) => attr(l, "style:name") === layoutName) ?? root;
  const props = descendant(layout, "style:page-layout-properties");
  const w = lengthPx(attr(props, "fo:page-width")), h = lengthPx(attr(props, "fo:page-height"));
  const fits = (v: number | undefined): v is number => v !== undefined && v >= 100 && v <= 10_000;
  return fits(w) && fits(h) ? { w: Math.round(w), h: Math.round(h) } : { w: 1280, h: 720 };
}

export async function odpToDeck(bytes: Uint8Array): Promise<{ deck: DeckDocument; report: ImportReport }> {
  if (bytes.length > MAX_ODP_BYTES) throw new Error(TOO_LARGE);
  const JSZip = await loadJsZip();
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(bytes);
  } catch {
    throw new Error(NOT_ODP);
  }
  const content = await readXml(zip, "content.xml");
  const presentation = path(content?.documentElement, "office:body", "office:presentation");
  if (!content || !presentation) throw new Error(NOT_ODP);
  const stylesPart = await readXml(zip, "styles.xml");
  const styles = new OdfStyleRegistry();
  styles.add(content);
  styles.add(stylesPart);
  const pages = childElements(presentation).filter((p) => isElement(p, "draw:page")).slice(0, MAX_ODP_SLIDES);
  const size = pageSize(pages[0], stylesPart);
  const base = newDeck(BUILT_IN_THEMES[0], size);
  const report = emptyReport();
  const ctx = {
    zip, styles, text: new OdpTextReader(styles), size, layerId: base.layers.find((l) => !l.shared)!.id, report,
    images: new ImageBudget(MAX_ODP_IMAGE_BYTES, MAX_ODP_IMAGES_TOTAL), textUsed: 0,
  };
  const reader = new OdpPageReader(ctx);
  const slides: Slide[] = [];
  for (const page of pages) {
    const elements: SlideElement[] = [];
    await reader.walk(page, elements);
    const pageProps = styles.resolve("drawing-page", attr(page, "draw:style-name"), "drawingPage");
    const background = pageProps.get("fill") === "solid" ? odfColor(pageProps.get("fill-color")) : undefined;
    const hidden = attr(page, "presentation:visibility") === "hidden" || pageProps.get("visibility") === "hidden";
    slides.push({ id: newId("s"), layout: "blank", elements, notes: notesText(child(page, "presentation:notes")), ...(background && { background }), ...(hidden && { skipped: true }) });
  }
  if (slides.length === 0) throw new Error(NO_SLIDE);
  report.slides = slides.length;
  return { deck: normalizeDeck({ ...base, slides }), report };
}
