// The parts of an office package in memory, read and packed once per export. Deflate at a low
// level: on a sheet's XML it is several times faster than the default for a file about a fifth
// larger, and a million-cell export spends its time nowhere else once the cells are written.
// A big part is deflated in pieces, each ending on a byte boundary so that the pieces joined
// are one stream: other threads can deflate them at the same time.
import { Deflate, unzipSync } from "fflate";
import { joinBytes } from "../../../ui/joinBytes";

/** Each part's bytes, or the stream its bytes were deflated from as they were written. */
export type Parts = Record<string, Uint8Array | PartStream>;

const decoder = new TextDecoder();
const encoder = new TextEncoder();

export const readParts = (bytes: Uint8Array): Parts => unzipSync(bytes);
export function partText(parts: Parts, name: string): string | undefined {
  const part = parts[name];
  if (part instanceof PartStream) throw new Error(`${name}: a part deflated as it was written cannot be read back`);
  return part ? decoder.decode(part) : undefined;
}
export const setPart = (parts: Parts, name: string, text: string) => {
  parts[name] = encoder.encode(text);
};

export const DEFLATE_LEVEL = 1;

/** Bytes of a part deflated at a time: small enough to share a sheet among a few threads, large enough that the joins cost nothing. */
export const PIECE_BYTES = 4 << 20;

/** One piece of a part, deflated: its raw deflate stream, and the CRC and length of what it holds. */
export interface DeflatedPiece {
  readonly data: Uint8Array;
  readonly crc: number;
  readonly size: number;
}

/** Deflates one piece of a part, somewhere. */
export type PieceDeflater = (piece: Uint8Array, last: boolean) => Promise<DeflatedPiece>;

const joined = (chunks: readonly Uint8Array[]): Uint8Array => (chunks.length === 1 ? chunks[0]! : joinBytes(chunks));

/**
 * One piece of a part as raw deflate: the last piece ends the stream, every other one ends on
 * a byte boundary (a sync flush), so that the next piece's stream may follow it.
 */
export function deflatePiece(piece: Uint8Array, last: boolean): DeflatedPiece {
  const out: Uint8Array[] = [];
  const stream = new Deflate({ level: DEFLATE_LEVEL }, (chunk) => out.push(chunk));
  stream.push(piece, last);
  if (!last) stream.flush(true);
  return { data: joined(out), crc: crc32(piece), size: piece.length };
}

export interface PieceRequest {
  readonly id: number;
  readonly piece: Uint8Array;
  readonly last: boolean;
}
export interface PieceAnswer {
  readonly id: number;
  readonly out: DeflatedPiece;
}

/** What the pool needs of a thread: a Web Worker, or Node's worker in the benchmarks. */
export interface PieceThread {
  postMessage(message: PieceRequest, transfer: Transferable[]): void;
  onmessage: ((event: { data: PieceAnswer }) => void) | null;
  onerror: ((event: { message?: string }) => void) | null;
  terminate(): void;
}

/**
 * Up to `size` threads made by `start` when the first piece comes, each given the next piece
 * as soon as it is free; `close` ends them.
 */
export function deflatePool(start: () => PieceThread, size: number): { deflate: PieceDeflater; close(): void } {
  const threads: PieceThread[] = [];
  const idle: PieceThread[] = [];
  const waiting: { request: PieceRequest; done: (out: DeflatedPiece) => void; failed: (e: Error) => void }[] = [];
  const running = new Map<number, { done: (out: DeflatedPiece) => void; failed: (e: Error) => void }>();
  let next = 0;
  const give = (thread: PieceThread) => {
    const job = waiting.shift();
    if (!job) return void idle.push(thread);
    running.set(job.request.id, job);
    thread.postMessage(job.request, [job.request.piece.buffer as ArrayBuffer]);
  };
  const failAll = (message: string) => {
    for (const job of [...running.values(), ...waiting]) job.failed(new Error(message));
    running.clear();
    waiting.length = 0;
  };
  const deflate: PieceDeflater = (piece, last) =>
    new Promise((done, failed) => {
      // A copy of its own, handed over to the thread.
      waiting.push({ request: { id: next++, piece: piece.slice(), last }, done, failed });
      const free = idle.pop();
      if (free) return give(free);
      if (threads.length >= size) return;
      const thread = start();
      thread.onmessage = ({ data }) => {
        running.get(data.id)?.done(data.out);
        running.delete(data.id);
        give(thread);
      };
      thread.onerror = (event) => failAll(event.message || "the deflate thread stopped");
      threads.push(thread);
      give(thread);
    });
  return { deflate, close: () => threads.forEach((t) => t.terminate()) };
}

const inPlace: PieceDeflater = async (piece, last) => deflatePiece(piece, last);

let crcTable: Uint32Array | null = null;

function crc32(bytes: Uint8Array): number {
  const table = (crcTable ??= Uint32Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  }));
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

const CRC_POLY = 0xedb88320;

/** a(x)·b(x) modulo the CRC's polynomial, in its reflected bit order. */
function multModP(a: number, b: number): number {
  let p = 0;
  for (let m = 0x80000000; m !== 0; m >>>= 1) {
    if (a & m) p ^= b;
    b = b & 1 ? (b >>> 1) ^ CRC_POLY : b >>> 1;
  }
  return p >>> 0;
}

/** x^(8·bytes) modulo the polynomial: what a CRC is multiplied by when `bytes` more follow it. */
function shiftFor(bytes: number): number {
  let p = 0x80000000; // x^0
  let square = 0x40000000; // x^1, squared at each bit of the exponent
  for (let n = bytes * 8; n > 0; n = Math.floor(n / 2)) {
    if (n % 2 === 1) p = multModP(square, p);
    square = multModP(square, square);
  }
  return p;
}

