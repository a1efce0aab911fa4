// Writing an editor document as DOCX (through the docx library) or ODT (written here), with
// its page settings: the header and footer lines and page numbers on every page. Headings,
// paragraphs, quotes, code, rules, nested lists, tables (header rows, merged cells), page
// breaks, footnotes, bold, italic, underline, strike, code and links, line breaks and
// pictures (PNG, JPEG, GIF) are kept.
import type { Mark, Node as ProseNode } from "prosemirror-model";
import { TableMap } from "prosemirror-tables";
import JSZip from "jszip";
import type { PageProperties } from "./pageProperties";

// ---- pictures --------------------------------------------------------------------------

export interface Picture {
  readonly bytes: Uint8Array;
  readonly type: "png" | "jpg" | "gif";
  readonly width: number;
  readonly height: number;
}

/** The width of the text on an A4 page with 2 cm margins, in CSS pixels and in twentieths of a point. */
const TEXT_WIDTH_PX = 642;
const TEXT_WIDTH_TWIPS = 9638;

/** The picture of an inline data URL, with its size in pixels from its header; null for other kinds. */
export function pictureOf(src: string): Picture | null {
  const m = /^data:image\/(png|jpe?g|gif);base64,(.*)$/i.exec(src);
  if (!m) return null;
  const bin = atob(m[2]!);
  const bytes = Uint8Array.from(bin, (c) => c.charCodeAt(0));
  const type = m[1]!.toLowerCase().startsWith("jp") ? "jpg" : (m[1]!.toLowerCase() as "png" | "gif");
  let size: [number, number] | null = null;
  const be16 = (i: number) => (bytes[i]! << 8) | bytes[i + 1]!;
  const be32 = (i: number) => ((bytes[i]! << 24) >>> 0) + (bytes[i + 1]! << 16) + (bytes[i + 2]! << 8) + bytes[i + 3]!;
  if (type === "png" && bytes.length > 24) size = [be32(16), be32(20)];
  else if (type === "gif" && bytes.length > 10) size = [bytes[6]! | (bytes[7]! << 8), bytes[8]! | (bytes[9]! << 8)];
  else if (type === "jpg") {
    for (let i = 2; i + 9 < bytes.length; ) {
      if (bytes[i] !== 0xff) break;
      const marker = bytes[i + 1]!;
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
        size = [be16(i + 7), be16(i + 5)];
        break;
      }
      i += 2 + be16(i + 2);
    }
  }
  if (!size || size[0] <= 0 || size[1] <= 0) return null;
  const scale = Math.min(1, TEXT_WIDTH_PX / size[0]);
  return { bytes, type, width: Math.round(size[0] * scale), height: Math.round(size[1] * scale) };
}

const has = (marks: readonly Mark[], name: string) => marks.some((m) => m.type.name === name);

/** The rows of a table that are all header cells, counted from the top. */
function headerRows(table: ProseNode): number {
  let n = 0;
  for (; n < table.childCount; n++) {
    const row = table.child(n);
    let all = row.childCount > 0;
    row.forEach((cell) => {
      if (cell.type.name !== "table_header") all = false;
    });
    if (!all) break;
  }
  return n;
}
const linkOf = (marks: readonly Mark[]) => marks.find((m) => m.type.name === "link")?.attrs.href as string | undefined;

// ---- DOCX --------------------------------------------------------------------------------

