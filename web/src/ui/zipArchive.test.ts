// The checked ZIP reader: a sound package reads; a directory that lists too much, parts that
// declare or give more than the limits, damaged or unsupported entries are refused with why.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { deflateRawSync } from "node:zlib";
import { inflateEntry, inflateEntryAsync, readZipDirectory, ZipPackage, ZipRefused, type ZipLimits, type ZipEntry } from "./zipArchive";

const LIMITS: ZipLimits = { maxEntries: 3, maxPartBytes: 1000, maxTotalBytes: 1500 };
const zipOf = (parts: Record<string, string>, compression: "STORE" | "DEFLATE" = "DEFLATE") => {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(parts)) zip.file(name, text);
  return zip.generateAsync({ type: "uint8array", compression });
};

/** The two inflaters: the script's, step by step, and the platform's where there is one (falling back to the script's). */
const INFLATERS = [
  ["in script", async (bytes: Uint8Array, entry: ZipEntry) => inflateEntry(bytes, entry)],
  ["by the platform", inflateEntryAsync],
] as const;

describe("checked ZIP packages", () => {
  it.each(["STORE", "DEFLATE"] as const)("reads the parts of a sound %s package", async (compression) => {
    const pkg = new ZipPackage(await zipOf({ "a.xml": "<a/>".repeat(100), "b/c.txt": "é" }, compression), LIMITS);
    expect(pkg.textOf("a.xml")).toBe("<a/>".repeat(100));
    expect(pkg.textOf("b/c.txt")).toBe("é");
    expect(pkg.textOf("absent")).toBeNull();
    expect(new TextDecoder().decode((await pkg.read("a.xml"))!)).toBe("<a/>".repeat(100));
    expect(await pkg.read("absent")).toBeNull();
  });

  it("reads a large part the same way with either inflater", async () => {
    const text = Array.from({ length: 40_000 }, (_, i) => `<c r="A${i}"><v>${(i * 7919) % 10007}</v></c>`).join("");
    const bytes = await zipOf({ "sheet.xml": text });
    const [entry] = readZipDirectory(bytes, { ...LIMITS, maxPartBytes: 4e6, maxTotalBytes: 4e6 });
    for (const [, inflate] of INFLATERS) expect(new TextDecoder().decode(await inflate(bytes, entry!))).toBe(text);
  });

  it.each([
    ["too many entries", { a: "", b: "", c: "", d: "" }, /lists 4 parts, more than 3/],
    ["a part beyond its limit", { a: "x".repeat(1001) }, /a inflates to 1001 B, more than the 1000 B a part may hold/],
    ["parts beyond the package's limit", { a: "x".repeat(800), b: "y".repeat(800) }, /more than the 1 KB a package may hold/],
  ])("refuses %s from the directory alone", async (_, parts, message) => {
    const bytes = await zipOf(parts);
    expect(() => readZipDirectory(bytes, LIMITS)).toThrow(ZipRefused);
    expect(() => readZipDirectory(bytes, LIMITS)).toThrow(message);
  });

  it.each(INFLATERS)("stops a part that gives more than it declares, inflated %s", async (_, inflate) => {
    const bytes = await zipOf({ a: "x".repeat(900) });
    const [entry] = readZipDirectory(bytes, LIMITS);
    await expect(inflate(bytes, { ...entry!, size: 100 })).rejects.toThrow(/a inflates to more than the 100 B it declares/);
    await expect(inflate(bytes, { ...entry!, size: 901 })).rejects.toThrow(/does not match/);
  });

  it.each(INFLATERS)("stops a compressed bomb early, inflated %s", async (_, inflate) => {
    // 64 MiB of zeros in about 64 KB, declared as 1 KB.
    const data = deflateRawSync(new Uint8Array(64 * 1024 * 1024));
    const bytes = new Uint8Array(30 + data.length);
    bytes.set([0x50, 0x4b, 0x03, 0x04]);
    bytes.set(data, 30);
    const entry: ZipEntry = { name: "bomb", method: 8, compressedSize: data.length, size: 1000, localOffset: 0 };
    await expect(inflate(bytes, entry)).rejects.toThrow(/bomb inflates to more than the 1000 B it declares/);
  });

  it("reads a part whose data is followed by other bytes, as the script's inflater does", async () => {
    const bytes = await zipOf({ "a.xml": "<a>trailed</a>".repeat(50) });
    const [entry] = readZipDirectory(bytes, { ...LIMITS, maxPartBytes: 10_000, maxTotalBytes: 10_000 });
    // The next entry's header counted as part of this one's data.
    const trailed = { ...entry!, compressedSize: entry!.compressedSize + 8 };
    expect(new TextDecoder().decode(await inflateEntryAsync(bytes, trailed))).toBe(new TextDecoder().decode(inflateEntry(bytes, trailed)));
  });

  it.each([
    ["damaged data", (b: Uint8Array) => b.fill(0xff, 40, 60), /damaged|match/],
    ["an encrypted entry", (b: Uint8Array) => setU16(b, centralAt(b) + 8, 1), /encrypted/],
    ["an unknown compression", (b: Uint8Array) => setU16(b, centralAt(b) + 10, 12), /method 12/],
    ["no directory", (b: Uint8Array) => b.fill(0, b.length - 22), /no directory/],
  ])("refuses %s", async (_, spoil, message) => {
    const bytes = spoil(await zipOf({ "a.xml": "<a>some text that compresses</a>".repeat(20) }));
    const open = () => new ZipPackage(bytes, { ...LIMITS, maxPartBytes: 10_000, maxTotalBytes: 10_000 });
    expect(() => open().bytesOf("a.xml")).toThrow(message);
    await expect((async () => open().read("a.xml"))()).rejects.toThrow(message);
  });
});

const centralAt = (b: Uint8Array) => {
  for (let i = b.length - 22; i >= 0; i--) if (b[i] === 0x50 && b[i + 1] === 0x4b && b[i + 2] === 1 && b[i + 3] === 2) return i;
  throw new Error("no central entry");
};
const setU16 = (b: Uint8Array, at: number, v: number) => {
  b[at] = v & 0xff;
  b[at + 1] = v >> 8;
  return b;
};
