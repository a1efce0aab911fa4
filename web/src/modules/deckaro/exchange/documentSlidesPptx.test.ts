// @vitest-environment jsdom
import JSZip from "jszip";
import { describe, expect, it, vi } from "vitest";

// The fonts' own tests check the embedding (jsdom has no decompression stream for the font files).
vi.mock("../fonts", () => ({ embedFonts: async (bytes: Uint8Array) => bytes }));
import type { DocumentSection } from "../book/documentNodes";
import { slideThemeById } from "../book/themes";
import { readSlideOverlay } from "../overlays/read";
import { renderSlidesToPptx } from "./documentSlidesPptx";
import { PNG_DATA_URL } from "./testDeck";

const THEME = slideThemeById("sobre");
const run = (text: string) => [{ text }];

async function slidesOf(blob: Blob) {
  const zip = await JSZip.loadAsync(await blob.arrayBuffer());
  const names = Object.keys(zip.files);
  const slides = await Promise.all(names.filter((n) => /^ppt\/slides\/slide\d+\.xml$/.test(n)).sort().map((n) => zip.file(n)!.async("string")));
  return { names, slides };
}

describe("document slides as PowerPoint", () => {
  it("writes pictures only from data URLs, never fetching another address, and titles untitled slides by position", async () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const xhrOpen = vi.spyOn(XMLHttpRequest.prototype, "open");
    const sections: DocumentSection[] = [
      { title: run("Introduction"), content: [{ kind: "paragraph", runs: run("Bonjour") }, { kind: "image", src: PNG_DATA_URL, alt: "Pixel" }] },
      { title: run("Ailleurs"), content: [{ kind: "image", src: "https://example.invalid/tracker.png" }, { kind: "image", src: "/etc/hostname" }] },
      { title: [], content: [{ kind: "list", ordered: false, items: [[{ kind: "paragraph", runs: run("Un") }], [{ kind: "paragraph", runs: run("Deux") }]] }] },
    ];
    const { names, slides } = await slidesOf(await renderSlidesToPptx(sections, THEME, "Rapport", { slides: {}, masterId: null }));
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(xhrOpen).not.toHaveBeenCalled();
    expect(names.filter((n) => n.startsWith("ppt/media/") && !n.endsWith("/"))).toHaveLength(1);
    expect(slides).toHaveLength(3);
    expect(slides[1]).not.toContain("<p:pic>");
    expect(slides[2]).toContain("Slide 3");
    expect(slides[2]).toContain("Deux");
  });

  it("draws the master decorations under every slide and the slide's connectors between its shapes", async () => {
    const shape = (id: string, x: number) => ({ id, type: "rect", x, y: 40, width: 10, height: 10, fillColor: "A7F3D0", strokeColor: "047857", strokeWidth: 0.15625 });
    const stored = { shapes: [shape("a", 10), shape("b", 60)], connectors: [{ id: "conn-1", from: { shapeId: "a", anchor: "right" }, to: { shapeId: "b", anchor: "left" }, style: "arrow", strokeColor: "111827", strokeWidth: 0.15625, routing: "elbow", label: "ensuite" }] };
    const overlay = { slides: { 0: readSlideOverlay(stored)! }, masterId: "titleBar" as const };
    const { slides } = await slidesOf(await renderSlidesToPptx([{ title: run("Un"), content: [] }, { title: run("Deux"), content: [] }], THEME, "T", overlay));
    expect(slides.every((s) => s.includes("1E3A8A"))).toBe(true);
    expect(slides[0].match(/prst="line"/g)).toHaveLength(3);
    expect(slides[0].match(/<a:tailEnd type="triangle"/g)).toHaveLength(1);
    expect(slides[0]).toContain("ensuite");
  });
});
