// @vitest-environment jsdom
// How fast the document import refuses files that never end: a 0.6 MB ODT whose style part
// and an unreferenced picture each inflate to 300 MB (refused from the ZIP directory alone),
// a package whose directory claims 1 KB for that style part (refused once the part gives
// more than it claims), and a flat file nested 100,000 levels deep. Each answers its refusal;
// none holds more than the part's declared size. A sound 40-page document is read beside them.
// Run: npx vitest bench --run bench/scriva-hostile.bench.ts (from web/)
import { Zip, ZipDeflate, ZipPassThrough, strToU8 } from "fflate";
import { bench, describe } from "vitest";
import { readDocumentFile } from "../src/modules/scriva/exchange/readDocument";

const CONTENT = `<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>BODY</office:text></office:body></office:document-content>`;

/** An ODT package of `parts`, each given as chunks pushed one after the other, so a 300 MB part never sits in memory. */
function odt(parts: Record<string, () => Iterable<Uint8Array>>): Uint8Array {
  const out: Uint8Array[] = [];
  const zip = new Zip((error, chunk) => {
    if (error) throw error;
    out.push(chunk);
  });
  const mimetype = new ZipPassThrough("mimetype");
  zip.add(mimetype);
  mimetype.push(strToU8("application/vnd.oasis.opendocument.text"), true);
  for (const [name, chunks] of Object.entries(parts)) {
    const file = new ZipDeflate(name, { level: 1 });
    zip.add(file);
    for (const chunk of chunks()) file.push(chunk);
    file.push(new Uint8Array(), true);
  }
  zip.end();
  const bytes = new Uint8Array(out.reduce((n, c) => n + c.length, 0));
  out.reduce((at, c) => (bytes.set(c, at), at + c.length), 0);
  return bytes;
}

const spaces = new Uint8Array(8 << 20).fill(0x20);
const times = function* (n: number) {
  for (let i = 0; i < n; i++) yield spaces;
};
const once = (text: string) => () => [strToU8(text)];
const bomb = odt({ "content.xml": once(CONTENT.replace("BODY", "<text:p>Bonjour</text:p>")), "styles.xml": () => times(36), "Pictures/unused.png": () => times(36) });

/** The package, its directory claiming 1 KB for the style part. */
function lying(zip: Uint8Array): Uint8Array {
  const copy = zip.slice();
  const view = new DataView(copy.buffer);
  const name = strToU8("styles.xml");
  for (let i = copy.length - 22; i >= 0; i--) {
    if (view.getUint32(i, true) !== 0x02014b50 || view.getUint16(i + 28, true) !== name.length) continue;
    if (name.every((b, k) => copy[i + 46 + k] === b)) view.setUint32(i + 24, 1024, true);
  }
  return copy;
}
const liar = lying(odt({ "content.xml": once(CONTENT.replace("BODY", "<text:p>Bonjour</text:p>")), "styles.xml": () => times(36) }));
const nested = strToU8(`<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text><text:p>${"<text:span>".repeat(100_000)}x${"</text:span>".repeat(100_000)}</text:p></office:text></office:body></office:document>`);
const paragraphs = Array.from({ length: 1200 }, (_, i) => `<text:p>Paragraphe ${i} : ${"du texte suivi ".repeat(12)}</text:p>`).join("");
const sound = odt({ "content.xml": once(CONTENT.replace("BODY", paragraphs)) });

const refused = async (bytes: Uint8Array, name: string) => {
  try {
    await readDocumentFile(bytes, name);
  } catch {
    return;
  }
  throw new Error(`${name} was read`);
};

describe(`hostile documents (bomb of ${(bomb.length / 1e6).toFixed(2)} MB)`, () => {
  bench("parts declared beyond the limits", () => refused(bomb, "bombe.odt"));
  bench("a part inflating beyond what it declares", () => refused(liar, "menteur.odt"));
  bench("XML nested 100,000 levels deep", () => refused(nested, "gigogne.fodt"));
  bench("a sound 40-page document (for scale)", async () => {
    await readDocumentFile(sound, "rapport.odt");
  });
});