export async function documentToDocx(doc: ProseNode, title: string, page: PageProperties): Promise<Uint8Array> {
  const d = await import("docx");
  let orderedLists = 0;
  const footnotes: Record<number, { children: InstanceType<typeof d.Paragraph>[] }> = {};
  let footnoteCount = 0;
  type Run = InstanceType<typeof d.TextRun> | InstanceType<typeof d.ExternalHyperlink> | InstanceType<typeof d.ImageRun> | InstanceType<typeof d.FootnoteReferenceRun>;

  const runs = (block: ProseNode): Run[] => {
    const out: Run[] = [];
    block.forEach((n) => {
      if (n.isText) {
        const code = has(n.marks, "code");
        const look = { bold: has(n.marks, "strong"), italics: has(n.marks, "em"), strike: has(n.marks, "strike"), ...(has(n.marks, "underline") ? { underline: {} } : {}) };
        const run = new d.TextRun({ text: n.text ?? "", ...look, ...(code ? { font: "Courier New" } : {}) });
        const href = linkOf(n.marks);
        out.push(href ? new d.ExternalHyperlink({ link: href, children: [new d.TextRun({ text: n.text ?? "", style: "Hyperlink", ...look })] }) : run);
      } else if (n.type.name === "footnote") {
        const id = ++footnoteCount;
        footnotes[id] = { children: [new d.Paragraph({ children: runs(n) })] };
        out.push(new d.FootnoteReferenceRun(id));
      } else if (n.type.name === "hard_break") out.push(new d.TextRun({ text: "", break: 1 }));
      else if (n.type.name === "image") {
        const pic = pictureOf(String(n.attrs.src));
        if (pic) out.push(new d.ImageRun({ type: pic.type, data: pic.bytes, transformation: { width: pic.width, height: pic.height }, altText: { name: "image", description: String(n.attrs.alt ?? ""), title: String(n.attrs.title ?? "") } }));
      }
    });
    return out;
  };

  const HEADINGS = [d.HeadingLevel.HEADING_1, d.HeadingLevel.HEADING_2, d.HeadingLevel.HEADING_3, d.HeadingLevel.HEADING_4, d.HeadingLevel.HEADING_5, d.HeadingLevel.HEADING_6];

  type Block = InstanceType<typeof d.Paragraph> | InstanceType<typeof d.Table>;
  const table = (t: ProseNode): InstanceType<typeof d.Table> => {
    const width = TableMap.get(t).width;
    const header = headerRows(t);
    const rows: InstanceType<typeof d.TableRow>[] = [];
    t.forEach((row, _, r) => {
      const cells: InstanceType<typeof d.TableCell>[] = [];
      row.forEach((cell) => {
        const content = blocks(cell, null, false);
        cells.push(new d.TableCell({ children: content.length > 0 ? content : [new d.Paragraph({})], columnSpan: Number(cell.attrs.colspan) || 1, rowSpan: Number(cell.attrs.rowspan) || 1 }));
      });
      rows.push(new d.TableRow({ children: cells, ...(r < header ? { tableHeader: true } : {}) }));
    });
    return new d.Table({ rows, width: { size: TEXT_WIDTH_TWIPS, type: d.WidthType.DXA }, columnWidths: Array.from({ length: width }, () => Math.floor(TEXT_WIDTH_TWIPS / width)) });
  };

  const blocks = (node: ProseNode, list: { reference: string; level: number; instance?: number } | null, quote: boolean): Block[] => {
    const out: Block[] = [];
    // Only the first paragraph of an item carries its number.
    let numbered = list;
    node.forEach((b) => {
      const numbering = numbered ? { numbering: { reference: numbered.reference, level: numbered.level, ...(numbered.instance === undefined ? {} : { instance: numbered.instance }) } } : {};
      const indent = quote ? { style: "Quote" } : {};
      switch (b.type.name) {
        case "heading":
          out.push(new d.Paragraph({ heading: HEADINGS[Math.min(6, Number(b.attrs.level)) - 1], children: runs(b) }));
          break;
        case "paragraph":
          out.push(new d.Paragraph({ children: runs(b), ...numbering, ...indent }));
          numbered = null;
          break;
        case "code_block":
          out.push(new d.Paragraph({ children: (b.textContent.split("\n") as string[]).map((t, i) => new d.TextRun({ text: t, font: "Courier New", ...(i > 0 ? { break: 1 } : {}) })), ...indent }));
          break;
        case "horizontal_rule":
          out.push(new d.Paragraph({ children: [], border: { bottom: { style: d.BorderStyle.SINGLE, size: 6, color: "999999", space: 1 } } }));
          break;
        case "blockquote":
          out.push(...blocks(b, null, true));
          break;
        case "page_break":
          out.push(new d.Paragraph({ children: [new d.PageBreak()] }));
          break;
        case "table":
          out.push(table(b));
          break;
        case "bullet_list":
        case "ordered_list": {
          const level = list ? list.level + 1 : 0;
          const ordered = b.type.name === "ordered_list";
          const instance = ordered ? ++orderedLists : undefined;
          b.forEach((item) => out.push(...blocks(item, { reference: ordered ? "numbers" : "bullets", level: Math.min(level, 8), ...(instance === undefined ? {} : { instance }) }, quote)));
          break;
        }
        default:
          if (b.isTextblock) out.push(new d.Paragraph({ children: runs(b) }));
      }
    });
    return out;
  };

  const levels = (ordered: boolean) =>
    Array.from({ length: 9 }, (_, level) => ({
      level,
      format: ordered ? d.LevelFormat.DECIMAL : d.LevelFormat.BULLET,
      text: ordered ? `%${level + 1}.` : ["•", "◦", "▪"][level % 3]!,
      alignment: d.AlignmentType.LEFT,
      style: { paragraph: { indent: { left: 720 * (level + 1), hanging: 360 } } },
    }));

  const footerRuns = [...(page.footer ? [new d.TextRun(page.footer)] : []), ...(page.footer && page.pageNumbers ? [new d.TextRun(" — ")] : []), ...(page.pageNumbers ? [new d.TextRun({ children: [d.PageNumber.CURRENT] })] : [])];
  const children = blocks(doc, null, false);
  const file = new d.Document({
    title,
    footnotes,
    // The headings carry their outline level, which readers of the file take them as headings by.
    styles: {
      default: Object.fromEntries([1, 2, 3, 4, 5, 6].map((level) => [`heading${level}`, { run: { bold: true, size: [40, 32, 28, 26, 24, 22][level - 1]! }, paragraph: { outlineLevel: level - 1, keepNext: true, spacing: { before: 240, after: 120 } } }])),
      paragraphStyles: [{ id: "Quote", name: "Quote", basedOn: "Normal", next: "Normal", run: { italics: true }, paragraph: { indent: { left: 720, right: 720 } } }] },
    numbering: { config: [{ reference: "bullets", levels: levels(false) }, { reference: "numbers", levels: levels(true) }] },
    sections: [
      {
        properties: { page: { size: { width: 11906, height: 16838 }, margin: { top: 1134, bottom: 1134, left: 1134, right: 1134 } } },
        ...(page.header ? { headers: { default: new d.Header({ children: [new d.Paragraph({ alignment: d.AlignmentType.CENTER, children: [new d.TextRun(page.header)] })] }) } } : {}),
        ...(footerRuns.length > 0 ? { footers: { default: new d.Footer({ children: [new d.Paragraph({ alignment: d.AlignmentType.CENTER, children: footerRuns })] }) } } : {}),
        children,
      },
    ],
  });
  return new Uint8Array(await d.Packer.toArrayBuffer(file));
}

