import { describe, expect, it } from "vitest";
import { crc32, deflateSync } from "node:zlib";
import { PDFDocument, decodePDFRawStream, type PDFArray, type PDFRawStream } from "pdf-lib";
import { imagesToPdf } from "./writeDocument";

/** A grey PNG of `width` × `height` pixels. */
function png(width: number, height: number): Uint8Array {
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 0, 0, 0, 0], 8);
  const rows = Buffer.alloc((width + 1) * height, 0x80);
  for (let y = 0; y < height; y++) rows[y * (width + 1)] = 0;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

describe("images to PDF", () => {
  it("puts a wide image on a landscape A4 page and never draws above 0.75 point per pixel", async () => {
    const doc = await PDFDocument.load(await imagesToPdf([{ bytes: png(300, 200), png: true }, { bytes: png(100, 100), png: true }]), { updateMetadata: false });
    expect(doc.getPages().map((p) => [p.getWidth(), p.getHeight()])).toEqual([[841.89, 595.28], [595.28, 841.89]]);
    expect(doc.getProducer()).toBe("VARELIX Desktop");
    // The 100 × 100 image is drawn 75 × 75 points, centred: its operators say so.
    const stream = doc.context.lookup((doc.getPage(1).node.Contents() as PDFArray).get(0)) as PDFRawStream;
    const content = new TextDecoder().decode(decodePDFRawStream(stream).decode());
    expect(content).toContain(`1 0 0 1 ${(595.28 - 75) / 2} ${(841.89 - 75) / 2} cm`);
    expect(content).toContain("75 0 0 75 0 0 cm");
  });

  it("fails with a code without images or with one that is not an image", async () => {
    await expect(imagesToPdf([])).rejects.toMatchObject({ code: "empty" });
    await expect(imagesToPdf([{ bytes: new Uint8Array([1, 2, 3]), png: true }])).rejects.toMatchObject({ code: "image" });
  });
});
