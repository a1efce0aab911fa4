// The printed document, laid out in pages by the page itself: WebKit draws no page-margin
// boxes, so each A4 sheet is a box of its own holding the header, the text that fits, the
// footnotes called on it and the footer with the page number. The sheets sit in the window's
// own document, out of sight on screen; for print, they alone are shown, one sheet a page.
// Text moves to the next sheet block by block; tables, lists and quotes are split between
// their rows, items or paragraphs (a table's header rows repeat), paragraphs between lines,
// page breaks start a sheet.
import { DOMSerializer, type Node as ProseNode } from "prosemirror-model";
import { documentSchema } from "../editor/schema";
import type { PageProperties } from "./pageProperties";

export const PRINT_ROOT_ID = "scriva-print";

const CSS = `
@media screen { #${PRINT_ROOT_ID} { position: fixed; left: -30000px; top: 0; visibility: hidden; pointer-events: none; } }
@media print {
  @page { size: A4; margin: 0; }
  html, body, body > * { height: auto !important; min-height: 0 !important; overflow: visible !important; background: #fff !important; }
  body { margin: 0 !important; }
  body > *:not(#${PRINT_ROOT_ID}) { display: none !important; }
  #${PRINT_ROOT_ID} { position: static; visibility: visible; }
}
#${PRINT_ROOT_ID} .sheet { width: 209mm; height: 290mm; box-sizing: border-box; padding: 12mm 20mm 10mm; display: flex; flex-direction: column; overflow: hidden; break-after: page; page-break-after: always; background: #fff; color: #000; font: 11pt/1.45 serif; }
#${PRINT_ROOT_ID} .sheet:last-child { break-after: auto; page-break-after: auto; }
#${PRINT_ROOT_ID} .run { flex: none; font: 9pt/1.3 sans-serif; color: #444; text-align: center; }
#${PRINT_ROOT_ID} .run.top { margin-bottom: 6mm; }
#${PRINT_ROOT_ID} .run.bottom { margin-top: 4mm; }
#${PRINT_ROOT_ID} .area { flex: 1 1 0; min-height: 0; overflow: hidden; display: flex; flex-direction: column; }
@media screen { #${PRINT_ROOT_ID} .area { padding-bottom: 4mm; } }
#${PRINT_ROOT_ID} .text { flex: none; }
#${PRINT_ROOT_ID} .notes { flex: none; margin-top: auto; padding-top: 2mm; border-top: 0.5pt solid #888; font-size: 9pt; }
#${PRINT_ROOT_ID} .notes:empty { display: none; }
#${PRINT_ROOT_ID} .notes p { margin: 0 0 1mm; }
#${PRINT_ROOT_ID} h1 { font-size: 20pt; margin: 0 0 4mm; } #${PRINT_ROOT_ID} h2 { font-size: 15pt; margin: 3mm 0 2mm; } #${PRINT_ROOT_ID} h3 { font-size: 13pt; margin: 3mm 0 2mm; }
#${PRINT_ROOT_ID} p { margin: 0 0 2mm; } #${PRINT_ROOT_ID} ul, #${PRINT_ROOT_ID} ol { margin: 0 0 2mm; padding-left: 7mm; }
#${PRINT_ROOT_ID} ul { list-style: disc; } #${PRINT_ROOT_ID} ol { list-style: decimal; }
#${PRINT_ROOT_ID} blockquote { margin: 0 0 2mm 10mm; font-style: italic; }
#${PRINT_ROOT_ID} img { max-width: 100%; }
#${PRINT_ROOT_ID} table { border-collapse: collapse; width: 100%; margin: 0 0 3mm; table-layout: fixed; }
#${PRINT_ROOT_ID} td, #${PRINT_ROOT_ID} th { border: 0.5pt solid #000; padding: 1mm 1.5mm; vertical-align: top; text-align: left; }
#${PRINT_ROOT_ID} td p, #${PRINT_ROOT_ID} th p { margin: 0; }
#${PRINT_ROOT_ID} sup.call { font-size: 7pt; }
#${PRINT_ROOT_ID} a { color: inherit; }`;

interface Sheet {
  readonly element: HTMLElement;
  readonly area: HTMLElement;
  readonly text: HTMLElement;
  readonly notes: HTMLElement;
}

/** The page's text after a change, or true when it no longer fits its sheet. */
const overflows = (sheet: Sheet) => sheet.area.scrollHeight > sheet.area.clientHeight + 1;

