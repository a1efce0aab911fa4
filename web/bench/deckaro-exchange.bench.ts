// @vitest-environment jsdom
// Speed of the OpenDocument import: a 200-slide deck written by the program's own writer,
// read back into a deck, beside the floor of any reader in the same run: opening the zip
// and parsing content.xml and styles.xml, nothing mapped. Vitest prints both and the ratio.
// Run: npx vitest bench --run bench/deckaro-exchange.bench.ts (from web/)
import JSZip from "jszip";
import { bench, describe, vi } from "vitest";
import { odpToDeck } from "../src/modules/deckaro/exchange/odpReader";
import { deckToOdp } from "../src/modules/deckaro/exchange/odpWriter";
import { exchangeDeck } from "../src/modules/deckaro/exchange/testDeck";

// The writer embeds the fonts the build ships, which only the built page can fetch: here the
// same files are read from node_modules, so the deck read back carries its fonts as in use.
vi.mock("../src/modules/deckaro/fonts/fontFiles", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../src/modules/deckaro/fonts/fontFiles")>()),
  shippedFont: (await import("../src/test/fontFiles")).readFontFile,
}));

const sample = exchangeDeck();
const slides = Array.from({ length: 100 }, (_, n) => sample.slides.map((s) => ({ ...s, id: `s${n}${s.id}` }))).flat();
const bytes = await deckToOdp({ ...sample, slides }, { title: "Banc d'essai" });

describe("200-slide OpenDocument presentation", () => {
  bench("odpToDeck", async () => {
    await odpToDeck(bytes);
  });
  bench("zip and XML parsing only (baseline)", async () => {
    const zip = await JSZip.loadAsync(bytes);
    for (const name of ["content.xml", "styles.xml"]) new DOMParser().parseFromString(await zip.file(name)!.async("string"), "application/xml");
  });
});
