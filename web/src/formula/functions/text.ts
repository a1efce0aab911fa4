// Text functions. Positions are 1-based and count UTF-16 code units, as the shown texts do.
import { toText } from "../coerce";
import { fail } from "../errors";
import { readNumber } from "../text-forms";
import { type Scalar, type Value, isUncertain } from "../values";
import { bool, checkedArray, flatten, int, num, str } from "./args";
import { type LibraryFunction, eager } from "./define";
import { REGEX_FUNCTIONS } from "./regex";
import { fixedDigits, roundHalfAway, roundHalfUp } from "./rounding";

function joinAll(args: Value[]): string {
  return flatten(args)
    .map((v) => toText(v))
    .join("");
}

function count(name: string, v: Value | undefined, fallback: number): number {
  const n = int(v, fallback);
  if (n < 0) fail("#VALUE!", `${name}: count must not be negative`);
  return n;
}

function withCommas(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

function fixed(args: Value[]): string {
  const x = num(args[0]);
  const decimals = int(args[1], 2);
  const noCommas = bool(args[2], false);
  const r = roundHalfAway(x, decimals);
  const body = fixedDigits(Math.abs(r), Math.max(0, Math.min(decimals, 100)));
  const [whole, frac] = body.split(".") as [string, string?];
  const shown = (noCommas ? whole : withCommas(whole)) + (frac ? `.${frac}` : "");
  return r < 0 ? `-${shown}` : shown;
}

/** TEXT with the formats the engine knows: zero padding, fixed decimals and percentages. */
export function formatText(x: number, format: string): string {
  const zeros = /^0+$/.exec(format);
  if (zeros) {
    const r = roundHalfUp(x, 0);
    const body = fixedDigits(Math.abs(r), 0).padStart(format.length, "0");
    return r < 0 ? `-${body}` : body;
  }
  const percent = /^0(?:\.(0+))?%$/.exec(format);
  if (percent) {
    const places = percent[1]?.length ?? 0;
    return `${fixedDigits(roundHalfUp(x * 100, places), places)}%`;
  }
  const decimals = /^0\.(0+)$/.exec(format);
  if (decimals) return fixedDigits(roundHalfUp(x, decimals[1]!.length), decimals[1]!.length);
  return toText(x);
}

function proper(text: string): string {
  let out = "";
  let start = true;
  for (const ch of text.toLowerCase()) {
    const letter = /[a-zà-ÿ]/.test(ch);
    out += start && letter ? ch.toUpperCase() : ch;
    start = /\s/.test(ch) || ch === "-";
  }
  return out;
}

function substitute(args: Value[]): string {
  const text = str(args[0]);
  const from = str(args[1]);
  const to = str(args[2]);
  if (from === "") return text;
  if (args[3] === undefined) return text.split(from).join(to);
  const nth = int(args[3]);
  if (nth < 1) fail("#VALUE!", "SUBSTITUTE: instance must be at least 1");
  let at = -1;
  for (let i = 0; i < nth; i++) {
    at = text.indexOf(from, at + 1);
    if (at < 0) return text;
  }
  return text.slice(0, at) + to + text.slice(at + from.length);
}

/** The position of the n-th delimiter (negative n counts from the end), or -1. */
function delimiterAt(text: string, delimiter: string, n: number, insensitive: boolean): number {
  const hay = insensitive ? text.toLowerCase() : text;
  const needle = insensitive ? delimiter.toLowerCase() : delimiter;
  if (n > 0) {
    let at = -needle.length;
    for (let i = 0; i < n; i++) {
      at = hay.indexOf(needle, at + needle.length);
      if (at < 0) return -1;
    }
    return at;
  }
  let at = hay.length + needle.length;
  for (let i = 0; i < -n; i++) {
    at = hay.lastIndexOf(needle, at - needle.length);
    if (at < 0) return -1;
  }
  return at;
}

function textAround(name: "TEXTBEFORE" | "TEXTAFTER", args: Value[]): Value {
  const text = str(args[0]);
  const delimiter = str(args[1]);
  const n = int(args[2], 1);
  const insensitive = int(args[3], 0) === 1;
  const matchEnd = int(args[4], 0) === 1;
  if (n === 0 || Math.abs(n) > Math.max(text.length, 1)) fail("#VALUE!", `${name}: instance out of range`);
  let at = delimiter === "" ? (n > 0 ? 0 : text.length) : delimiterAt(text, delimiter, n, insensitive);
  let width = delimiter.length;
  // With match_end, the end of the text (the start, counting backwards) is one more delimiter.
  if (at < 0 && matchEnd && delimiterAt(text, delimiter, n > 0 ? n - 1 : n + 1, insensitive) >= 0) {
    at = n > 0 ? text.length : 0;
    width = 0;
  }
  if (at < 0) {
    if (args[5] !== undefined) return args[5];
    return fail("#N/A", `${name}: delimiter not found`);
  }
  return name === "TEXTBEFORE" ? text.slice(0, at) : text.slice(at + width);
}

function find(name: "FIND" | "SEARCH", args: Value[]): number {
  const needle = str(args[0]);
  const hay = str(args[1]);
  const start = int(args[2], 1);
  if (start < 1 || start > hay.length + 1) fail("#VALUE!", `${name} not found`);
  const at = name === "FIND" ? hay.indexOf(needle, start - 1) : hay.toLowerCase().indexOf(needle.toLowerCase(), start - 1);
  if (at < 0) fail("#VALUE!", `${name} not found`);
  return at + 1;
}

export const TEXT_FUNCTIONS: readonly LibraryFunction[] = [
  eager("CHAR", (a) => {
    const n = int(a[0]);
    if (n < 1 || n > 255) fail("#VALUE!", "CHAR: code must lie in 1..255");
    return String.fromCharCode(n);
  }),
  eager("CLEAN", (a) => str(a[0]).replace(/[\u0000-\u001f]/g, "")),
  eager("CODE", (a) => {
    const t = str(a[0]);
    if (t === "") fail("#VALUE!", "CODE of an empty text");
    return t.charCodeAt(0);
  }),
  eager("CONCAT", joinAll),
  eager("CONCATENATE", joinAll),
  eager("EXACT", (a) => str(a[0]) === str(a[1])),
  eager("FIND", (a) => find("FIND", a), { core: true }),
  eager("FIXED", fixed),
  eager("LEFT", (a) => str(a[0]).slice(0, count("LEFT", a[1], 1)), { core: true }),
  eager("LEN", (a) => str(a[0]).length, { core: true }),
  eager("LOWER", (a) => str(a[0]).toLowerCase(), { core: true }),
  eager(
    "MID",
    (a) => {
      const start = int(a[1]);
      if (start < 1) fail("#VALUE!", "MID: start must be at least 1");
      return str(a[0]).substr(start - 1, count("MID", a[2], 0));
    },
    { core: true },
  ),
  eager("NUMBERVALUE", (a) => {
    const decimal = str(a[1], ".");
    const group = str(a[2], ",");
    let t = str(a[0]).replace(/\s/g, "");
    if (t === "") return 0;
    if (group !== "") t = t.split(group[0]!).join("");
    if (decimal !== "" && decimal[0] !== ".") t = t.replace(decimal[0]!, ".");
    let scale = 1;
    while (t.endsWith("%")) {
      scale /= 100;
      t = t.slice(0, -1);
    }
    const n = readNumber(t);
    if (n === null) fail("#VALUE!", "NUMBERVALUE cannot parse");
    return n * scale;
  }),
  eager("PROPER", (a) => proper(str(a[0])), { core: true }),
  ...REGEX_FUNCTIONS,
  eager(
    "REPLACE",
    (a) => {
      const text = str(a[0]);
      const start = int(a[1]);
      if (start < 1) fail("#VALUE!", "REPLACE: start must be at least 1");
      const n = count("REPLACE", a[2], 0);
      return text.slice(0, start - 1) + str(a[3]) + text.slice(start - 1 + n);
    },
    { core: true },
  ),
  eager(
    "REPT",
    (a) => {
      const n = int(a[1]);
      if (n < 0) fail("#VALUE!", "REPT count >= 0");
      return str(a[0]).repeat(Math.min(n, 32_000));
    },
    { core: true },
  ),
  eager(
    "RIGHT",
    (a) => {
      const t = str(a[0]);
      const n = count("RIGHT", a[1], 1);
      return n === 0 ? "" : t.slice(-n);
    },
    { core: true },
  ),
  eager("SEARCH", (a) => find("SEARCH", a), { core: true }),
  eager("SUBSTITUTE", substitute, { core: true }),
  eager("TEXT", (a) => formatText(num(a[0]), str(a[1])), { core: true }),
  eager("TEXTAFTER", (a) => textAround("TEXTAFTER", a)),
  eager("TEXTBEFORE", (a) => textAround("TEXTBEFORE", a)),
  eager("TEXTJOIN", (a) => {
    const delimiter = str(a[0]);
    const skipEmpty = bool(a[1], true);
    const parts = flatten(a.slice(2))
      .map((v) => toText(v))
      .filter((t) => !skipEmpty || t !== "");
    return parts.join(delimiter);
  }),
  eager("TEXTSPLIT", (a) => {
    const text = str(a[0]);
    const delimiter = str(a[1]);
    if (delimiter === "") return text;
    const parts: Scalar[] = text.split(delimiter);
    return checkedArray(1, parts.length, parts);
  }),
  eager("TRIM", (a) => str(a[0]).replace(/\s+/g, " ").trim(), { core: true }),
  eager("UNICHAR", (a) => {
    const n = int(a[0]);
    if (n < 1 || n > 0x10ffff || (n >= 0xd800 && n <= 0xdfff)) fail("#VALUE!", "UNICHAR: code point out of range");
    return String.fromCodePoint(n);
  }),
  eager("UNICODE", (a) => {
    const t = str(a[0]);
    if (t === "") fail("#VALUE!", "UNICODE of an empty text");
    return t.codePointAt(0)!;
  }),
  eager("UPPER", (a) => str(a[0]).toUpperCase(), { core: true }),
  eager(
    "VALUE",
    (a) => {
      const v = a[0]!;
      if (isUncertain(v)) return v.value;
      if (typeof v === "number") return v;
      const n = readNumber(str(v).trim().replace(",", "."));
      if (n === null) fail("#VALUE!", "VALUE cannot parse");
      return n;
    },
    { core: true },
  ),
];
