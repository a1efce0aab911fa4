// Presentation files in and out of the deck page, each side checked by an independent
// office suite (LibreOffice, headless): a presentation LibreOffice writes as PowerPoint and
// as OpenDocument is imported from the deck list with its texts and picture; a deck
// exported from the editor's menu in both formats opens in LibreOffice with every visible
// slide's text, its table and its chart, and without the slide marked to be skipped. The
// native save dialog and the shell's write are answered by the flow, so the files part runs
// against the harness only; the program window shows the same menu entries. A presentation
// opened with the program is imported the same way.
import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { SOFFICE, convert, exportTo, noToasts, openWithProgram, printedText, snapshotter, toast } from "./screens.mjs";
import { TARGET, closeTargets, shotsDir, startApp } from "./target.mjs";

const photograph = snapshotter(shotsDir("deckaro_exchange"));
const ACCOUNT = { email: "paul@example.com", displayName: "Paul", password: "correct horse battery" };
after(closeTargets);

// A small presentation as LibreOffice's flat XML: two pages, texts and a 1×1 PNG.
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
const FLAT_ODP = `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="p1" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Bonjour LibreOffice</text:p></draw:text-box></draw:frame>
   <draw:frame svg:x="2cm" svg:y="6cm" svg:width="4cm" svg:height="4cm" draw:name="Pixel"><draw:image><office:binary-data>${PNG}</office:binary-data></draw:image></draw:frame>
  </draw:page>
  <draw:page draw:name="p2" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Deuxième page écrite</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body>
</office:document>`;

const paragraph = (text) => ({ type: "paragraph", content: [{ type: "text", text }] });
const textBox = (id, y, text, role = "body") => ({ id, layerId: "contenu", kind: "text", role, x: 80, y, w: 1000, h: 120, doc: { type: "doc", content: [paragraph(text)] } });
const EXPORTED = {
  version: 1,
  slides: [
    { id: "s1", layout: "blank", notes: "", elements: [textBox("a1", 60, "Cap sur 2026", "title"), { ...textBox("a2", 260, ""), doc: { type: "doc", content: [{ type: "bulletList", content: [{ type: "listItem", content: [paragraph("Premier engagement")] }, { type: "listItem", content: [paragraph("Second engagement")] }] }] } }] },
    { id: "s2", layout: "blank", notes: "", elements: [textBox("b1", 60, "Ventes du trimestre", "title"), { id: "b2", layerId: "contenu", kind: "table", x: 80, y: 260, w: 800, h: 200, cells: [["Mois", "Ventes"], ["Janvier", "1200"]], header: true, banded: true, sizePt: 18 }, { id: "b3", layerId: "contenu", kind: "chart", chart: "bar", x: 900, y: 260, w: 340, h: 300, legend: true, sizePt: 12, cells: [["", "2025", "2026"], ["Nord", "3", "5"], ["Sud", "4", "2"]] }] },
    { id: "s3", layout: "blank", notes: "", skipped: true, elements: [textBox("c1", 60, "Diapositive mise de côté", "title")] },
  ],
};

