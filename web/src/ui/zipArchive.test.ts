// The checked ZIP reader: a sound package reads; a directory that lists too much, parts that
// declare or give more than the limits, damaged or unsupported entries are refused with why.
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { inflateEntry, readZipDirectory, ZipPackage, ZipRefused, type ZipLimits } from "./zipArchive";

const LIMITS: ZipLimits = { maxEntries: 3, maxPartBytes: 1000, maxTotalBytes: 1500 };
const zipOf = (parts: Record<string, string>, compression: "STORE" | "DEFLATE" = "DEFLATE") => {
  const zip = new JSZip();
  for (const [name, text] of Object.entries(parts)) zip.file(name, text);
  return zip.generateAsync({ type: "uint8array", compression });
};

describe("checked ZIP packages", () => {
  it.each(["STORE", "DEFLATE"] as const)("reads the parts of a sound %s package", async (compression) => {
    const pkg = new ZipPackage(await zipOf({ "a.xml": "<a/>".repeat(100), "b/c.txt": "é" }, compression), LIMITS);
    expect(pkg.textOf("a.xml")).toBe("<a/>".repeat(100));
    expect(pkg.textOf("b/c.txt")).toBe("é");
    expect(pkg.textOf("absent")).toBeNull();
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

  it("stops a part that gives more than it declares", async () => {
    const bytes = await zipOf({ a: "x".repeat(900) });
    const [entry] = readZipDirectory(bytes, LIMITS);
    expect(() => inflateEntry(bytes, { ...entry!, size: 100 })).toThrow(/a inflates to more than the 100 B it declares/);
    expect(() => inflateEntry(bytes, { ...entry!, size: 901 })).toThrow(/does not match/);
  });

  it.each([
    ["damaged data", (b: Uint8Array) => b.fill(0xff, 40, 60), /damaged|match/],
    ["an encrypted entry", (b: Uint8Array) => setU16(b, centralAt(b) + 8, 1), /encrypted/],
    ["an unknown compression", (b: Uint8Array) => setU16(b, centralAt(b) + 10, 12), /method 12/],
    ["no directory", (b: Uint8Array) => b.fill(0, b.length - 22), /no directory/],
  ])("refuses %s", async (_, spoil, message) => {
    const bytes = spoil(await zipOf({ "a.xml": "<a>some text that compresses</a>".repeat(20) }));
    expect(() => new ZipPackage(bytes, { ...LIMITS, maxPartBytes: 10_000, maxTotalBytes: 10_000 }).bytesOf("a.xml")).toThrow(message);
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
