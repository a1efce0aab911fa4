// Pictures keep the proportions the slide gives them once exported: the crop and frame worked
// out here, then the cover of a template exported to PPTX and ODP, drawn by LibreOffice and
// measured on the drawing.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync, inflateSync } from "node:zlib";
import { afterAll, describe, expect, it, vi } from "vitest";
import type { DeckDocument, ImageElement } from "../model/types";
import { buildAnnualReview } from "../templates/annualReview";
import { svgDataUrl } from "../templates/kit";
import { deckToOdp } from "./odpWriter";
import { containedFrame, coverCrop, fitPicture, pictureSize } from "./pictureFit";
import { deckToPptx } from "./pptxWriter";

// Fonts play no part in where a picture goes.
vi.mock("../fonts", () => ({ embedFonts: async (bytes: Uint8Array) => bytes }));

const crc32 = (bytes: Uint8Array) => {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
};

function chunk(type: string, data: Uint8Array): Buffer {
  const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(crc32(body), 8 + data.length);
  return out;
}

/** A w × h RGB PNG, white with a magenta disc of diameter `d` in the middle; `ppm` adds a pHYs chunk. */
function discPng(w: number, h: number, d: number, ppm?: number): Uint8Array {
  const rows = Buffer.alloc(h * (1 + 3 * w), 255);
  for (let y = 0; y < h; y++) {
    rows[y * (1 + 3 * w)] = 0;
    for (let x = 0; x < w; x++)
      if ((x + 0.5 - w / 2) ** 2 + (y + 0.5 - h / 2) ** 2 <= (d / 2) ** 2) rows.writeUIntBE(0xff00ff, y * (1 + 3 * w) + 1 + 3 * x, 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const phys = ppm ? [chunk("pHYs", Uint8Array.from([...[24, 16, 8, 0].map((s) => (ppm >>> s) & 255), ...[24, 16, 8, 0].map((s) => (ppm >>> s) & 255), 1]))] : [];
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), ...phys, chunk("IDAT", deflateSync(rows)), chunk("IEND", new Uint8Array())]);
}

const dataUrl = (type: string, bytes: Uint8Array) => `data:${type};base64,${Buffer.from(bytes).toString("base64")}`;
const picture = (src: string, fit: ImageElement["fit"], w: number, h: number): ImageElement => ({ id: "p", layerId: "contenu", kind: "image", x: 100, y: 50, w, h, src, fit });

