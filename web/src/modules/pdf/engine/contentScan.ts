// A reader of page content (the operators that draw a page) that finds every text-showing
// operator (Tj, TJ, ' and ") with the byte range of its operand, so that the text of chosen
// operators can be taken out while every other byte stays as it was. Anything it does not
// understand stops it (null): removing text is only done when the content is read exactly.

export type TextOperator = "Tj" | "TJ" | "'" | '"';

/** One part of a text operand: the bytes of a string, or a TJ array's number. */
export type OperandPart = { readonly bytes: Uint8Array } | { readonly number: number };

export interface TextShow {
  readonly operator: TextOperator;
  /** Byte range of the string (or array) operand. */
  readonly operandStart: number;
  readonly operandEnd: number;
  /** Byte range of the operator keyword. */
  readonly operatorStart: number;
  readonly operatorEnd: number;
  readonly parts: readonly OperandPart[];
}

export const MAX_CONTENT_BYTES = 64 * 1024 * 1024;

const isSpace = (b: number) => b === 0 || b === 9 || b === 10 || b === 12 || b === 13 || b === 32;
const isDelimiter = (b: number) =>
  b === 0x28 || b === 0x29 || b === 0x3c || b === 0x3e || b === 0x5b || b === 0x5d || b === 0x7b || b === 0x7d || b === 0x2f || b === 0x25;

interface Operand {
  readonly start: number;
  readonly end: number;
  readonly type: "string" | "array" | "other";
  readonly parts: OperandPart[];
}

class Malformed extends Error {}

function readLiteral(bytes: Uint8Array, at: number): { end: number; value: Uint8Array } {
  const out: number[] = [];
  let depth = 1;
  let i = at + 1;
  while (i < bytes.length) {
    const b = bytes[i];
    if (b === 0x5c) {
      const next = bytes[i + 1];
      if (next === undefined) throw new Malformed();
      const simple: Record<number, number> = { 0x6e: 10, 0x72: 13, 0x74: 9, 0x62: 8, 0x66: 12, 0x28: 0x28, 0x29: 0x29, 0x5c: 0x5c };
      if (next in simple) {
        out.push(simple[next]);
        i += 2;
      } else if (next >= 0x30 && next <= 0x37) {
        let value = 0;
        let n = 0;
        while (n < 3 && bytes[i + 1 + n] >= 0x30 && bytes[i + 1 + n] <= 0x37) value = value * 8 + (bytes[i + 1 + n++] - 0x30);
        out.push(value & 0xff);
        i += 1 + n;
      } else if (next === 13 || next === 10) {
        i += next === 13 && bytes[i + 2] === 10 ? 3 : 2;
      } else {
        out.push(next);
        i += 2;
      }
      continue;
    }
    if (b === 0x28) depth++;
    if (b === 0x29 && --depth === 0) return { end: i + 1, value: Uint8Array.from(out) };
    out.push(b);
    i++;
  }
  throw new Malformed();
}

function readHex(bytes: Uint8Array, at: number): { end: number; value: Uint8Array } {
  const digits: number[] = [];
  let i = at + 1;
  for (; i < bytes.length && bytes[i] !== 0x3e; i++) {
    const b = bytes[i];
    if (isSpace(b)) continue;
    const d = b >= 0x30 && b <= 0x39 ? b - 0x30 : b >= 0x61 && b <= 0x66 ? b - 87 : b >= 0x41 && b <= 0x46 ? b - 55 : -1;
    if (d < 0) throw new Malformed();
    digits.push(d);
  }
  if (i >= bytes.length) throw new Malformed();
  if (digits.length % 2) digits.push(0);
  const value = new Uint8Array(digits.length / 2);
  for (let k = 0; k < value.length; k++) value[k] = digits[2 * k] * 16 + digits[2 * k + 1];
  return { end: i + 1, value };
}