/** The CRC of two byte runs one after the other, from the CRC of each and the second's length. */
export const crcCombine = (first: number, second: number, secondLength: number) => (multModP(shiftFor(secondLength), first) ^ second) >>> 0;

/** The pieces of one part joined: one deflate stream, with the CRC and length of the whole. */
function joinPieces(pieces: readonly DeflatedPiece[]): DeflatedPiece {
  let crc = 0;
  let size = 0;
  for (const p of pieces) {
    crc = size === 0 ? p.crc : crcCombine(crc, p.crc, p.size);
    size += p.size;
  }
  return { data: joined(pieces.map((p) => p.data)), crc, size };
}

function deflatePart(bytes: Uint8Array, deflate: PieceDeflater): Promise<DeflatedPiece> {
  if (bytes.length <= PIECE_BYTES) return Promise.resolve(deflatePiece(bytes, true));
  const pieces: Promise<DeflatedPiece>[] = [];
  for (let at = 0; at < bytes.length; at += PIECE_BYTES) pieces.push(deflate(bytes.subarray(at, at + PIECE_BYTES), at + PIECE_BYTES >= bytes.length));
  return Promise.all(pieces).then(joinPieces);
}

/** Texts are gathered to about this many characters before they are encoded. */
const TEXT_BATCH = 1 << 16;

/**
 * A part written as a run of texts, encoded and deflated piece by piece while the rest is
 * still being written: the whole part is never held as one text or one array of bytes.
 */
export class PartStream {
  private buffer = new Uint8Array(PIECE_BYTES);
  private at = 0;
  private texts: string[] = [];
  private held = 0;
  private readonly pieces: Promise<DeflatedPiece>[] = [];
  private ended: Promise<DeflatedPiece> | null = null;

  constructor(private readonly deflate: PieceDeflater = inPlace) {}

  write(text: string): void {
    if (this.ended) throw new Error("the part was already ended");
    this.texts.push(text);
    this.held += text.length;
    if (this.held >= TEXT_BATCH) this.encode();
  }

  private encode(): void {
    let text = this.texts.length === 1 ? this.texts[0]! : this.texts.join("");
    this.texts = [];
    this.held = 0;
    for (;;) {
      const { read, written } = encoder.encodeInto(text, this.buffer.subarray(this.at));
      this.at += written;
      if (read === text.length) return;
      text = text.slice(read);
      this.send(false);
    }
  }

  private send(last: boolean): void {
    this.pieces.push(this.deflate(this.buffer.subarray(0, this.at), last));
    this.buffer = last ? new Uint8Array(0) : new Uint8Array(PIECE_BYTES);
    this.at = 0;
  }

  /** The part's deflated stream, once every piece is. */
  end(): Promise<DeflatedPiece> {
    if (!this.ended) {
      this.encode();
      this.send(true);
      this.ended = Promise.all(this.pieces).then(joinPieces);
    }
    return this.ended;
  }
}

/** The MS-DOS time and date of a moment, as the entries of a package carry it. */
function dosTime(d: Date): [number, number] {
  return [(d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1), (Math.max(0, d.getFullYear() - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate()];
}

/**
 * The package in the parts' order; the `stored` ones go uncompressed. Big parts are deflated
 * in pieces through `deflate` (another thread's), in place without it.
 */
export async function packParts(parts: Parts, stored: readonly string[] = [], deflate: PieceDeflater = inPlace): Promise<Uint8Array> {
  const [time, date] = dosTime(new Date());
  const entries = await Promise.all(
    Object.entries(parts).map(async ([name, part]) => {
      const kept = stored.includes(name) && part instanceof Uint8Array;
      const body = part instanceof PartStream ? await part.end() : kept ? { data: part, crc: crc32(part), size: part.length } : await deflatePart(part, deflate);
      return { name: encoder.encode(name), utf8: /[^\x00-\x7f]/.test(name), method: kept ? 0 : 8, crc: body.crc, size: body.size, data: body.data };
    }),
  );
  const local = entries.reduce((n, e) => n + 30 + e.name.length + e.data.length, 0);
  const central = entries.reduce((n, e) => n + 46 + e.name.length, 0);
  const out = new Uint8Array(local + central + 22);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v: number) => (view.setUint16(at, v, true), (at += 2));
  const u32 = (v: number) => (view.setUint32(at, v >>> 0, true), (at += 4));
  const offsets: number[] = [];
  const common = (e: (typeof entries)[number]) => {
    u16(20); // version needed: deflate
    u16(e.utf8 ? 0x0800 : 0);
    u16(e.method);
    u16(time);
    u16(date);
    u32(e.crc);
    u32(e.data.length);
    u32(e.size);
    u16(e.name.length);
    u16(0); // no extra field
  };
  for (const e of entries) {
    offsets.push(at);
    u32(0x04034b50);
    common(e);
    out.set(e.name, at);
    at += e.name.length;
    out.set(e.data, at);
    at += e.data.length;
  }
  const centralAt = at;
  entries.forEach((e, i) => {
    u32(0x02014b50);
    u16(20); // made by: MS-DOS attributes, version 2.0
    common(e);
    u16(0); // comment
    u16(0); // disk
    u16(0); // internal attributes
    u32(0); // external attributes
    u32(offsets[i]!);
    out.set(e.name, at);
    at += e.name.length;
  });
  const centralSize = at - centralAt;
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(entries.length);
  u16(entries.length);
  u32(centralSize);
  u32(centralAt);
  u16(0);
  return out;
}
