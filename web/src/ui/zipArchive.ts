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

/** An entry's compressed data, checked to be all there. */
function entryData(bytes: Uint8Array, entry: ZipEntry): Uint8Array {
  const at = entry.localOffset;
  if (at + 30 > bytes.length || u32(bytes, at) !== LOCAL) throw new ZipRefused(`${entry.name} cannot be read (damaged entry)`);
  const start = at + 30 + u16(bytes, at + 26) + u16(bytes, at + 28);
  const data = bytes.subarray(start, start + entry.compressedSize);
  if (data.length < entry.compressedSize) throw new ZipRefused(`${entry.name} cannot be read (cut short)`);
  return data;
}

const tooLarge = (entry: ZipEntry) => new ZipRefused(`${entry.name} inflates to more than the ${sizeText(entry.size)} it declares`);

/** The bytes of a stored entry, which must be exactly what it declares. */
function storedBytes(data: Uint8Array, entry: ZipEntry): Uint8Array {
  if (data.length !== entry.size) throw tooLarge(entry);
  return data.slice();
}

/** The bytes of one entry; refused when they would pass what the entry declared. */
export function inflateEntry(bytes: Uint8Array, entry: ZipEntry): Uint8Array {
  const data = entryData(bytes, entry);
  if (entry.method === 0) return storedBytes(data, entry);
  const out = new Uint8Array(entry.size);
  let length = 0;
  let ended = false;
  const inflate = new Inflate((chunk, final) => {
    if (length + chunk.length > out.length) throw tooLarge(entry);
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

/**
 * Native inflation is handed this many bytes at a time: it inflates each step whole before
 * its output is read, so one step of a "bomb" holds at most about 16 MiB before the refusal.
 */
const NATIVE_STEP = 16 * 1024;

/** Whether the platform inflates raw deflate data itself (several times faster than in script). */
const nativeInflate = (() => {
  try {
    return typeof DecompressionStream === "function" && new DecompressionStream("deflate-raw") !== null;
  } catch {
    return false;
  }
})();

/**
 * The entry's data inflated by the platform, refused as soon as it gives more than declared;
 * null when the platform could not inflate it (damaged, cut short or trailed by other bytes),
 * for the script's inflater to judge.
 */
async function inflatedNatively(data: Uint8Array, entry: ZipEntry): Promise<Uint8Array | null> {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const fed = (async () => {
    for (let i = 0; i < data.length; i += NATIVE_STEP) await writer.write(data.subarray(i, i + NATIVE_STEP) as Uint8Array<ArrayBuffer>);
    await writer.close();
  })();
  fed.catch(() => undefined);
  const out = new Uint8Array(entry.size);
  let length = 0;
  try {
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
      if (length + read.value.length > out.length) throw tooLarge(entry);
      out.set(read.value, length);
      length += read.value.length;
    }
    await fed;
  } catch (error) {
    void reader.cancel().catch(() => undefined);
    if (error instanceof ZipRefused) throw error;
    return null;
  }
  return length === entry.size ? out : null;
}

/**
 * The bytes of one entry, as `inflateEntry` gives them and refused as it refuses them,
 * inflated by the platform where it can.
 */
export async function inflateEntryAsync(bytes: Uint8Array, entry: ZipEntry): Promise<Uint8Array> {
  const data = entryData(bytes, entry);
  if (entry.method === 0) return storedBytes(data, entry);
  return (nativeInflate ? await inflatedNatively(data, entry) : null) ?? inflateEntry(bytes, entry);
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

  /** The part's bytes as `bytesOf` gives them, inflated by the platform where it can. */
  async read(name: string): Promise<Uint8Array | null> {
    const entry = this.entries.get(name);
    return entry ? inflateEntryAsync(this.bytes, entry) : null;
  }

  /** The part as UTF-8 text, or null when the package has no such part. */
  textOf(name: string): string | null {
    const bytes = this.bytesOf(name);
    return bytes ? new TextDecoder().decode(bytes) : null;
  }
}

export const OFFICE_ZIP_LIMITS: ZipLimits = { maxEntries: 10_000, maxPartBytes: 64 * MiB, maxTotalBytes: 160 * MiB };
