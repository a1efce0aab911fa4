// Tables as text, both ways: a table typed or pasted (from a spreadsheet: tab-separated; from a
// file: commas or semicolons) read into an inline source, and a query result written as CSV.

export interface TextTable {
  readonly columns: string[];
  readonly rows: (string | number | boolean | null)[][];
}

/** The separator of pasted text: a tab when its first line has one, else ";" or ",", whichever occurs more. */
export function guessSeparator(text: string): "\t" | ";" | "," {
  const first = text.split(/\r?\n/, 1)[0] ?? "";
  if (first.includes("\t")) return "\t";
  const count = (c: string) => first.split(c).length - 1;
  return count(";") > count(",") ? ";" : ",";
}

/** Splits delimited text into rows of fields; double quotes enclose fields, "" stands for one. */
export function splitDelimited(text: string, separator: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  let i = 0;
  const endField = () => {
    row.push(field);
    field = "";
  };
  while (i < text.length) {
    const c = text[i]!;
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        i += 2;
        continue;
      }
      if (c === '"') quoted = false;
      else field += c;
      i++;
      continue;
    }
    if (c === '"' && field === "") quoted = true;
    else if (c === separator) endField();
    else if (c === "\n" || c === "\r") {
      endField();
      rows.push(row);
      row = [];
      if (c === "\r" && text[i + 1] === "\n") i++;
    } else field += c;
    i++;
  }
  if (field !== "" || row.length > 0) {
    endField();
    rows.push(row);
  }
  return rows.filter((r) => !(r.length === 1 && r[0]!.trim() === ""));
}

const NUMBER = /^[-+]?(\d+([.,]\d+)?|[.,]\d+)([eE][-+]?\d+)?$/;

/**
 * A cell's value: empty is null, true/false (any case) a boolean, a number written with a point
 * or a decimal comma (spaces between thousands allowed) a number, anything else the text.
 */
export function cellValue(raw: string): string | number | boolean | null {
  const cell = raw.trim();
  if (cell === "") return null;
  if (/^(true|false)$/i.test(cell)) return cell.toLowerCase() === "true";
  const compact = cell.replace(/[\s\u00a0\u202f]/g, "");
  if (NUMBER.test(compact) && !(compact.includes(",") && compact.includes("."))) {
    // A leading zero followed by digits is an identifier (a postcode, a product code): kept as text.
    if (/^[-+]?0\d/.test(compact)) return cell;
    const value = Number(compact.replace(",", "."));
    if (Number.isFinite(value)) return value;
  }
  return cell;
}

/** Reads typed or pasted text: the first line names the columns, each later line is a row. */
export function parseTextTable(text: string): TextTable {
  const lines = splitDelimited(text, guessSeparator(text));
  const [header = [], ...body] = lines;
  const width = Math.max(header.length, ...body.map((r) => r.length));
  const columns = Array.from({ length: width }, (_, j) => (header[j] ?? "").trim());
  return { columns, rows: body.map((r) => Array.from({ length: width }, (_, j) => cellValue(r[j] ?? ""))) };
}

function csvField(value: unknown): string {
  if (value === null || value === undefined) return "";
  const text = typeof value === "object" ? JSON.stringify(value) : String(value);
  return /[",\r\n]/.test(text) || /^\s|\s$/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

/** A result as CSV: a header line of the column names, then one line per row, lines ended by CRLF. */
export function resultToCsv(columns: readonly { readonly name: string }[], rows: readonly (readonly unknown[])[]): string {
  const lines = [columns.map((c) => csvField(c.name)).join(","), ...rows.map((row) => columns.map((_, j) => csvField(row[j])).join(","))];
  return `${lines.join("\r\n")}\r\n`;
}