// ---- ODT ---------------------------------------------------------------------------------

const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

const NS = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:dc="http://purl.org/dc/elements/1.1/"',
].join(" ");

const MARK_STYLES: readonly (readonly [string, string])[] = [
  ["strong", 'fo:font-weight="bold"'],
  ["em", 'fo:font-style="italic"'],
  ["underline", 'style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"'],
  ["code", 'style:font-name="Courier New" fo:font-family="\'Courier New\'"'],
  ["strike", 'style:text-line-through-style="solid" style:text-line-through-type="single"'],
];

class OdtWriter {
  readonly spanStyles = new Map<string, string>();
  readonly pictures: [string, Picture][] = [];
  /** The paragraph styles that start a new page, by the style they are based on. */
  readonly breakStyles = new Set<string>();
  private breakPending = false;
  private notes = 0;
  tables = 0;

  /** The style of a paragraph, starting a new page when a page break comes before it. */
  paragraphStyle(base: string): string {
    if (!this.breakPending) return base;
    this.breakPending = false;
    this.breakStyles.add(base);
    return `PB_${base}`;
  }

  /** What is left of a page break at the end of the text. */
  finish(): string {
    return this.breakPending ? `<text:p text:style-name="${this.paragraphStyle("Text_20_body")}"/>` : "";
  }

