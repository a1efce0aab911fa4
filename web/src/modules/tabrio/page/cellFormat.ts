// What a cell shows and how: its computed value through the cell's number format and number
// style, and its colours, weight, slant, alignment and size. Pure, so the grid and the
// template pictures show numbers the same way.
import { type Value, isArray, isError, showValue } from "../../../formula";
import type { CellMetadata } from "../api";
import type { NumberStyle, TextStyle } from "../settings/documents";
import { paletteShade } from "../../../ui/palette";

export type NumberFormat = NonNullable<CellMetadata["number_format"]>;

const DAY_MS = 86_400_000;

const localeOf = (language: string) => (language.startsWith("en") ? "en-US" : "fr-FR");

function dateText(serial: number, form: string | undefined, locale: string): string {
  const at = new Date(Math.round(serial * DAY_MS));
  const utc = { timeZone: "UTC" } as const;
  switch (form) {
    case "medium":
      return at.toLocaleDateString(locale, { ...utc, day: "numeric", month: "short", year: "numeric" });
    case "long":
      return at.toLocaleDateString(locale, { ...utc, weekday: "long", day: "numeric", month: "long", year: "numeric" });
    case "iso":
      return at.toISOString().slice(0, 10);
    case "datetime":
      return at.toLocaleString(locale, { ...utc, day: "2-digit", month: "2-digit", year: "numeric", hour: "2-digit", minute: "2-digit" });
    case "time":
      return at.toLocaleTimeString(locale, { ...utc, hour: "2-digit", minute: "2-digit" });
    default:
      return at.toLocaleDateString(locale, { ...utc, day: "2-digit", month: "2-digit", year: "numeric" });
  }
}

/**
 * The text of a value under a number format and style. The format comes from the cell's
 * formatting; without one a style's currency or date form chooses it, and a style's decimals
 * alone round a general number.
 */
export function formatValue(value: Value, format: NumberFormat | null, style: NumberStyle | null, language: string): string {
  if (isArray(value)) return showValue(value);
  if (typeof value !== "number" || !Number.isFinite(value)) return showValue(value);
  const locale = localeOf(language);
  const kind: NumberFormat = format && format !== "general" ? format : style?.currency ? "currency" : style?.date ? "date" : format ?? "general";
  const grouping = style?.thousands !== false;
  const fixed = (digits: number) => ({ minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: grouping });
  switch (kind) {
    case "number":
      return new Intl.NumberFormat(locale, fixed(style?.decimals ?? 2)).format(value);
    case "currency": {
      const currency = style?.currency ?? "EUR";
      const digits = style?.decimals ?? (currency === "JPY" ? 0 : 2);
      return new Intl.NumberFormat(locale, { style: "currency", currency, ...fixed(digits) }).format(value);
    }
    case "percent":
      return new Intl.NumberFormat(locale, { style: "percent", ...fixed(style?.decimals ?? 1) }).format(value);
    case "date":
      return dateText(value, style?.date, locale);
    default:
      return style?.decimals !== undefined ? new Intl.NumberFormat(locale, fixed(style.decimals)).format(value) : showValue(value);
  }
}

export interface CellLook {
  readonly color: string | null;
  readonly background: string | null;
  readonly bold: boolean;
  readonly italic: boolean;
  readonly align: "left" | "center" | "right";
  readonly size: number;
  readonly wrap: boolean;
}

export type Theme = "light" | "dark" | "night";

/** How a cell is drawn; a free colour wins over a palette colour of the same kind. */
export function cellLook(value: Value, meta: CellMetadata | undefined, text: TextStyle | undefined, theme: Theme): CellLook {
  const numeric = typeof value === "number" || (typeof value === "object" && value !== null && !isError(value) && !isArray(value));
  return {
    color: meta?.color_hex ?? (meta?.color_id ? paletteShade(meta.color_id, theme) : null),
    background: meta?.bg_color_hex ?? (meta?.bg_color_id ? paletteShade(meta.bg_color_id, theme) : null),
    bold: meta?.font_weight === "bold",
    italic: meta?.font_style === "italic",
    align: meta?.text_align ?? (numeric ? "right" : typeof value === "boolean" ? "center" : "left"),
    size: text?.size ?? 12,
    wrap: text?.wrap === true,
  };
}

/** Space, ( ) , - . / : ; and the spaces that group digits (no-break, narrow no-break). */
const NARROW_SIGNS = new Set([0x20, 0x28, 0x29, 0x2c, 0x2d, 0x2e, 0x2f, 0x3a, 0x3b, 0xa0, 0x202f]);

/**
 * Whether a text may run wider than `room` pixels at `fontPx`, so that its cell must clip it.
 * Each character's advance is bounded from above: digits and the narrow signs written with
 * them at 0.75 em, any other Latin character at 1.5 em, whatever the font or weight; a text
 * with any other character may always overflow.
 */
export function mayOverflow(text: string, fontPx: number, room: number): boolean {
  let ems = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if ((code >= 0x30 && code <= 0x39) || NARROW_SIGNS.has(code)) ems += 0.75;
    else if (code < 0x250 || code === 0x20ac) ems += 1.5;
    else return true;
  }
  return ems * fontPx > room;
}
