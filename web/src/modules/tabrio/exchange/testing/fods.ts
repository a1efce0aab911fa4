// What the office suite shows of a spreadsheet, read from the flat OpenDocument file it writes:
// each cell's type, value, shown text, formula and look, hidden rows, column widths, merges,
// comments, validation lists, conditional formats and charts. Tests compare these between the
// files they write and what our exports become.
const NS = {
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  calcext: "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
  draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
} as const;

export interface ShownCell {
  type: string;
  value: string;
  text: string;
  formula: boolean;
  bold: boolean;
  color: string | null;
  background: string | null;
  align: string | null;
  borders: string;
  validation: boolean;
}

export interface ShownSheet {
  name: string;
  cells: Map<string, ShownCell>;
  hiddenRows: number[];
  widths: number[];
  merges: string[];
  comments: Map<string, string>;
  condFormats: number;
  charts: number;
}

const attr = (el: Element, ns: keyof typeof NS, name: string) => el.getAttributeNS(NS[ns], name);
const kids = (el: Element, ns: keyof typeof NS, name: string) => Array.from(el.children).filter((c) => c.namespaceURI === NS[ns] && c.localName === name);
const all = (el: Element | Document, ns: keyof typeof NS, name: string) => Array.from(el.getElementsByTagNameNS(NS[ns], name));

const address = (row: number, col: number) => {
  let letters = "";
  for (let c = col + 1; c > 0; c = Math.floor((c - 1) / 26)) letters = String.fromCharCode(65 + ((c - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
};

const px = (len: string | null) => {
  const m = /^([\d.]+)(in|cm|mm)$/.exec(len ?? "");
  return m ? Math.round(Number(m[1]) * { in: 96, cm: 96 / 2.54, mm: 96 / 25.4 }[m[2] as "in"]) : 0;
};

interface Look {
  bold: boolean;
  color: string | null;
  background: string | null;
  align: string | null;
  borders: string;
}

function looks(doc: Document): Map<string, Look> {
  const out = new Map<string, Look>();
  const styles = all(doc, "style", "style").filter((s) => attr(s, "style", "family") === "table-cell");
  const byName = new Map(styles.map((s) => [attr(s, "style", "name") ?? "", s]));
  const prop = (s: Element | undefined, kind: string, ns: keyof typeof NS, name: string): string | null => {
    for (let at = s, depth = 0; at && depth < 5; at = byName.get(attr(at, "style", "parent-style-name") ?? ""), depth++) {
      const p = kids(at, "style", kind)[0];
      const v = p ? attr(p, ns, name) : null;
      if (v) return v;
    }
    return null;
  };
  for (const [name, s] of byName) {
    const bg = prop(s, "table-cell-properties", "fo", "background-color");
    const side = (which: string) => {
      const v = prop(s, "table-cell-properties", "fo", `border-${which}`) ?? prop(s, "table-cell-properties", "fo", "border");
      return v && v !== "none" ? `${which}:${/#[0-9a-f]{6}/i.exec(v)?.[0]?.toLowerCase() ?? ""}` : "";
    };
    const align = prop(s, "paragraph-properties", "fo", "text-align");
    out.set(name, {
      bold: prop(s, "text-properties", "fo", "font-weight") === "bold",
      color: prop(s, "text-properties", "fo", "color")?.toLowerCase() ?? null,
      background: bg && bg !== "transparent" ? bg.toLowerCase() : null,
      align: align === "start" ? null : align,
      borders: ["top", "bottom", "left", "right"].map(side).filter(Boolean).join(" "),
    });
  }
  return out;
}

/** At most this many copies of a repeated cell or row are listed: the rest of a sheet is one long run. */
const REPEAT_SHOWN = 64;

export function readShown(fods: string): ShownSheet[] {
  const doc = new DOMParser().parseFromString(fods, "application/xml");
  const cellLooks = looks(doc);
  const colStyles = new Map(all(doc, "style", "style").filter((s) => attr(s, "style", "family") === "table-column").map((s) => [attr(s, "style", "name") ?? "", px(attr(kids(s, "style", "table-column-properties")[0]!, "style", "column-width"))]));
  // Tables of embedded charts hold their data: only the sheets count.
  return all(doc, "table", "table").filter((t) => t.parentElement?.localName === "spreadsheet").map((table) => {
    const sheet: ShownSheet = { name: attr(table, "table", "name") ?? "", cells: new Map(), hiddenRows: [], widths: [], merges: [], comments: new Map(), condFormats: all(table, "calcext", "conditional-format").length, charts: all(table, "draw", "object").length };
    // Rows and columns of the sheet itself, not those of a chart's data inside one of its cells.
    const own = (el: Element) => {
      let at = el.parentElement;
      while (at && !(at.localName === "table" && at.namespaceURI === NS.table)) at = at.parentElement;
      return at === table;
    };
    const columnStyle: (string | null)[] = [];
    for (const col of all(table, "table", "table-column").filter(own)) {
      const n = Math.min(Number(attr(col, "table", "number-columns-repeated") ?? 1), REPEAT_SHOWN);
      for (let i = 0; i < n; i++) {
        sheet.widths.push(colStyles.get(attr(col, "table", "style-name") ?? "") ?? 0);
        columnStyle.push(attr(col, "table", "default-cell-style-name"));
      }
    }
    let row = 0;
    for (const tr of all(table, "table", "table-row").filter(own)) {
      const repeat = Number(attr(tr, "table", "number-rows-repeated") ?? 1);
      if (repeat <= REPEAT_SHOWN && attr(tr, "table", "visibility") === "collapse") for (let r = 0; r < repeat; r++) sheet.hiddenRows.push(row + r);
      let col = 0;
      for (const td of Array.from(tr.children)) {
        if (td.localName !== "table-cell" && td.localName !== "covered-table-cell") continue;
        const n = Number(attr(td, "table", "number-columns-repeated") ?? 1);
        if (td.localName === "table-cell" && repeat <= REPEAT_SHOWN && n <= REPEAT_SHOWN) {
          for (let r = row; r < row + repeat; r++) {
            for (let c = col; c < col + n; c++) {
              const at = address(r, c);
              const type = attr(td, "office", "value-type") ?? "";
              const look = cellLooks.get(attr(td, "table", "style-name") ?? columnStyle[c] ?? "Default") ?? { bold: false, color: null, background: null, align: null, borders: "" };
              const text = kids(td, "text", "p").map((p) => p.textContent ?? "").join("\n");
              const value = attr(td, "office", "value") ?? attr(td, "office", "date-value") ?? attr(td, "office", "boolean-value") ?? attr(td, "office", "string-value") ?? text;
              const spanC = Number(attr(td, "table", "number-columns-spanned") ?? 1);
              const spanR = Number(attr(td, "table", "number-rows-spanned") ?? 1);
              if (spanC > 1 || spanR > 1) sheet.merges.push(`${at}:${address(r + spanR - 1, c + spanC - 1)}`);
              const note = kids(td, "office", "annotation")[0];
              if (note) sheet.comments.set(at, kids(note, "text", "p").map((p) => p.textContent ?? "").join("\n"));
              if (type || text || look.background || look.borders) sheet.cells.set(at, { type, value, text, formula: td.hasAttributeNS(NS.table, "formula"), ...look, validation: td.hasAttributeNS(NS.table, "content-validation-name") });
            }
          }
        }
        col += n;
      }
      row += repeat;
    }
    return sheet;
  });
}
