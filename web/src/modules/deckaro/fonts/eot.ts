// TrueType wrapped as Embedded OpenType (version 0x00020001, uncompressed), the form a PPTX
// package carries its fonts in.
export const INCOMPLETE_TTF = "Police TrueType incomplète.";

class FontTables {
  private readonly view: DataView;
  readonly tables = new Map<string, { offset: number; length: number }>();

  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const count = bytes.length >= 12 ? this.view.getUint16(4) : 0;
    for (let i = 0; i < count && 12 + 16 * (i + 1) <= bytes.length; i += 1) {
      const record = 12 + 16 * i;
      const tag = String.fromCharCode(...bytes.subarray(record, record + 4));
      const offset = this.view.getUint32(record + 8), length = this.view.getUint32(record + 12);
      if (offset + length <= bytes.length) this.tables.set(tag, { offset, length });
    }
  }

  u16(table: string, at: number): number {
    const t = this.tables.get(table)!;
    return at + 2 <= t.length ? this.view.getUint16(t.offset + at) : 0;
  }

  u32(table: string, at: number): number {
    const t = this.tables.get(table)!;
    return at + 4 <= t.length ? this.view.getUint32(t.offset + at) : 0;
  }

  slice(table: string, at: number, length: number): Uint8Array {
    const t = this.tables.get(table)!;
    const out = new Uint8Array(length);
    if (at < t.length) out.set(this.bytes.subarray(t.offset + at, t.offset + Math.min(t.length, at + length)));
    return out;
  }

  /** The first Windows-platform name with `nameId`, as UTF-16 little-endian bytes. */
  windowsName(nameId: number): Uint8Array {
    const count = this.u16("name", 2), storage = this.u16("name", 4);
    for (let i = 0; i < count; i += 1) {
      const record = 6 + 12 * i;
      if (this.u16("name", record) !== 3 || this.u16("name", record + 6) !== nameId) continue;
      const length = this.u16("name", record + 8), offset = this.u16("name", record + 10);
      const big = this.slice("name", storage + offset, length & ~1);
      const little = new Uint8Array(big.length);
      for (let at = 0; at + 1 < big.length; at += 2) (little[at] = big[at + 1]), (little[at + 1] = big[at]);
      return little;
    }
    return new Uint8Array(0);
  }
}

export function ttfToFntdata(ttf: Uint8Array): Uint8Array {
  const font = new FontTables(ttf);
  if (!["OS/2", "head", "name"].every((t) => font.tables.has(t))) throw new Error(INCOMPLETE_TTF);
  const names = [1, 2, 5, 4].map((id) => font.windowsName(id));
  const header = 82;
  const namesSize = names.reduce((sum, n) => sum + 4 + n.length, 0);
  // The first name has no padding before it (Padding1 is part of the header); the root string is empty.
  const size = header + namesSize - 2 + 4 + ttf.length;
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  const os2Length = font.tables.get("OS/2")!.length;
  view.setUint32(0, size, true);
  view.setUint32(4, ttf.length, true);
  view.setUint32(8, 0x00020001, true);
  view.setUint32(12, 0, true);
  out.set(font.slice("OS/2", 32, 10), 16);
  view.setUint8(26, 1);
  view.setUint8(27, font.u16("OS/2", 62) & 1);
  view.setUint32(28, font.u16("OS/2", 4), true);
  view.setUint16(32, font.u16("OS/2", 8), true);
  view.setUint16(34, 0x504c, true);
  [42, 46, 50, 54].forEach((at, i) => view.setUint32(36 + 4 * i, font.u32("OS/2", at), true));
  if (os2Length >= 86) [78, 82].forEach((at, i) => view.setUint32(52 + 4 * i, font.u32("OS/2", at), true));
  view.setUint32(60, font.u32("head", 8), true);
  // Reserved1-4 (64..79) and Padding1 (80..81) stay zero.
  let at = 82;
  names.forEach((name, i) => {
    if (i > 0) at += 2; // the padding before every name but the first, which Padding1 precedes
    view.setUint16(at, name.length, true);
    out.set(name, at + 2);
    at += 2 + name.length;
  });
  at += 4; // Padding5 and RootStringSize, both zero
  out.set(ttf, at);
  return out;
}
