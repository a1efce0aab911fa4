// The program's fonts travel as WOFF 1.0; exports need plain TrueType (sfnt) data.
export class FontConversionError extends Error {}

export const INVALID_WOFF = "Police WOFF invalide.";

// Through a Response rather than a Blob: the same stream in the page, and the one the test
// DOM (whose Blob has no stream()) also offers, so benches that write decks embed real fonts.
async function inflate(data: Uint8Array): Promise<Uint8Array> {
  const stream = new Response(data as BodyInit).body!.pipeThrough(new DecompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

interface Table {
  readonly tag: string;
  readonly checksum: number;
  readonly data: Uint8Array;
}

const tagOf = (view: DataView, at: number) => String.fromCharCode(view.getUint8(at), view.getUint8(at + 1), view.getUint8(at + 2), view.getUint8(at + 3));

async function readTables(bytes: Uint8Array): Promise<{ flavor: number; tables: Table[] }> {
  if (bytes.length < 44) throw new FontConversionError(INVALID_WOFF);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (tagOf(view, 0) !== "wOFF") throw new FontConversionError(INVALID_WOFF);
  const flavor = view.getUint32(4);
  const count = view.getUint16(12);
  if (44 + count * 20 > bytes.length) throw new FontConversionError(INVALID_WOFF);
  const tables: Table[] = [];
  for (let i = 0; i < count; i += 1) {
    const entry = 44 + i * 20;
    const tag = tagOf(view, entry);
    const offset = view.getUint32(entry + 4), compressed = view.getUint32(entry + 8), length = view.getUint32(entry + 12), checksum = view.getUint32(entry + 16);
    if (offset + compressed > bytes.length) throw new FontConversionError(INVALID_WOFF);
    const raw = bytes.subarray(offset, offset + compressed);
    let data: Uint8Array;
    try {
      data = compressed < length ? await inflate(raw) : raw.slice();
    } catch {
      throw new FontConversionError(INVALID_WOFF);
    }
    if (data.length !== length) throw new FontConversionError(INVALID_WOFF);
    if (tag !== "DSIG") tables.push({ tag, checksum, data });
  }
  return { flavor, tables };
}

const padded = (n: number) => (n + 3) & ~3;

/** The sfnt font inside a WOFF 1.0 file, with a recomputed whole-font checksum. */
export async function woffToTtf(bytes: Uint8Array): Promise<Uint8Array> {
  const { flavor, tables } = await readTables(bytes);
  tables.sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));
  const n = tables.length;
  let power = 1, log = 0;
  while (power * 2 <= n) (power *= 2), (log += 1);
  const headerSize = 12 + 16 * n;
  const total = tables.reduce((size, t) => size + padded(t.data.length), headerSize);
  const out = new Uint8Array(total);
  const view = new DataView(out.buffer);
  view.setUint32(0, flavor);
  view.setUint16(4, n);
  view.setUint16(6, 16 * power);
  view.setUint16(8, log);
  view.setUint16(10, 16 * n - 16 * power);
  let offset = headerSize;
  let headOffset = -1;
  tables.forEach((table, i) => {
    const record = 12 + 16 * i;
    for (let c = 0; c < 4; c += 1) view.setUint8(record + c, table.tag.charCodeAt(c));
    view.setUint32(record + 4, table.checksum);
    view.setUint32(record + 8, offset);
    view.setUint32(record + 12, table.data.length);
    out.set(table.data, offset);
    if (table.tag === "head" && table.data.length >= 12) headOffset = offset;
    offset += padded(table.data.length);
  });
  if (headOffset >= 0) {
    view.setUint32(headOffset + 8, 0);
    view.setUint32(headOffset + 8, (0xb1b0afba - fontChecksum(out)) >>> 0);
  }
  return out;
}

/** The 32-bit sum of the font as big-endian words, the rule its checkSumAdjustment satisfies. */
export function fontChecksum(font: Uint8Array): number {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  let sum = 0;
  for (let at = 0; at + 4 <= font.length; at += 4) sum = (sum + view.getUint32(at)) >>> 0;
  return sum;
}