class Layout {
  readonly sheets: Sheet[] = [];
  /** The note each call prints, by its number: a paragraph cut in two keeps its calls by number. */
  private readonly notes = new Map<string, HTMLElement>();

  constructor(
    private readonly root: HTMLElement,
    private readonly page: PageProperties,
  ) {}

  /** Numbers the footnote calls in document order and makes the note each prints at the foot of its page. */
  takeNotes(flow: HTMLElement): void {
    let n = 0;
    for (const call of Array.from(flow.querySelectorAll("sup[data-footnote]"))) {
      n++;
      const note = this.root.ownerDocument.createElement("p");
      note.innerHTML = `<sup>${n}</sup> ${call.innerHTML}`;
      call.className = "call";
      call.textContent = String(n);
      call.setAttribute("data-note", String(n));
      this.notes.set(String(n), note);
    }
  }

  newSheet(): Sheet {
    const doc = this.root.ownerDocument;
    const element = doc.createElement("section");
    element.className = "sheet";
    if (this.page.header) {
      const top = doc.createElement("div");
      top.className = "run top";
      top.textContent = this.page.header;
      element.appendChild(top);
    }
    const area = doc.createElement("div");
    area.className = "area";
    const text = doc.createElement("div");
    text.className = "text";
    const notes = doc.createElement("div");
    notes.className = "notes";
    area.append(text, notes);
    element.appendChild(area);
    if (this.page.footer || this.page.pageNumbers) {
      const bottom = doc.createElement("div");
      bottom.className = "run bottom";
      element.appendChild(bottom);
    }
    this.root.appendChild(element);
    const sheet = { element, area, text, notes };
    this.sheets.push(sheet);
    return sheet;
  }

  private notesOf(el: Element): HTMLElement[] {
    const calls = el.matches("sup.call") ? [el] : Array.from(el.querySelectorAll("sup.call"));
    return calls.map((c) => this.notes.get(c.getAttribute("data-note") ?? "")).filter((n): n is HTMLElement => n !== undefined);
  }

  /** Puts `el` into `holder` on the sheet with its notes; takes them back out and answers false when they do not fit. */
  place(sheet: Sheet, holder: Element, el: Element): boolean {
    holder.appendChild(el);
    const notes = this.notesOf(el);
    sheet.notes.append(...notes);
    if (!overflows(sheet)) return true;
    el.remove();
    for (const note of notes) note.remove();
    return false;
  }

  /** Puts what fits of a table, list or quote on the sheet; answers the rest, or null when not even its first part fits. */
  split(sheet: Sheet, el: HTMLElement): HTMLElement | null {
    const table = el.tagName === "TABLE";
    const body = table ? (el.querySelector(":scope > tbody") ?? el) : el;
    const parts = Array.from(body.children);
    if (!["TABLE", "UL", "OL", "BLOCKQUOTE"].includes(el.tagName) || parts.length < 2) return null;
    // A table's header rows: those of header cells only, from its top.
    const leading: Element[] = [];
    for (const row of table ? parts : []) {
      if (row.childElementCount === 0 || !Array.from(row.children).every((c) => c.tagName === "TH")) break;
      leading.push(row);
    }
    const shell = () => {
      const copy = el.cloneNode(false) as HTMLElement;
      const inner = table ? copy.appendChild(body.cloneNode(false)) : copy;
      return { copy, inner: inner as HTMLElement };
    };
    const head = shell();
    sheet.text.appendChild(head.copy);
    let placed = 0;
    for (const part of parts) {
      if (!this.place(sheet, head.inner, part)) break;
      placed++;
    }
    if (placed <= leading.length) {
      // Nothing past the header rows fits: the whole goes to the next sheet.
      for (const part of Array.from(head.inner.children)) body.appendChild(part);
      head.copy.remove();
      return null;
    }
    const rest = shell();
    if (table) for (const row of leading) rest.inner.appendChild(row.cloneNode(true));
    if (el.tagName === "OL") rest.copy.setAttribute("start", String(Number(el.getAttribute("start") ?? 1) + placed));
    for (const part of parts.slice(placed)) rest.inner.appendChild(part);
    return rest.copy;
  }

