// The embedded fonts as an office suite reads them: LibreOffice, which has neither Inter nor
// Manrope installed here, opens our packages and draws their text in the embedded fonts.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import pptxgen from "pptxgenjs";
import { afterAll, describe, expect, it } from "vitest";
import { embedFonts } from "./index";
import { readFontFile } from "../../../test/fontFiles";

const readFont = readFontFile;
const folder = mkdtempSync(join(tmpdir(), "varelix-fonts-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Converts `file` with LibreOffice headless into `format` in the same folder; answers the new path. */
function convert(file: string, format: string): string {
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", format, "--outdir", folder, file], { stdio: "ignore", timeout: 120_000 });
  return file.replace(/\.[a-z]+$/, `.${format}`);
}

const pdfFonts = (pdf: string) => execFileSync("pdffonts", [pdf], { encoding: "utf8" });

async function deckUsingInter(): Promise<Uint8Array> {
  const deck = new pptxgen();
  deck.addSlide().addText([{ text: "Bonjour en gras", options: { bold: true, fontFace: "Inter" } }], { x: 1, y: 1, w: 8, h: 1 });
  return (await deck.write({ outputType: "uint8array" })) as Uint8Array;
}

describe("fonts embedded for an office suite", () => {
  it("an ODP with Inter embedded is drawn in Inter", async () => {
    const plain = join(folder, "plain.pptx");
    writeFileSync(plain, await deckUsingInter());
    const odp = convert(plain, "odp");
    expect(pdfFonts(convert(odp, "pdf"))).not.toMatch(/Inter/);
    const embedded = join(folder, "embedded.odp");
    writeFileSync(embedded, await embedFonts(new Uint8Array(readFileSync(odp)), "odp", readFont));
    expect(pdfFonts(convert(embedded, "pdf"))).toMatch(/Inter.*yes/);
  }, 240_000);

  it("a PPTX with Inter embedded still opens with its text", async () => {
    const embedded = join(folder, "inter.pptx");
    writeFileSync(embedded, await embedFonts(await deckUsingInter(), "pptx", readFont));
    expect(execFileSync("pdftotext", [convert(embedded, "pdf"), "-"], { encoding: "utf8" })).toContain("Bonjour en gras");
  }, 240_000);
});