  span(marks: readonly Mark[]): string | null {
    const props = MARK_STYLES.filter(([name]) => has(marks, name)).map(([, p]) => p);
    if (props.length === 0) return null;
    const key = props.join(" ");
    let name = this.spanStyles.get(key);
    if (!name) {
      name = `T${this.spanStyles.size + 1}`;
      this.spanStyles.set(key, name);
    }
    return name;
  }

  inline(block: ProseNode): string {
    let out = "";
    block.forEach((n) => {
      if (n.isText) {
        let text = esc(n.text ?? "")
          .replace(/\t/g, "<text:tab/>")
          .replace(/ {2,}/g, (m) => ` <text:s text:c="${m.length - 1}"/>`);
        const style = this.span(n.marks);
        if (style) text = `<text:span text:style-name="${style}">${text}</text:span>`;
        const href = linkOf(n.marks);
        out += href ? `<text:a xlink:type="simple" xlink:href="${esc(href)}">${text}</text:a>` : text;
      } else if (n.type.name === "hard_break") out += "<text:line-break/>";
      else if (n.type.name === "footnote") {
        const id = ++this.notes;
        out += `<text:note text:id="ftn${id}" text:note-class="footnote"><text:note-citation>${id}</text:note-citation><text:note-body><text:p text:style-name="Footnote">${this.inline(n)}</text:p></text:note-body></text:note>`;
      } else if (n.type.name === "image") {
        const pic = pictureOf(String(n.attrs.src));
        if (!pic) return;
        const path = `Pictures/image${this.pictures.length + 1}.${pic.type}`;
        this.pictures.push([path, pic]);
        const cm = (px: number) => `${((px / 96) * 2.54).toFixed(3)}cm`;
        out += `<draw:frame draw:name="image${this.pictures.length}" text:anchor-type="as-char" svg:width="${cm(pic.width)}" svg:height="${cm(pic.height)}"><draw:image xlink:href="${path}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>`;
      }
    });
    return out;
  }

  // Tables are written on the grid of their columns: a merged cell spans, the cells it covers
  // are marked covered; the header rows repeat on each page.
  table(t: ProseNode): string {
    const map = TableMap.get(t);
    const header = headerRows(t);
    const style = this.paragraphStyle("TTable") === "TTable" ? "TTable" : "PB_TTable";
    let rows = "";
    for (let r = 0; r < map.height; r++) {
      let cells = "";
      for (let c = 0; c < map.width; c++) {
        const pos = map.map[r * map.width + c]!;
        const rect = map.findCell(pos);
        if (rect.top !== r || rect.left !== c) {
          cells += "<table:covered-table-cell/>";
          continue;
        }
        const cell = t.nodeAt(pos)!;
        const cols = rect.right - rect.left;
        const span = rect.bottom - rect.top;
        cells +=
          `<table:table-cell table:style-name="TCell" office:value-type="string"${cols > 1 ? ` table:number-columns-spanned="${cols}"` : ""}${span > 1 ? ` table:number-rows-spanned="${span}"` : ""}>` +
          (this.blocks(cell) || '<text:p text:style-name="Text_20_body"/>') +
          "</table:table-cell>";
      }
      rows += (r === 0 && header > 0 ? "<table:table-header-rows>" : "") + `<table:table-row>${cells}</table:table-row>` + (r === header - 1 ? "</table:table-header-rows>" : "");
    }
    return `<table:table table:name="Tableau${++this.tables}" table:style-name="${style}"><table:table-column table:number-columns-repeated="${map.width}"/>${rows}</table:table>`;
  }

