import { describe, expect, it } from "vitest";
import { newDeck } from "../model/layouts";
import { addElements } from "../ops/elements";
import { copyElements, pasteElements, pasteSource } from "./clipboard";
import { imageProblem, placeImage } from "./images";
import { elementFromPastedText, parseTabbed } from "./paste";
import type { SlideElement } from "../model/types";

const SIZE = { w: 1280, h: 720 };

describe("pasted text", () => {
  it("makes a table of tab-separated rows, quoted cells unquoted", () => {
    expect(parseTabbed('a\t"b ""c"""\n"x\ty"\tz')).toEqual([["a", 'b "c"'], ["x\ty", "z"]]);
    const two = elementFromPastedText("a\tb\r\nc\td\n\n", SIZE, "contenu");
    expect(two).toMatchObject({ kind: "table", truncated: false, element: { cells: [["a", "b"], ["c", "d"]], w: 896, h: 88, sizePt: 14, header: true, banded: true } });
  });

  it("keeps 40 rows and 12 columns and says so; other text becomes a box; blank text nothing", () => {
    const rows = Array.from({ length: 50 }, (_, i) => Array.from({ length: 14 }, (_, j) => `${i}-${j}`).join("\t")).join("\n");
    const big = elementFromPastedText(rows, SIZE, "contenu");
    expect(big.kind === "table" && [big.truncated, big.element.cells.length, big.element.cells[0].length, big.element.h, big.element.sizePt]).toEqual([true, 40, 12, 432, 11]);
    expect(elementFromPastedText("un\ndeux", SIZE, "contenu")).toMatchObject({ kind: "text", element: { x: 256, y: 228, w: 768, h: 120, doc: { content: [{}, {}] } } });
    expect(elementFromPastedText(" \n\t\n", SIZE, "contenu").kind).toBe("nothing");
  });
});

describe("element clipboard", () => {
  it("pastes fresh copies 24 px further, a copied line following its copied box", () => {
    const box: SlideElement = { id: "b", layerId: "contenu", kind: "shape", shape: "rect", x: 10, y: 10, w: 100, h: 50, fill: null, stroke: null, doc: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Hi" }] }] } };
    const line: SlideElement = { id: "l", layerId: "contenu", kind: "line", routing: "straight", stroke: { color: "@text", width: 2, dash: "solid" }, from: { x: 0, y: 0, attach: { id: "b", anchor: "top" } }, to: { x: 300, y: 300 } };
    const base = newDeck();
    const deck = addElements(base, base.slides[0].id, [box, line]);
    const clip = copyElements([box, line]);
    expect(clip.text).toBe("Hi");
    const pasted = pasteElements(deck, deck.slides[0].id, clip, "contenu");
    const [copyBox, copyLine] = pasted.ids.map((id) => pasted.deck.slides[0].elements.find((e) => e.id === id)!);
    expect(pasted.deck.slides[0].elements.some((e) => e.id.startsWith("clip-"))).toBe(false);
    expect(copyBox).toMatchObject({ x: 34, y: 34 });
    expect(copyLine).toMatchObject({ from: { attach: { id: copyBox.id } }, to: { x: 324, y: 324 } });
  });
});

describe("what a paste inserts", () => {
  const clip = { elements: [], text: "Hi" };
  it.each([
    ["the kept objects while the clipboard holds their text", clip, "Hi", 0, "elements"],
    ["the kept objects when the clipboard text cannot be read", clip, "", 0, "elements"],
    ["text copied since in another program", clip, "autre chose", 0, "text"],
    ["a pasted picture over kept objects", clip, "Hi", 1, "image"],
    ["text when nothing was copied here", null, "", 0, "text"],
  ] as const)("%s", (_, kept, text, images, expected) => expect(pasteSource(kept, text, images)).toBe(expected));
});

describe("images", () => {
  it.each([
    [{ type: "image/bmp", size: 10 }, "unsupported"],
    [{ type: "image/png", size: 8 * 1024 * 1024 + 1 }, "tooLarge"],
    [{ type: "image/svg+xml", size: 8 * 1024 * 1024 }, null],
  ])("checks %j", (file, problem) => expect(imageProblem(file)).toBe(problem));

  it("scales a picture down to 60 % of the slide, never up, 320 x 240 without a size", () => {
    expect(placeImage("data:image/png;base64,AA==", "a.png", { w: 2000, h: 1000 }, SIZE, "contenu")).toMatchObject({ x: 256, w: 768, h: 384, fit: "contain", alt: "a.png" });
    expect(placeImage("data:image/png;base64,AA==", "a.png", { w: 100, h: 50 }, SIZE, "contenu")).toMatchObject({ w: 100, h: 50 });
    expect(placeImage("data:image/svg+xml;base64,AA==", "a.svg", { w: 0, h: 0 }, SIZE, "contenu")).toMatchObject({ w: 320, h: 240 });
  });
});
