// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { DOMParser as ProseParser, DOMSerializer } from "prosemirror-model";
import { clipUtf8, parseContent, serializeContent } from "./content";
import { documentSchema } from "./schema";

const PIXEL = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

function fromHtml(html: string) {
  const host = document.createElement("div");
  host.innerHTML = html;
  return ProseParser.fromSchema(documentSchema).parse(host);
}

function toHtml(json: unknown) {
  const doc = documentSchema.nodeFromJSON(json);
  const host = document.createElement("div");
  host.appendChild(DOMSerializer.fromSchema(documentSchema).serializeFragment(doc.content));
  return host.innerHTML;
}

describe("document content", () => {
  it("round-trips formatting, lists and an inline image through content_json, with one text line per block", () => {
    const doc = fromHtml(`<h1>Titre</h1><p><strong>gras</strong> <em>it</em> <u>sous</u><img src="${PIXEL}"></p><ul><li><p>un</p></li></ul>`);
    const stored = serializeContent(doc);
    const back = parseContent(stored.content_json);
    expect(back.readable).toBe(true);
    expect(back.doc.eq(doc)).toBe(true);
    expect(JSON.stringify(back.doc.toJSON())).toBe(stored.content_json);
    expect(stored.content_text).toBe("Titre\ngras it sous\nun");
  });

  it.each([
    ["empty text", "", true],
    ["not JSON", "{oops", false],
    ["JSON of another editor", '{"type":"slide"}', false],
  ])("opens %s as an empty document (readable: %s)", (_case, text, readable) => {
    const parsed = parseContent(text);
    expect(parsed.readable).toBe(readable);
    expect(parsed.doc.textContent).toBe("");
  });

  it("leaves out pasted pictures and links that point elsewhere, and never renders a stored one", () => {
    const pasted = fromHtml('<p><img src="https://tracker.example/p.png"><a href="javascript:alert(1)">x</a><a href="https://ok.example">y</a></p>');
    expect(JSON.stringify(pasted.toJSON())).not.toContain("tracker");
    expect(JSON.stringify(pasted.toJSON())).not.toContain("javascript");
    expect(JSON.stringify(pasted.toJSON())).toContain("https://ok.example");

    const stored = {
      type: "doc",
      content: [{ type: "paragraph", content: [{ type: "image", attrs: { src: "https://tracker.example/p.png" } }, { type: "text", text: "z", marks: [{ type: "link", attrs: { href: "javascript:alert(1)" } }] }] }],
    };
    const html = toHtml(stored);
    expect(html).not.toContain("tracker");
    expect(html).not.toContain("javascript");
  });

  it.each([
    ["ascii under the limit", "abc", 3, "abc"],
    ["cut inside a two-byte letter", "aéé", 4, "aé"],
    ["cut inside an emoji", "a😀", 4, "a"],
  ])("clips plain text to the byte limit without splitting a character (%s)", (_case, text, max, want) => {
    expect(clipUtf8(text, max)).toBe(want);
  });
});