  blocks(node: ProseNode, paragraphStyle = "Text_20_body"): string {
    let out = "";
    node.forEach((b) => {
      switch (b.type.name) {
        case "heading":
          out += `<text:h text:style-name="${this.paragraphStyle(`Heading_20_${b.attrs.level}`)}" text:outline-level="${b.attrs.level}">${this.inline(b)}</text:h>`;
          break;
        case "paragraph":
          out += `<text:p text:style-name="${this.paragraphStyle(paragraphStyle)}">${this.inline(b)}</text:p>`;
          break;
        case "code_block":
          out += b.textContent
            .split("\n")
            .map((l: string) => `<text:p text:style-name="${this.paragraphStyle("Preformatted_20_Text")}">${esc(l)}</text:p>`)
            .join("");
          break;
        case "horizontal_rule":
          out += `<text:p text:style-name="${this.paragraphStyle("Horizontal_20_Line")}"/>`;
          break;
        case "page_break":
          this.breakPending = true;
          break;
        case "table":
          out += this.table(b);
          break;
        case "blockquote":
          out += this.blocks(b, "Quotations");
          break;
        case "bullet_list":
        case "ordered_list": {
          const items: string[] = [];
          b.forEach((item) => items.push(`<text:list-item>${this.blocks(item, paragraphStyle)}</text:list-item>`));
          out += `<text:list text:style-name="${b.type.name === "ordered_list" ? "LNumbers" : "LBullets"}">${items.join("")}</text:list>`;
          break;
        }
        default:
          if (b.isTextblock) out += `<text:p text:style-name="${paragraphStyle}">${this.inline(b)}</text:p>`;
      }
    });
    return out;
  }
}

function listStyle(name: string, ordered: boolean): string {
  const levels = Array.from({ length: 10 }, (_, i) => {
    const props = `<style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" fo:text-indent="-0.635cm" fo:margin-left="${(0.635 * (i + 2)).toFixed(3)}cm"/></style:list-level-properties>`;
    return ordered
      ? `<text:list-level-style-number text:level="${i + 1}" style:num-suffix="." style:num-format="1">${props}</text:list-level-style-number>`
      : `<text:list-level-style-bullet text:level="${i + 1}" text:bullet-char="${["•", "◦", "▪"][i % 3]}">${props}</text:list-level-style-bullet>`;
  }).join("");
  return `<text:list-style style:name="${name}">${levels}</text:list-style>`;
}