describe("picture fit", () => {
  it("reads the size and resolution a picture states", () => {
    expect(pictureSize("image/png", discPng(30, 20, 10))).toEqual({ w: 30, h: 20 });
    const at300 = pictureSize("image/png", discPng(30, 20, 10, 11811))!;
    expect([at300.w, at300.h, Math.round(at300.dpiX!)]).toEqual([30, 20, 300]);
    expect(pictureSize("image/svg+xml", new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 200"/>'))).toEqual({ w: 400, h: 200 });
    expect(pictureSize("image/png", new Uint8Array([1, 2, 3]))).toBeNull();
  });

  it.each([
    ["a wide picture in a tall box loses its sides", { w: 640, h: 720 }, { w: 200, h: 100 }, { left: 0.2778, right: 0.2778, top: 0, bottom: 0 }],
    ["a tall picture in a wide box loses top and bottom", { w: 400, h: 100 }, { w: 100, h: 100 }, { left: 0, right: 0, top: 0.375, bottom: 0.375 }],
    ["the box's own proportions lose nothing", { w: 400, h: 200 }, { w: 40, h: 20 }, null],
  ])("%s", (_name, box, size, crop) => {
    const made = coverCrop(box, size);
    expect(made && Object.fromEntries(Object.entries(made).map(([k, v]) => [k, Math.round(v * 1e4) / 1e4]))).toEqual(crop);
  });

  it("contains a bitmap in a centred frame of its proportions, gives an SVG the box's proportions", () => {
    expect(containedFrame({ x: 100, y: 50, w: 640, h: 720 }, { w: 200, h: 100 })).toEqual({ x: 100, y: 250, w: 640, h: 320 });
    const svg = fitPicture(picture(svgDataUrl('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400"><circle cx="200" cy="200" r="50"/></svg>'), "cover", 640, 720))!;
    const root = /<svg[^>]*>/.exec(new TextDecoder().decode(svg.bytes))![0];
    expect(root).toContain('width="640" height="720" preserveAspectRatio="xMidYMid slice"');
    expect(root).toContain('viewBox="0 0 400 400"');
    expect(svg.crop).toBeNull();
  });
});

// ---- drawn by LibreOffice ----------------------------------------------------------------

const folder = mkdtempSync(join(tmpdir(), "varelix-pictures-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function convertToPng(file: string): string {
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "png", "--outdir", folder, file], { stdio: "ignore", timeout: 120_000 });
  return file.replace(/\.[a-z]+$/, ".png");
}

/** The bounding box of the magenta pixels of an 8-bit RGB or RGBA PNG without interlacing. */
function magentaBox(png: Buffer): { w: number; h: number } {
  const w = png.readUInt32BE(16), h = png.readUInt32BE(20);
  const channels = png[25] === 6 ? 4 : png[25] === 2 ? 3 : 0;
  expect(png[24] === 8 && channels > 0 && png[28] === 0).toBe(true);
  const parts: Buffer[] = [];
  for (let i = 8; i < png.length; ) {
    const length = png.readUInt32BE(i);
    if (png.toString("latin1", i + 4, i + 8) === "IDAT") parts.push(png.subarray(i + 8, i + 8 + length));
    i += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = w * channels;
  const rows: Uint8Array[] = [];
  let previous = new Uint8Array(stride);
  for (let y = 0; y < h; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = filter === 1 ? a : filter === 2 ? b : filter === 3 ? (a + b) >> 1 : filter === 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
      line[i] = (line[i] + add) & 255;
    }
    rows.push(line);
    previous = line;
  }
  let x0 = w, x1 = -1, y0 = h, y1 = -1;
  rows.forEach((line, y) => {
    for (let x = 0; x < w; x++) {
      const i = x * channels;
      if (line[i] > 200 && line[i + 1] < 60 && line[i + 2] > 200) (x0 = Math.min(x0, x), x1 = Math.max(x1, x), y0 = Math.min(y0, y), y1 = Math.max(y1, y));
    }
  });
  expect(x1).toBeGreaterThan(x0);
  return { w: x1 - x0 + 1, h: y1 - y0 + 1 };
}

/** The annual review template, its cover illustration (a cover picture in a 640 × 720 box) replaced by `src`. */
function templateWithCover(src: string): DeckDocument {
  const deck = buildAnnualReview();
  const first = deck.slides[0];
  const cover = first.elements.find((e): e is ImageElement => e.kind === "image" && e.fit === "cover");
  expect(cover).toBeDefined();
  const slide = { ...first, elements: first.elements.map((e) => (e === cover ? { ...cover, src } : e)) };
  return { ...deck, slides: [slide] };
}

describe("cover pictures drawn by LibreOffice", () => {
  const svgDisc = svgDataUrl('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 200"><rect width="400" height="200" fill="#ffffff"/><circle cx="200" cy="100" r="60" fill="#ff00ff"/></svg>');
  const pngDisc = dataUrl("image/png", discPng(200, 100, 60));
  it.each([
    ["pptx", "an SVG illustration", svgDisc],
    ["odp", "an SVG illustration", svgDisc],
    ["pptx", "a PNG photograph", pngDisc],
    ["odp", "a PNG photograph", pngDisc],
  ])("%s: %s keeps its proportions", async (format, _what, src) => {
    const deck = templateWithCover(src);
    const file = join(folder, `cover-${format}-${src === svgDisc ? "svg" : "png"}.${format}`);
    const bytes = format === "pptx" ? new Uint8Array(await (await deckToPptx(deck, "Bilan")).arrayBuffer()) : await deckToOdp(deck, { title: "Bilan" });
    writeFileSync(file, bytes);
    const disc = magentaBox(readFileSync(convertToPng(file)));
    // Stretched into the 640 × 720 box, the disc would be 0.44 as wide as tall.
    expect(disc.w / disc.h).toBeGreaterThan(0.93);
    expect(disc.w / disc.h).toBeLessThan(1.07);
  }, 240_000);
});
