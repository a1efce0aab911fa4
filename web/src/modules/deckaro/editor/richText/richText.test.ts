import { describe, expect, it } from "vitest";
import type { RichTextDoc, RichTextNode } from "../../model/types";
import { everyRunHas, setAlignEverywhere, setTextStyleEverywhere, toggleListEverywhere, toggleMarkEverywhere } from "./format";
import { EditorState, TextSelection } from "prosemirror-state";
import { editorPlugins, setLink } from "./commands";
import { openingState } from "./RichTextBox";
import { fromProse, toProse } from "./schema";
import type { TextElement } from "../../model/types";

const para = (...runs: RichTextNode[]): RichTextNode => ({ type: "paragraph", content: runs });
const doc = (...blocks: RichTextNode[]): RichTextDoc => ({ type: "doc", content: blocks });

describe("box text in the editor", () => {
  it("goes in and comes out unchanged, marks, lists and breaks included", () => {
    const rich = doc(
      { type: "paragraph", attrs: { textAlign: "center" }, content: [{ type: "text", text: "Cap", marks: [{ type: "bold" }, { type: "textStyle", attrs: { color: "#ff0000", fontSize: "18pt" } }] }, { type: "hardBreak" }, { type: "text", text: "2026" }] },
      { type: "orderedList", attrs: { start: 3 }, content: [{ type: "listItem", content: [para({ type: "text", text: "un", marks: [{ type: "link", attrs: { href: "https://example.com" } }] })] }] },
    );
    expect(fromProse(toProse(rich))).toEqual(rich);
  });

  it("keeps the words of a text the schema cannot hold", () => {
    const odd = doc({ type: "text", text: "nu" }, para({ type: "text", text: "suite" }));
    expect(fromProse(toProse(odd))).toEqual(doc(para({ type: "text", text: "nu" }), para({ type: "text", text: "suite" })));
  });
});

describe("formatting a whole box", () => {
  const two = doc(para({ type: "text", text: "a", marks: [{ type: "bold" }] }), para({ type: "text", text: "b" }));

  it("puts a mark on every run unless all have it, then takes it off", () => {
    const on = toggleMarkEverywhere(two, "bold");
    expect(everyRunHas(on, "bold")).toBe(true);
    expect(everyRunHas(toggleMarkEverywhere(on, "bold"), "bold")).toBe(false);
    expect(JSON.stringify(toggleMarkEverywhere(on, "bold"))).not.toContain("marks");
  });

  it("sets and clears text style attributes, alignment and lists", () => {
    const red = setTextStyleEverywhere(two, "color", "#ff0000");
    expect(JSON.stringify(red).match(/#ff0000/g)).toHaveLength(2);
    expect(JSON.stringify(setTextStyleEverywhere(red, "color", null))).not.toContain("textStyle");
    expect(setAlignEverywhere(two, "right").content?.every((p) => p.attrs?.textAlign === "right")).toBe(true);
    const listed = toggleListEverywhere(two, "bulletList");
    expect(listed.content).toMatchObject([{ type: "bulletList", content: [{ type: "listItem" }, { type: "listItem" }] }]);
    expect(toggleListEverywhere(listed, "bulletList")).toEqual(two);
  });
});

describe("opening a box for typing", () => {
  const box = (role: TextElement["role"], text: string): TextElement => ({
    id: "t", layerId: "contenu", kind: "text", x: 0, y: 0, w: 100, h: 50, ...(role && { role }),
    doc: doc(text ? para({ type: "text", text }) : { type: "paragraph" }),
  });
  const opened = (element: TextElement, char?: string) => fromProse(openingState(element, char, editorPlugins(() => undefined)).doc);

  it.each([
    ["an empty box takes the typed letter", box(undefined, ""), "x", doc(para({ type: "text", text: "x" }))],
    ["a filled box is replaced by it", box(undefined, "ancien"), "x", doc(para({ type: "text", text: "x" }))],
    ["an empty body opens as a bullet list", box("body", ""), "x", doc({ type: "bulletList", content: [{ type: "listItem", content: [para({ type: "text", text: "x" })] }] })],
    ["opening without a letter keeps the text", box("title", "Titre"), undefined, doc(para({ type: "text", text: "Titre" }))],
  ])("%s", (_, element, char, expected) => expect(opened(element, char)).toEqual(expected));
});

describe("links on selected words", () => {
  it("links web and mail addresses only, and unlinks", () => {
    const start = EditorState.create({ doc: toProse(doc(para({ type: "text", text: "voir ici" }))) });
    const state = start.apply(start.tr.setSelection(TextSelection.create(start.doc, 6, 9)));
    expect(setLink("javascript:alert(1)")(state)).toBe(false);
    let linked = state;
    setLink(" https://example.com ")(state, (tr) => (linked = state.apply(tr)));
    expect(fromProse(linked.doc)).toEqual(doc(para({ type: "text", text: "voir " }, { type: "text", text: "ici", marks: [{ type: "link", attrs: { href: "https://example.com" } }] })));
    let unlinked = linked;
    setLink(null)(linked, (tr) => (unlinked = linked.apply(tr)));
    expect(fromProse(unlinked.doc)).toEqual(doc(para({ type: "text", text: "voir ici" })));
  });
});