  /**
   * Puts the first lines of a paragraph that do not all fit on the sheet, cut after the last
   * word that fits; answers the rest, or null when not even a word fits.
   */
  splitText(sheet: Sheet, el: HTMLElement): HTMLElement | null {
    if (el.tagName !== "P" && el.tagName !== "PRE") return null;
    // A paragraph that fits but for its notes moves whole: a cut would split one of its lines.
    sheet.text.appendChild(el);
    const tooTall = overflows(sheet);
    el.remove();
    if (!tooTall) return null;
    const text = el.textContent ?? "";
    let fits = 0;
    for (let low = 1, high = text.length - 1; low <= high; ) {
      const mid = (low + high) >> 1;
      const [head] = cutAt(el, mid);
      if (this.place(sheet, sheet.text, head)) {
        head.remove();
        for (const note of this.notesOf(head)) note.remove();
        fits = mid;
        low = mid + 1;
      } else high = mid - 1;
    }
    const word = text.slice(0, fits).search(/\s\S*$/);
    const at = word > 0 ? word + 1 : fits;
    if (at <= 0) return null;
    const [head, rest] = cutAt(el, at);
    if (!this.place(sheet, sheet.text, head)) return null;
    return rest;
  }

  flow(blocks: HTMLElement[]): void {
    let sheet = this.newSheet();
    const empty = (s: Sheet) => s.text.childElementCount === 0;
    for (let el = blocks.shift(); el; el = blocks.shift()) {
      if (el.hasAttribute("data-page-break")) {
        sheet = this.newSheet();
        continue;
      }
      if (this.place(sheet, sheet.text, el)) continue;
      const rest = this.split(sheet, el) ?? this.splitText(sheet, el);
      if (rest) {
        blocks.unshift(rest);
        sheet = this.newSheet();
        continue;
      }
      if (!empty(sheet)) {
        blocks.unshift(el);
        sheet = this.newSheet();
        continue;
      }
      // Taller than a whole sheet and not to be split (a heading, a picture, a table row): it keeps a sheet of its own.
      sheet.text.appendChild(el);
      sheet.notes.append(...this.notesOf(el));
      sheet = this.newSheet();
    }
    if (this.sheets.length > 1 && empty(sheet)) {
      sheet.element.remove();
      this.sheets.pop();
    }
    this.sheets.forEach((s, i) => {
      const bottom = s.element.querySelector(".run.bottom");
      if (bottom) bottom.textContent = [this.page.footer, this.page.pageNumbers ? String(i + 1) : ""].filter(Boolean).join(" — ");
    });
  }
}

/** The block cut after `count` characters of its text, both halves keeping the markup they hold. */
function cutAt(el: HTMLElement, count: number): [HTMLElement, HTMLElement] {
  const doc = el.ownerDocument;
  const walker = doc.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  const range = doc.createRange();
  range.setStart(el, 0);
  range.setEnd(el, el.childNodes.length);
  let left = count;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (left <= node.length) {
      range.setEnd(node, left);
      break;
    }
    left -= node.length;
  }
  const head = el.cloneNode(false) as HTMLElement;
  head.appendChild(range.cloneContents());
  const after = doc.createRange();
  after.setStart(range.endContainer, range.endOffset);
  after.setEnd(el, el.childNodes.length);
  const rest = el.cloneNode(false) as HTMLElement;
  rest.appendChild(after.cloneContents());
  return [head, rest];
}

/**
 * Lays the document out in sheets inside the window's document, replacing the previous
 * layout; answers the holder, which printing shows alone. The pictures are decoded first,
 * so that the sheets are cut where the printed text will be.
 */
export async function layOutPrint(doc: ProseNode, title: string, page: PageProperties): Promise<HTMLElement> {
  const owner = window.document;
  owner.getElementById(PRINT_ROOT_ID)?.remove();
  const root = owner.createElement("div");
  root.id = PRINT_ROOT_ID;
  root.setAttribute("aria-hidden", "true");
  root.dataset.title = title;
  const style = owner.createElement("style");
  style.textContent = CSS;
  root.appendChild(style);
  owner.body.appendChild(root);
  const flow = owner.createElement("div");
  flow.appendChild(DOMSerializer.fromSchema(documentSchema).serializeFragment(doc.content, { document: owner }));
  await Promise.all(Array.from(flow.querySelectorAll("img")).map((img) => img.decode().catch(() => undefined)));
  const layout = new Layout(root, page);
  layout.takeNotes(flow);
  layout.flow(Array.from(flow.children) as HTMLElement[]);
  return root;
}

/** Takes the printed sheets away. */
export function clearPrint(): void {
  window.document.getElementById(PRINT_ROOT_ID)?.remove();
}