function stylesXml(page: PageProperties): string {
  const headings = Array.from({ length: 6 }, (_, i) => {
    const size = [20, 16, 14, 13, 12, 11][i];
    return `<style:style style:name="Heading_20_${i + 1}" style:display-name="Heading ${i + 1}" style:family="paragraph" style:parent-style-name="Heading" style:default-outline-level="${i + 1}"><style:text-properties fo:font-size="${size}pt" fo:font-weight="bold"/></style:style>`;
  }).join("");
  const footer = [page.footer ? esc(page.footer) : "", page.footer && page.pageNumbers ? " — " : "", page.pageNumbers ? '<text:page-number text:select-page="current">1</text:page-number>' : ""].join("");
  return (
    `<?xml version="1.0" encoding="UTF-8"?><office:document-styles ${NS} office:version="1.3"><office:styles>` +
    '<style:style style:name="Standard" style:family="paragraph" style:class="text"/>' +
    '<style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.247cm"/></style:style>' +
    '<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:next-style-name="Text_20_body"><style:paragraph-properties fo:margin-top="0.423cm" fo:margin-bottom="0.212cm" fo:keep-with-next="always"/></style:style>' +
    headings +
    '<style:style style:name="Quotations" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:margin-left="1cm" fo:margin-right="1cm"/><style:text-properties fo:font-style="italic"/></style:style>' +
    '<style:style style:name="Preformatted_20_Text" style:display-name="Preformatted Text" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name="Courier New" fo:font-family="\'Courier New\'"/></style:style>' +
    '<style:style style:name="Horizontal_20_Line" style:display-name="Horizontal Line" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:border-bottom="0.06pt solid #999999" fo:padding="0cm"/></style:style>' +
    '<style:style style:name="Header" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="center"/></style:style>' +
    '<style:style style:name="Footer" style:family="paragraph" style:parent-style-name="Standard"><style:paragraph-properties fo:text-align="center"/></style:style>' +
    '<style:style style:name="Footnote" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties fo:font-size="9pt"/></style:style>' +
    listStyle("LBullets", false) +
    listStyle("LNumbers", true) +
    "</office:styles><office:automatic-styles>" +
    '<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>' +
    '<style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.5cm"/></style:header-style><style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.5cm"/></style:footer-style></style:page-layout>' +
    "</office:automatic-styles><office:master-styles>" +
    '<style:master-page style:name="Standard" style:page-layout-name="pm1">' +
    (page.header ? `<style:header><text:p text:style-name="Header">${esc(page.header)}</text:p></style:header>` : "") +
    (footer ? `<style:footer><text:p text:style-name="Footer">${footer}</text:p></style:footer>` : "") +
    "</style:master-page></office:master-styles></office:document-styles>"
  );
}

export async function documentToOdt(doc: ProseNode, title: string, page: PageProperties): Promise<Uint8Array> {
  const writer = new OdtWriter();
  const body = writer.blocks(doc) + writer.finish();
  const spans = [...writer.spanStyles].map(([props, name]) => `<style:style style:name="${name}" style:family="text"><style:text-properties ${props}/></style:style>`).join("");
  const tableStyle = (name: string, brk: boolean) => `<style:style style:name="${name}" style:family="table"><style:table-properties style:width="17cm" table:align="margins"${brk ? ' fo:break-before="page"' : ""}/></style:style>`;
  const breaks = [...writer.breakStyles]
    .filter((base) => base !== "TTable")
    .map((base) => `<style:style style:name="PB_${base}" style:family="paragraph" style:parent-style-name="${base}"><style:paragraph-properties fo:break-before="page"/></style:style>`)
    .join("");
  const tables = tableStyle("TTable", false) + (writer.breakStyles.has("TTable") ? tableStyle("PB_TTable", true) : "") + '<style:style style:name="TCell" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.1cm"/></style:style>';
  const content = `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NS} office:version="1.3"><office:automatic-styles>${spans}${breaks}${tables}</office:automatic-styles><office:body><office:text>${body}</office:text></office:body></office:document-content>`;
  const zip = new JSZip();
  zip.file("mimetype", "application/vnd.oasis.opendocument.text", { compression: "STORE" });
  zip.file("content.xml", content);
  zip.file("styles.xml", stylesXml(page));
  zip.file("meta.xml", `<?xml version="1.0" encoding="UTF-8"?><office:document-meta ${NS} office:version="1.3"><office:meta><dc:title>${esc(title)}</dc:title></office:meta></office:document-meta>`);
  for (const [path, pic] of writer.pictures) zip.file(path, pic.bytes);
  const MEDIA: Readonly<Record<string, string>> = { png: "image/png", jpg: "image/jpeg", gif: "image/gif" };
  zip.file(
    "META-INF/manifest.xml",
    '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">' +
      '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>' +
      ["content.xml", "styles.xml", "meta.xml"].map((f) => `<manifest:file-entry manifest:full-path="${f}" manifest:media-type="text/xml"/>`).join("") +
      writer.pictures.map(([path, pic]) => `<manifest:file-entry manifest:full-path="${path}" manifest:media-type="${MEDIA[pic.type]}"/>`).join("") +
      "</manifest:manifest>",
  );
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE", mimeType: "application/vnd.oasis.opendocument.text" });
}
