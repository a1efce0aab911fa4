// @vitest-environment jsdom
// The document import: files the office suite makes from one fixture land with their
// headings, lists, marks, table rows, image, link and footnote; what the editor cannot hold
// is counted; files that cannot be read say why.
import { describe, expect, it } from "vitest";
import { convert, officeAvailable } from "../../../test/office";
import { htmlToDocument, readDocumentFile, UnreadableDocument } from "./readDocument";
import { FIXTURE_FODT } from "./testing/fixtureDocument";

type Json = { type: string; attrs?: Record<string, unknown>; content?: Json[]; text?: string; marks?: { type: string; attrs?: Record<string, unknown> }[] };

const blocks = (doc: Json): string[] => (doc.content ?? []).map((b) => `${b.type}${b.attrs?.level ? b.attrs.level : ""}`);
const texts = (node: Json): string => (node.text ?? "") + (node.content ?? []).map(texts).join("");
const find = (node: Json, test: (n: Json) => boolean): Json[] => [...(test(node) ? [node] : []), ...(node.content ?? []).flatMap((c) => find(c, test))];

describe("html into the editor's schema", () => {
  it("turns tables into rows of tab-separated text and counts what it leaves", () => {
    const { doc, dropped } = htmlToDocument('<h1>T</h1><table><tr><td>a</td><td>b</td></tr><tr><td>1</td><td>2</td></tr></table><p><s>barré</s> <img src="https://example.org/x.png"></p>');
    const json = doc.toJSON() as Json;
    expect(blocks(json)).toEqual(["heading1", "paragraph", "paragraph", "paragraph"]);
    expect((json.content ?? []).map(texts)).toEqual(["T", "a\tb", "1\t2", "barré "]);
    expect(dropped).toEqual({ tables: 1, strike: 1, images: 1 });
  });

  it("keeps footnote numbers as text and drops the links back", () => {
    const { doc } = htmlToDocument('<p>Texte<sup><a href="#footnote-1" id="footnote-ref-1">[1]</a></sup></p><ol><li id="footnote-1"><p>La note <a href="#footnote-ref-1">↑</a></p></li></ol>');
    const json = doc.toJSON() as Json;
    expect((json.content ?? []).map(texts)).toEqual(["Texte[1]", "La note "]);
    expect(find(json, (n) => (n.marks ?? []).some((m) => m.type === "link"))).toEqual([]);
  });
});

describe("files that cannot be read", () => {
  it.each([
    ["rapport.txt", new Uint8Array([1]), /unsupported/],
    ["vide.docx", new Uint8Array(), /empty/],
    ["faux.docx", new TextEncoder().encode("pas une archive"), /not a DOCX/],
    ["faux.odt", new Uint8Array([0x50, 0x4b, 3, 4, 0, 0]), /not an OpenDocument/],
    ["faux.fodt", new TextEncoder().encode("<office:document"), /damaged/],
    ["entite.fodt", new TextEncoder().encode('<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "b">]><x/>'), /refused/],
  ])("%s says why", async (name, bytes, message) => {
    const read = readDocumentFile(bytes, name);
    await expect(read).rejects.toBeInstanceOf(UnreadableDocument);
    await expect(read).rejects.toThrow(message);
  });
});

describe.runIf(officeAvailable)("files made by the office suite", async () => {
  const files = convert("rapport.fodt", FIXTURE_FODT, ["docx", "odt"]);
  it.each([
    ["rapport.docx", files.docx!],
    ["rapport.odt", files.odt!],
    ["rapport.fodt", new TextEncoder().encode(FIXTURE_FODT)],
  ])("%s lands with its content", async (name, bytes) => {
    const { doc, dropped } = await readDocumentFile(bytes, name);
    const json = doc.toJSON() as Json;
    const all = texts(json);
    expect(find(json, (n) => n.type === "heading").map((h) => [h.attrs?.level, texts(h)])).toEqual([
      [1, "Rapport annuel"],
      [2, "Objectifs"],
    ]);
    expect(find(json, (n) => n.marks?.some((m) => m.type === "strong") ?? false).map(texts)).toEqual(["gras"]);
    expect(find(json, (n) => n.marks?.some((m) => m.type === "em") ?? false).map(texts)).toEqual(["italique"]);
    expect(find(json, (n) => n.marks?.some((m) => m.type === "link" && m.attrs?.href === "https://example.org/") ?? false).map(texts)).toEqual(["lien"]);
    const bullets = find(json, (n) => n.type === "bullet_list");
    expect(texts(bullets[0]!)).toBe("Premier pointSous-pointSecond point");
    // The sub-point is a list inside the first item.
    expect(find(bullets[0]!.content![0]!, (n) => n.type.endsWith("_list")).map(texts)).toEqual(["Sous-point"]);
    expect(find(json, (n) => n.type === "ordered_list").map(texts)).toContain("Étape une");
    expect(all).toContain("Mois\tVentes");
    expect(all).toContain("Janvier\t1200");
    expect(find(json, (n) => n.type === "image").map((n) => String(n.attrs?.src).slice(0, 22))).toEqual(["data:image/png;base64,"]);
    expect(all).toContain("Source : enquête interne.");
    expect(all).toContain("Après le saut de page.");
    expect(dropped.tables).toBe(1);
  });
});