/** The index just after the EI that ends the inline image begun before `from`. */
function skipInlineImage(bytes: Uint8Array, from: number): number {
  for (let i = from; i + 2 < bytes.length + 1; i++) {
    if (bytes[i] === 0x45 && bytes[i + 1] === 0x49 && isSpace(bytes[i - 1]) && (i + 2 === bytes.length || isSpace(bytes[i + 2]))) return i + 2;
  }
  throw new Malformed();
}

/** Every text-showing operator of `bytes` in content order, or null when the content cannot be read exactly. */
export function scanTextShows(bytes: Uint8Array): TextShow[] | null {
  if (bytes.length > MAX_CONTENT_BYTES) return null;
  try {
    return scan(bytes);
  } catch (error) {
    if (error instanceof Malformed) return null;
    throw error;
  }
}

function scan(bytes: Uint8Array): TextShow[] {
  const shows: TextShow[] = [];
  let operands: Operand[] = [];
  // Open arrays and dictionaries: their start and, for arrays, the parts gathered so far.
  const open: { kind: "[" | "<<"; start: number; parts: OperandPart[] }[] = [];
  const push = (operand: Operand, part?: OperandPart) => {
    const top = open[open.length - 1];
    if (top) {
      if (top.kind === "[" && part) top.parts.push(part);
    } else operands.push(operand);
  };
  let i = 0;
  while (i < bytes.length) {
    const b = bytes[i];
    if (isSpace(b)) {
      i++;
    } else if (b === 0x25) {
      while (i < bytes.length && bytes[i] !== 10 && bytes[i] !== 13) i++;
    } else if (b === 0x28) {
      const { end, value } = readLiteral(bytes, i);
      push({ start: i, end, type: "string", parts: [{ bytes: value }] }, { bytes: value });
      i = end;
    } else if (b === 0x3c && bytes[i + 1] === 0x3c) {
      open.push({ kind: "<<", start: i, parts: [] });
      i += 2;
    } else if (b === 0x3e && bytes[i + 1] === 0x3e) {
      const top = open.pop();
      if (top?.kind !== "<<") throw new Malformed();
      i += 2;
      push({ start: top.start, end: i, type: "other", parts: [] });
    } else if (b === 0x3c) {
      const { end, value } = readHex(bytes, i);
      push({ start: i, end, type: "string", parts: [{ bytes: value }] }, { bytes: value });
      i = end;
    } else if (b === 0x5b) {
      open.push({ kind: "[", start: i, parts: [] });
      i++;
    } else if (b === 0x5d) {
      const top = open.pop();
      if (top?.kind !== "[") throw new Malformed();
      i++;
      push({ start: top.start, end: i, type: "array", parts: top.parts });
    } else if (b === 0x7b || b === 0x7d || b === 0x29 || b === 0x3e) {
      throw new Malformed();
    } else {
      const start = i;
      i++;
      while (i < bytes.length && !isSpace(bytes[i]) && !isDelimiter(bytes[i])) i++;
      const word = String.fromCharCode(...bytes.subarray(start, i));
      if (b === 0x2f) {
        push({ start, end: i, type: "other", parts: [] });
      } else if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(word)) {
        push({ start, end: i, type: "other", parts: [] }, { number: Number(word) });
      } else if (word === "true" || word === "false" || word === "null") {
        push({ start, end: i, type: "other", parts: [] });
      } else {
        if (open.length > 0) throw new Malformed();
        if (word === "BI") i = skipInlineImage(bytes, i);
        const operator = word === "Tj" || word === "TJ" || word === "'" || word === '"' ? word : null;
        if (operator) {
          const operand = operands[operands.length - 1];
          const wanted = operator === "TJ" ? "array" : "string";
          if (operand?.type !== wanted) throw new Malformed();
          shows.push({ operator, operandStart: operand.start, operandEnd: operand.end, operatorStart: start, operatorEnd: i, parts: operand.parts });
        }
        operands = [];
      }
    }
  }
  if (open.length > 0) throw new Malformed();
  return shows;
}
