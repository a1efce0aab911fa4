// Number format codes of the file formats and the page's number formats both ways, and the
// file formats' date serials as the ISO texts the engine reads as dates.
import type { ImportedCell, NumberStyle } from "./model";

const CURRENCY_MARKS: readonly (readonly [RegExp, string])[] = [
  [/€|EUR/, "EUR"],
  [/£|GBP/, "GBP"],
  [/CHF/, "CHF"],
  [/¥|JPY/, "JPY"],
  [/CAD|CA\$/, "CAD"],
  [/\$|USD/, "USD"],
];

/** Strips quoted literals and escapes so that their letters are not read as codes. */
const codePart = (code: string) => code.split(";")[0]!.replace(/"[^"]*"/g, "").replace(/\\./g, "").replace(/\[(?!\$)[^\]]*\]/g, "");

function decimalsOf(part: string): number {
  const m = /\.([0#?]+)/.exec(part);
  return m ? Math.min(m[1]!.length, 10) : 0;
}

export function isDateCode(code: string): boolean {
  const p = codePart(code).replace(/\[\$[^\]]*\]/g, "");
  return /[dy]|h|(^|[^A-Za-z])m+([^A-Za-z]|$)|s/i.test(p) && !/[0#]/.test(p.replace(/\.0+/g, ""));
}

function dateForm(code: string): string {
  const p = codePart(code).toLowerCase();
  const hasDay = /[dy]/.test(p);
  const hasTime = /h|s/.test(p);
  if (hasTime && !hasDay) return "time";
  if (hasTime) return "datetime";
  if (/yyyy-mm-dd/.test(p)) return "iso";
  if (/mmmm/.test(p)) return "long";
  if (/mmm/.test(p)) return "medium";
  return "short";
}

/** The page's format and style of a cell whose file format code is `code`. */
export function readFormatCode(code: string | undefined): Pick<ImportedCell, "format" | "numberStyle"> {
  if (!code || /^general$/i.test(code) || code === "@") return {};
  if (isDateCode(code)) return { format: "date", numberStyle: { date: dateForm(code) } };
  const part = codePart(code);
  const full = code.split(";")[0]!;
  const decimals = decimalsOf(part);
  if (part.includes("%")) return { format: "percent", numberStyle: decimals ? { decimals } : {} };
  for (const [mark, currency] of CURRENCY_MARKS) {
    if (mark.test(full)) return { format: "currency", numberStyle: { currency, decimals } };
  }
  if (!/[0#?]/.test(part)) return {};
  const style: NumberStyle = { decimals };
  if (!part.includes(",")) style.thousands = false;
  return { format: "number", numberStyle: style };
}

/** Codes with the currency in "[$…-locale]", which office programs read as a currency and not as a number with a text. */
const CURRENCY_CODE: Readonly<Record<string, string>> = {
  EUR: "#,##0.00\\ [$€-40C]",
  USD: "[$$-409]#,##0.00",
  GBP: "[$£-809]#,##0.00",
  CHF: '"CHF"\\ #,##0.00',
  CAD: '"CA$"#,##0.00',
  JPY: '"¥"#,##0',
};

const DATE_CODE: Readonly<Record<string, string>> = {
  short: "dd/mm/yyyy",
  medium: "d mmm yyyy",
  long: "d mmmm yyyy",
  iso: "yyyy-mm-dd",
  datetime: "dd/mm/yyyy hh:mm",
  time: "hh:mm:ss",
};

/** The file format code for the page's format and style of a cell; undefined for "general". */
export function writeFormatCode(format: string | null | undefined, style: NumberStyle | undefined): string | undefined {
  const decimals = style?.decimals;
  const frac = (d: number) => (d > 0 ? `.${"0".repeat(d)}` : "");
  switch (format) {
    case "currency": {
      const base = CURRENCY_CODE[style?.currency ?? "EUR"] ?? CURRENCY_CODE.EUR!;
      return decimals === undefined ? base : base.replace(/\.00/, frac(decimals));
    }
    case "percent":
      return `0${frac(decimals ?? 0)}%`;
    case "date":
      return DATE_CODE[style?.date ?? "short"] ?? DATE_CODE.short;
    case "number":
      return `${style?.thousands === false ? "0" : "#,##0"}${frac(decimals ?? 2)}`;
    default:
      return style?.decimals !== undefined ? `0${frac(style.decimals)}` : undefined;
  }
}

const DAY_MS = 86_400_000;
/** Serial 0 of the 1900 date system is 1899-12-30 once the phantom 1900-02-29 is accounted for. */
const EPOCH_1900 = Date.UTC(1899, 11, 30);

/** Days from 1899-12-30, where the 1900 serials count from, to 1970-01-01, where the engine's do. */
const ENGINE_SHIFT = 25_569;
const SHIFT_1904 = 1_462;

/** The engine's date number (days since 1970-01-01) of a file's date serial. */
export function serialToEngine(serial: number, date1904 = false): number {
  return Number((serial + (date1904 ? SHIFT_1904 : 0) - ENGINE_SHIFT).toFixed(10));
}

/** The 1900 date serial of the files of an engine date number. */
export const engineToSerial = (days: number) => Number((days + ENGINE_SHIFT).toFixed(10));

/** An engine date number as the ISO text the text formats carry: the date, with its time when it has one. */
export function engineToIso(days: number): string {
  const iso = new Date(Math.round(days * DAY_MS)).toISOString();
  return iso.endsWith("T00:00:00.000Z") ? iso.slice(0, 10) : iso.slice(0, 19);
}

/** The 1900 serial of an ISO date text ("YYYY-MM-DD", with " HH:MM[:SS]" or "THH:MM[:SS]"), or null. */
export function isoToSerial(text: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$/.exec(text.trim());
  if (!m) return null;
  const ms = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  const day = Math.round((ms - EPOCH_1900) / DAY_MS);
  const secs = m[4] === undefined ? 0 : Number(m[4]) * 3600 + Number(m[5]) * 60 + Number(m[6] ?? 0);
  return day + secs / 86_400;
}

/**
 * Pixels of a column width counted in digits of the file's default font, as the packaged
 * formats count them: about 7 for the usual 11-point and 10-point fonts (the office programs
 * round it each their own way, 7 and 7.4), more for the wider font the office suite writes
 * by default.
 */
export const DIGIT_PX = 7.2;
export const WIDE_DIGIT_PX = 8.47;
