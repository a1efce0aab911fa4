// Packages whose big parts are deflated in pieces by other threads: the pieces, finished in
// any order, join into one stream holding the part as written, under the CRC of the whole.
import { unzipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { PIECE_BYTES, PartStream, type PieceThread, deflatePiece, deflatePool, packParts } from "./zipParts";

/** Threads run here, each answering after a delay of its own, so that later pieces may come back first. */
function delayedThreads() {
  const started: number[] = [];
  const start = (): PieceThread => {
    const delay = [30, 0, 15][started.length % 3]!;
    started.push(delay);
    const thread: PieceThread = {
      onmessage: null,
      onerror: null,
      postMessage: (m) => setTimeout(() => thread.onmessage?.({ data: { id: m.id, out: deflatePiece(m.piece, m.last) } }), delay),
      terminate: () => {},
    };
    return thread;
  };
  return { start, started };
}

/** The CRC-32 of the format, bit by bit. */
function plainCrc(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}

/** The CRC the central directory gives the entry `name`. */
function storedCrc(zip: Uint8Array, name: string): number {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  for (let at = zip.length - 22; at >= 0; at--) if (view.getUint32(at, true) === 0x02014b50 && new TextDecoder().decode(zip.subarray(at + 46, at + 46 + view.getUint16(at + 28, true))) === name) return view.getUint32(at + 16, true);
  throw new Error(`no entry ${name}`);
}

const text = (n: number) => {
  let s = "";
  for (let i = 0; s.length < n; i++) s += `<row r="${i}"><c>${(i * 7919) % 104729}é</c></row>`;
  return s;
};

describe("packages deflated in pieces", () => {
  it("joins pieces finished out of order, whole parts and written ones alike", async () => {
    const big = new TextEncoder().encode(text(2 * PIECE_BYTES + 12_345));
    const { start, started } = delayedThreads();
    const pool = deflatePool(start, 3);
    const written = new PartStream(pool.deflate);
    const streamedText = text(PIECE_BYTES + 999);
    // Written in uneven bits, one cut inside a two-byte character's neighbourhood.
    for (let at = 0; at < streamedText.length; at += 70_001) written.write(streamedText.slice(at, at + 70_001));
    const zip = await packParts({ mimetype: new TextEncoder().encode("x/y"), "big.xml": big, "written.xml": written, "small.xml": new TextEncoder().encode("<a/>") }, ["mimetype"], pool.deflate);
    pool.close();
    expect(started).toHaveLength(3);
    const back = unzipSync(zip);
    expect(Object.keys(back)).toEqual(["mimetype", "big.xml", "written.xml", "small.xml"]);
    // Compared as text: a deep comparison of millions of bytes would take the test's whole time.
    expect(new TextDecoder().decode(back["big.xml"])).toBe(new TextDecoder().decode(big));
    expect(new TextDecoder().decode(back["written.xml"])).toBe(streamedText);
    expect(storedCrc(zip, "big.xml")).toBe(plainCrc(big));
    expect(storedCrc(zip, "written.xml")).toBe(plainCrc(back["written.xml"]!));
  });

  it("fails the package when a thread fails", async () => {
    const pool = deflatePool(() => {
      const thread: PieceThread = { onmessage: null, onerror: null, postMessage: () => setTimeout(() => thread.onerror?.({ message: "out of memory" }), 0), terminate: () => {} };
      return thread;
    }, 2);
    await expect(packParts({ "big.xml": new Uint8Array(PIECE_BYTES + 1) }, [], pool.deflate)).rejects.toThrow("out of memory");
  });
});