async function storedDeck(app, name) {
  for (let i = 0; i < 100; i++) {
    const found = (await app.invoke("cmd_deckaro_list_decks", {})).ok.find((d) => d.name === name);
    if (found) return JSON.parse((await app.invoke("cmd_deckaro_get_deck", { id: found.id })).ok.deck_json);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no deck named ${name}`);
}

describe("presentation files", () => {
  it("imports LibreOffice's PowerPoint and OpenDocument files and exports decks LibreOffice reads", async (t) => {
    const dataHome = await mkdtemp(join(tmpdir(), "varelix-e2e-"));
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-exchange-"));
    const app = await startApp(dataHome);
    try {
      const { page } = app;
      assert.ok((await app.invoke("cmd_auth_create_user", ACCOUNT)).ok);
      assert.ok((await app.invoke("cmd_deckaro_create_deck", { input: { name: "Plan: 2026/T1", deck_json: JSON.stringify(EXPORTED) } })).ok);
      await page.evaluate(() => localStorage.setItem("varelix.lastRoute", "deckaro"));
      await page.reload();
      await page.getByTestId("deck-list").waitFor();
      await page.getByRole("button", { name: "Importer (.pptx, .odp)" }).waitFor();
      await page.getByText("Plan: 2026/T1").click();
      await page.getByTestId("deck-editor").waitFor();
      await page.getByRole("button", { name: "Exporter" }).click();
      await page.getByRole("menuitem", { name: "PowerPoint (.pptx)" }).waitFor();
      await page.getByRole("menuitem", { name: "OpenDocument (.odp)" }).waitFor();
      await photograph(page, "export-menu");
      if (TARGET === "window") return t.skip("native dialogs cannot be answered in the program window");
      if (!SOFFICE) return t.skip("LibreOffice (soffice) is not installed: the independent reader is missing");

      // Export in both formats; LibreOffice reads every visible slide's text.
      for (const format of ["pptx", "odp"]) {
        const target = join(work, `Plan 2026 T1.${format}`);
        await exportTo(page, target, async () => {
          if (format === "odp") await page.getByRole("button", { name: "Exporter" }).click();
          await page.getByRole("menuitem", { name: format === "pptx" ? "PowerPoint (.pptx)" : "OpenDocument (.odp)" }).click();
          await page.locator("[data-sonner-toast]").first().waitFor();
          assert.deepEqual(await page.locator("[data-sonner-toast]").allInnerTexts(), ["Présentation exportée."]);
        });
        const text = await printedText(work, target, { layout: false });
        for (const words of ["Cap sur 2026", "Premier engagement", "Second engagement", "Ventes du trimestre", "Mois", "Janvier", "1200", "Nord", "2026"]) assert.ok(text.includes(words), `${format}: ${words} missing from ${text}`);
        assert.ok(!text.includes("mise de côté"), `${format}: the skipped slide was shown`);
        await noToasts(page);
      }

      // LibreOffice writes a presentation in both formats; the deck list imports each.
      const flat = join(work, "Salon.fodp");
      await writeFile(flat, FLAT_ODP);
      await convert(work, flat, "odp", join(work, "lo"));
      await convert(work, flat, "pptx", join(work, "lo"));
      for (const format of ["odp", "pptx"]) {
        await page.getByRole("button", { name: "Toutes les présentations" }).click();
        await page.getByTestId("deck-list").waitFor();
        await page.getByTestId("deck-import-file").setInputFiles(join(work, "lo", `Salon.${format}`));
        await page.getByTestId("deck-editor").waitFor();
        await page.getByText("2 diapositive(s) importée(s).").waitFor();
        await photograph(page, `imported-${format}`);
        const deck = await storedDeck(app, "Salon");
        const json = JSON.stringify(deck);
        assert.equal(deck.slides.length, 2);
        assert.ok(json.includes("Bonjour LibreOffice") && json.includes("Deuxième page écrite"), json.slice(0, 400));
        assert.ok(deck.slides[0].elements.some((e) => e.kind === "image" && e.src.startsWith("data:image/png;base64,")));
        assert.deepEqual(deck.size, { w: 1058, h: 595 });
        await app.invoke("cmd_deckaro_delete_deck", { id: (await app.invoke("cmd_deckaro_list_decks", {})).ok.find((d) => d.name === "Salon").id });
      }

      // A file that is not a presentation is refused with the reader's message.
      const broken = join(work, "cassé.pptx");
      await writeFile(broken, "pas une archive");
      await page.getByRole("button", { name: "Toutes les présentations" }).click();
      await page.getByTestId("deck-import-file").setInputFiles(broken);
      await toast(page, "Import impossible : Ce fichier n'est pas une présentation PowerPoint lisible.").waitFor();
    } finally {
      await app.stop();
      await rm(dataHome, { recursive: true, force: true });
      await rm(work, { recursive: true, force: true });
    }
  });

  it("imports a presentation opened with the program", { skip: (TARGET === "window" && "files are handed to the harness only") || (!SOFFICE && "LibreOffice (soffice) is not installed") }, async () => {
    const work = await mkdtemp(join(tmpdir(), "varelix-e2e-exchange-"));
    const flat = join(work, "Salon.fodp");
    await writeFile(flat, FLAT_ODP);
    await convert(work, flat, "pptx", work);
    const app = await openWithProgram(join(work, "Salon.pptx"), ACCOUNT);
    try {
      await app.page.getByTestId("module-deckaro").waitFor();
      await app.page.getByTestId("deck-editor").waitFor();
      await app.page.getByText("2 diapositive(s) importée(s).").waitFor();
      const decks = (await app.invoke("cmd_deckaro_list_decks", {})).ok;
      assert.deepEqual(decks.map((d) => d.name), ["Salon"]);
    } finally {
      await app.stop();
      await rm(work, { recursive: true, force: true });
    }
  });
});
