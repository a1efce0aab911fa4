// Reading the parts of a ZIP package (office files) from outside the program without trusting
// it: the central directory is read first and the package refused when it holds too many
// entries or declares more bytes than the limits allow; then each part is inflated in small
// steps and refused as soon as it gives more than it declared or than its limit, so a
// compressed "bomb" is stopped after a few megabytes instead of filling the memory.
import { Inflate } from "fflate";
import { byteSizeText } from "./byteSize";

export interface ZipLimits {
  /** The most entries the directory may list. */
  readonly maxEntries: number;
  /** The most bytes one part may inflate to. */
  readonly maxPartBytes: number;
  /** The most bytes all parts together may inflate to. */
  readonly maxTotalBytes: number;
}

export interface ZipEntry {
  readonly name: string;
  readonly method: number;
  readonly compressedSize: number;
  readonly size: number;
  readonly localOffset: number;
}

/** A package or part refused; the message says why, for the user. */
export class ZipRefused extends Error {}

const MiB = 1024 * 1024;
/** A size as the refusals state it. */
export const sizeText = (bytes: number) => byteSizeText(bytes, "en", [0, 0, 1]);

const u16 = (b: Uint8Array, i: number) => b[i]! | (b[i + 1]! << 8);
const u32 = (b: Uint8Array, i: number) => (b[i]! | (b[i + 1]! << 8) | (b[i + 2]! << 16) | (b[i + 3]! << 24)) >>> 0;

const EOCD = 0x06054b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;

/** True when the bytes start as a ZIP package does. */
export const looksLikeZip = (bytes: Uint8Array) => bytes.length >= 4 && u32(bytes, 0) === LOCAL;

/** The entries of the package's central directory, checked against `limits`. */
export function readZipDirectory(bytes: Uint8Array, limits: ZipLimits): ZipEntry[] {
  // The end record sits in the last 22 bytes plus a comment of at most 64 KiB.
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 0xffff); i--) {
    if (u32(bytes, i) === EOCD) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new ZipRefused("the archive cannot be read (no directory)");
  const count = u16(bytes, end + 10);
  const dirSize = u32(bytes, end + 12);
  const dirOffset = u32(bytes, end + 16);
  if (count === 0xffff || dirOffset === 0xffffffff) throw new ZipRefused("ZIP64 archives are not read");
  if (count > limits.maxEntries) throw new ZipRefused(`the archive lists ${count} parts, more than ${limits.maxEntries}`);
  if (dirOffset + dirSize > end) throw new ZipRefused("the archive cannot be read (damaged directory)");
  const entries: ZipEntry[] = [];
  let total = 0;
  const names = new TextDecoder();
  for (let at = dirOffset, n = 0; n < count; n++) {
    if (at + 46 > end || u32(bytes, at) !== CENTRAL) throw new ZipRefused("the archive cannot be read (damaged directory)");
    const flags = u16(bytes, at + 8);
    const method = u16(bytes, at + 10);
    const compressedSize = u32(bytes, at + 20);
    const size = u32(bytes, at + 24);
    const nameLength = u16(bytes, at + 28);
    const extraLength = u16(bytes, at + 30);
    const commentLength = u16(bytes, at + 32);
    const localOffset = u32(bytes, at + 42);
    const name = names.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extraLength + commentLength;
    if (flags & 1) throw new ZipRefused(`${name} is encrypted`);
    if (size === 0xffffffff || compressedSize === 0xffffffff || localOffset === 0xffffffff) throw new ZipRefused("ZIP64 archives are not read");
    if (method !== 0 && method !== 8) throw new ZipRefused(`${name} is compressed in a way that is not read (method ${method})`);
    if (size > limits.maxPartBytes) throw new ZipRefused(`${name} inflates to ${sizeText(size)}, more than the ${sizeText(limits.maxPartBytes)} a part may hold`);
    total += size;
    if (total > limits.maxTotalBytes) throw new ZipRefused(`the archive inflates to more than the ${sizeText(limits.maxTotalBytes)} a package may hold`);
    entries.push({ name, method, compressedSize, size, localOffset });
  }
  return entries;
}

/** Inflate input is handed over this many bytes at a time: one step gives at most about a thousand times as much (4 MiB). */
const STEP = 4 * 1024;

/** The bytes of one entry; refused when they would pass what the entry declared. */
export function inflateEntry(bytes: Uint8Array, entry: ZipEntry): Uint8Array {
  const at = entry.localOffset;
  if (at + 30 > bytes.length || u32(bytes, at) !== LOCAL) throw new ZipRefused(`${entry.name} cannot be read (damaged entry)`);
  const start = at + 30 + u16(bytes, at + 26) + u16(bytes, at + 28);
  const data = bytes.subarray(start, start + entry.compressedSize);
  if (data.length < entry.compressedSize) throw new ZipRefused(`${entry.name} cannot be read (cut short)`);
  const tooLarge = () => new ZipRefused(`${entry.name} inflates to more than the ${sizeText(entry.size)} it declares`);
  if (entry.method === 0) {
    if (data.length !== entry.size) throw tooLarge();
    return data.slice();
  }
  const out = new Uint8Array(entry.size);
  let length = 0;
  let ended = false;
  const inflate = new Inflate((chunk, final) => {
    if (length + chunk.length > out.length) throw tooLarge();
    out.set(chunk, length);
    length += chunk.length;
    if (final) ended = true;
  });
  try {
    for (let i = 0; i < data.length && !ended; i += STEP) inflate.push(data.subarray(i, i + STEP), i + STEP >= data.length);
  } catch (error) {
    if (error instanceof ZipRefused) throw error;
    throw new ZipRefused(`${entry.name} cannot be read (damaged data)`);
  }
  if (length !== entry.size) throw new ZipRefused(`${entry.name} cannot be read (its size does not match)`);
  return out;
}

/** A checked package: its directory, and its parts inflated on demand within the limits. */
export class ZipPackage {
  readonly entries: ReadonlyMap<string, ZipEntry>;

  constructor(
    private readonly bytes: Uint8Array,
    limits: ZipLimits,
  ) {
    this.entries = new Map(readZipDirectory(bytes, limits).map((e) => [e.name, e]));
  }

  has(name: string): boolean {
    return this.entries.has(name);
  }

  /** The part's bytes, or null when the package has no such part. */
  bytesOf(name: string): Uint8Array | null {
    const entry = this.entries.get(name);
    return entry ? inflateEntry(this.bytes, entry) : null;
  }

  /** The part as UTF-8 text, or null when the package has no such part. */
  textOf(name: string): string | null {
    const bytes = this.bytesOf(name);
    return bytes ? new TextDecoder().decode(bytes) : null;
  }
}

export const OFFICE_ZIP_LIMITS: ZipLimits = { maxEntries: 10_000, maxPartBytes: 64 * MiB, maxTotalBytes: 160 * MiB };
